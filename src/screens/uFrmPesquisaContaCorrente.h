// The on-account balances of the integration server and the crediting of a customer's account at the till
// ("Consulta de Saldo Devedor"). The caller first appends the pending cash movement to DmVarnel->CdsCaixaMov
// (HISTORICO "CREDITO CONTA CORRENTE", ORIGEM "SERVICO", DC 'C', VALOR 0) and shows the dialog modally; the
// dialog searches the customers' latest balances, writes the credit on the server and the movement on the
// till together, and prints the receipt on the default printer.
#pragma once

#include "uFrmPadrao.h"

#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TDBEdit;
class TDBGridModel;
class TDataSource;
class TRelatorio;
class TSQLQuery;
struct TDocumentoRenderizado;

class TfrmPesquisaContaCorrente : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TfrmPesquisaContaCorrente(QWidget *parent = nullptr);
    ~TfrmPesquisaContaCorrente() override;

    enum TOpcao { opCodigo = 0, opNome = 1, opCPFCNPJ = 2 };

    QButtonGroup *RgPesquisar = nullptr; // " Pesquisar ": the ids are the options
    QLineEdit *EdtDado = nullptr;        // upper case
    QPushButton *BtnPesquisar = nullptr; // "F2 - Pesquisar" (a button only, no key)
    QTableView *GrdContaCorrente = nullptr;
    TDBEdit *EdtHistorico = nullptr; // "Detalhe:", the pending movement's HISTORICO
    TDBEdit *EdtValor = nullptr;     // "Valor", its VALOR
    QPushButton *BtnIncluir = nullptr, *BtnSair = nullptr;

    // The customers' latest balances (codigo, cliente, cpf_cnpj, saldo) on the server connection.
    std::unique_ptr<TSQLQuery> cdsContaCorrente;

    // "F2 - Pesquisar": reconnects to the server and searches by the chosen option.
    void BtnPesquisarClick();
    // "&Incluir": credits the selected customer with the movement's value and closes.
    void BtnIncluirClick();
    void BtnSairClick();

    // The receipt of a credit over the movement read back with its till and employee (DATA_MOV, NOME,
    // CAIXA, VALOR).
    static TRelatorio ModeloRecibo(TSQLQuery &qryRelSintetico);

protected:
    void showEvent(QShowEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void FormShow();
    // The credit on the server and the movement on the till, both or neither; True when both went through.
    bool GravaCredito(int codigo, double valor);
    void ImprimeRecibo(int idMovimento);

    TDataSource *FDsCaixaMov = nullptr;
    TDBGridModel *FModelo = nullptr;
};
