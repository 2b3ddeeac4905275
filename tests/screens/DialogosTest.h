// A case of the login, authorisation and cash dialogs: the central data module on its own upgraded till
// database, with helpers to put users, employees and companies into it.
#pragma once

#include "DmVarnelTest.h"

#include <QVariant>

class QWidget;

class DialogosTest : public DmVarnelTest {
protected:
    void InsereFuncionario(int id, const QString &nome);
    void InsereUsuario(int id, const QString &usuario, const QString &senhaArmazenada, const QString &ativo,
                       int tipo, int idFuncionario);
    void InsereEmpresa(int id, const QString &razao);

    // Shows the widget's window as the active one, so its fields take the focus.
    static void Ativa(QWidget &janela);
};
