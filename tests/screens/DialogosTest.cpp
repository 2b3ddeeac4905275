#include "DialogosTest.h"

#include "TillDatabase.h"
#include "uAtualizaBanco.h"
#include "uLibrary.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTest>
#include <QWidget>

QString DialogosTest::ModeloAtualizado() {
    return TillDatabase::UpgradedTemplatePath();
}

void DialogosTest::SetUp() {
    ZelimoTest::SetUp();
    Conexao.DriverName = QStringLiteral("Firebird");
    const QString arquivo = Pasta.filePath(QStringLiteral("DADOS.FDB"));
    ASSERT_TRUE(QFile::copy(ModeloAtualizado(), arquivo));
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    Conexao.Database = arquivo;
    Conexao.User_Name = QStringLiteral("SYSDBA");
    ASSERT_NO_THROW(Conexao.Open());
    gConexaoPrincipal = &Conexao;
    gIDEmpresa = 1;
    Dm = std::make_unique<TDmVarnel>();
    DmVarnel = Dm.get();
}

void DialogosTest::TearDown() {
    DmVarnel = nullptr;
    Dm.reset();
    gConexaoPrincipal = nullptr;
    Conexao.Close();
    ZelimoTest::TearDown();
}

void DialogosTest::Exec(const QString &sql, const QVariantList &valores) {
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().SetText(sql);
    for (int i = 0; i < valores.size(); ++i)
        q.ParamByName(QStringLiteral("p%1").arg(i))->SetValue(valores[i]);
    q.ExecSQL();
}

QVariant DialogosTest::Scalar(const QString &sql) {
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SetParamCheck(false);
    q.SQL().SetText(sql);
    q.Open();
    return q.IsEmpty() ? QVariant() : q.Fields(0)->Value();
}

void DialogosTest::InsereFuncionario(int id, const QString &nome) {
    Exec(QStringLiteral("insert into funcionario (id, nome, ativo) values (:p0, :p1, 'T')"), {id, nome});
}

void DialogosTest::InsereUsuario(int id, const QString &usuario, const QString &senhaArmazenada,
                                 const QString &ativo, int tipo, int idFuncionario) {
    Exec(QStringLiteral("insert into usuarios (id, usuario, senha, ativo, tipo_usuario, nome_usuario, "
                        "id_funcionario) values (:p0, :p1, :p2, :p3, :p4, :p1, :p5)"),
         {id, usuario, senhaArmazenada, ativo, tipo, idFuncionario});
}

void DialogosTest::InsereEmpresa(int id, const QString &razao) {
    Exec(QStringLiteral("insert into empresa (id, razao_social, crt, cod_assin) values (:p0, :p1, 0, 0)"),
         {id, razao});
}

void DialogosTest::Ativa(QWidget &janela) {
    janela.show();
    janela.activateWindow();
    QApplication::setActiveWindow(&janela);
    (void)QTest::qWaitForWindowActive(&janela, 2000);
}
