// The base record-editing form: the data source of the record being edited and the seven command actions
// (F2 to F7 and F10) the registration screens inherit.
#pragma once

#include "uFrmPadrao.h"

#include <QAction>
#include <QList>

class TClientDataSet;

class TFrmCadPadrao : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmCadPadrao(QWidget *parent = nullptr);

    // The form's data source: its dataset is the record being edited.
    struct TDataWork {
        TClientDataSet *DataSet = nullptr;
    } DataWork;

    // ActionList1, category "Botoes", in this order.
    QList<QAction *> ActionList1;
    QAction *ActIncluir = nullptr;
    QAction *ActExcluir = nullptr;
    QAction *ActConfirmar = nullptr;
    QAction *ActCancelar = nullptr;
    QAction *ActPesquisar = nullptr;
    QAction *ActRelatorio = nullptr;
    QAction *ActEncerrar = nullptr;

    // The handlers; the screens override them and call these for the inherited behaviour.
    virtual void ActIncluirExecute();
    virtual void ActExcluirExecute();
    virtual void ActConfirmarExecute();
    virtual void ActCancelarExecute();
    virtual void ActPesquisarExecute() {}
    virtual void ActRelatorioExecute() {}
    virtual void ActEncerrarExecute();

private:
    bool Editando() const;
};
