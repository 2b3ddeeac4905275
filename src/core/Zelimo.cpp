// Main block of the terminal.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlError>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Emissor de Zelimo"));
    const QString home = qEnvironmentVariableIsSet("ZELIMO_HOME") ? qEnvironmentVariable("ZELIMO_HOME")
                                                                   : QCoreApplication::applicationDirPath();
    auto db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("ConexaoDBX"));
    db.setDatabaseName(QDir(home).filePath(QStringLiteral("Dados/DADOS.FDB")));
    db.setUserName(QStringLiteral("SYSDBA"));
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Emissor de zelimos"));
    auto *label = new QLabel(db.open() ? QStringLiteral("Banco de dados conectado: ") + db.databaseName()
                                       : db.lastError().text(),
                             &w);
    w.setCentralWidget(label);
    w.resize(800, 600);
    w.show();
    return QApplication::exec();
}
