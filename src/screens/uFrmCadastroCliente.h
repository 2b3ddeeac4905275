// The customer registration ("Cadastro de Clientes") on the base record-editing form: the customer's data
// in three tabs over DmVarnel->CdsContatos, the address book's pick list when a known postal code is left,
// the web postal-code search (Ctrl+K), the city-code check and search, and the document rules on F4. Saving
// a customer already registered is not refused for its own document.
#pragma once

#include "uFrmCadPadrao.h"

#include <QString>

class QTabWidget;
class QToolButton;
class TDataSource;
class TDBEdit;
class TFrameBotoes;

class TFrmCadastroCliente : public TFrmCadPadrao {
    Q_OBJECT
public:
    explicit TFrmCadastroCliente(QWidget *parent = nullptr);
    ~TFrmCadastroCliente() override;

    int sIDCliente = 0; // the last customer confirmed

    QTabWidget *PageControl = nullptr; // "Dados Pessoais", "Endereço de Entrega", "Outros Dados"
    TFrameBotoes *FrameBotoes = nullptr;
    QToolButton *BtnConsultaCep = nullptr;
    QAction *ActContatosADC = nullptr;  // Ctrl+F2
    QAction *ActConsultarCep = nullptr; // Ctrl+K

    // The bound edit of a field of CdsContatos.
    TDBEdit *Edit(const QString &campo) const;

    void ActConfirmarExecute() override;
    void ActPesquisarExecute() override;
    void ActRelatorioExecute() override {}
    void ActContatosADCExecute();
    void ActConsultarCepExecute();
    // Leaving a postal code (the customer's or the delivery one), and the city code.
    void CepExit(bool entrega);
    void CodCidadeExit();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void FormKeyPress(QChar &key) override;

private:
    void AtualizaBotoes();
    void FocaDocumento();
    TDataSource *FDsContatos = nullptr;
    TDataSource *FDsUF = nullptr;
};
