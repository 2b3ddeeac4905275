/*
 * Puts rows for employees, users and companies straight into the test database through
 * parameterised SQL, and brings a window to the front for tests that depend on focus.
 */
#include "DialogosTest.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

void DialogosTest::InsereFuncionario(int id, const QString &nome) {
    Exec(QStringLiteral("update or insert into funcionario (id, nome, ativo) values (:p0, :p1, 'T')"),
         {id, nome});
}

void DialogosTest::InsereUsuario(int id, const QString &usuario, const QString &senhaArmazenada,
                                 const QString &ativo, int tipo, int idFuncionario) {
    // The login (:p1) also fills nome_usuario, and senhaArmazenada is written as given, so callers
    // pass the password in its stored form.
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
