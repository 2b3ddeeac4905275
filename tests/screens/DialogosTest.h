// A case of the login, authorisation and cash dialogs: the central data module on its own upgraded till
// database, with helpers to put users, employees and companies into it.
#pragma once

#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "ZelimoTest.h"

#include <functional>
#include <memory>
#include <QTemporaryDir>
#include <QVariant>

class QWidget;

class DialogosTest : public ZelimoTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A statement with positional parameters ":p0", ":p1" … given in order.
    void Exec(const QString &sql, const QVariantList &valores = {});
    QVariant Scalar(const QString &sql);

    void InsereFuncionario(int id, const QString &nome);
    void InsereUsuario(int id, const QString &usuario, const QString &senhaArmazenada, const QString &ativo,
                       int tipo, int idFuncionario);
    void InsereEmpresa(int id, const QString &razao);

    // Shows the widget's window as the active one, so its fields take the focus.
    static void Ativa(QWidget &janela);

    static QString ModeloAtualizado();

    QTemporaryDir Pasta;
    TSQLConnection Conexao;
    std::unique_ptr<TDmVarnel> Dm;
};
