// The customer of the open zelimo ("Identificação do Cliente"), opened by F8 of the sales and closing
// screens: a registered customer chosen from the search fills the zelimo's name, delivery address and
// documents; fields typed by hand afterwards leave the zelimo without a registered customer. The window has
// no close button and no Esc: only F2 and F3 close it, and the zelimo is always saved. The caller reloads the
// zelimo and its items afterwards.
#pragma once

#include "uFrmPadrao.h"

#include <QString>

class QAction;
class QPushButton;
class TDataSource;
class TDBEdit;
class TDBLookupComboBox;
class TRelatorio;
class TClientDataSet;

class TFrmIdenticaCliente : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmIdenticaCliente(QWidget *parent = nullptr);
    ~TFrmIdenticaCliente() override;

    // The bound fields of the zelimo, by field name (CLIENTE, END_ENTREGA, ... ODOMETRO).
    TDBEdit *Edit(const QString &campo) const;
    TDBLookupComboBox *CbxUF = nullptr; // UF_END_ENTREGA over CdsUF
    QPushButton *BtnConfirmar = nullptr, *BtnCancelar = nullptr, *BtnLocalizar = nullptr,
                *BtnCadastrar = nullptr;

    QAction *ActAgendaServ = nullptr; // Alt+M
    QString vHoraAtende;              // the service time of the last printout

    void ActConfirmarExecute();  // F2
    void ActCancelarExecute();   // F3
    void ActLocalizarExecute();  // F4: a customer from the search
    void ActCadastrarExecute();  // "Cadastrar Cliente"
    void ActAgendaServExecute(); // Alt+M: the service-time printout

    // The service-time printout of the zelimo and its items (RazaoSocial, Data, Hora, the items' lines).
    static TRelatorio ModeloAtendimento(TClientDataSet *zelimo, TClientDataSet *itens,
                                        const QString &razaoSocial, const QString &data, const QString &hora);

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormKeyPress(QChar &key) override;
    void reject() override; // Esc and the window's close do nothing

private:
    void FormShow();
    TDataSource *FDsZelimo = nullptr;
    TDataSource *FDsUF = nullptr;
};
