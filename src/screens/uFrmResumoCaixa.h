// The session report screens of the ribbon's "Imprimir Resumo de movimento de caixa": the session summary
// (TFrmResumoCaixaResumido, "Resumido") and the session sales list (TfrmResumoCaixaDetalhado, "Detalhado").
// Both list every session of every till; confirming shows the chosen session's report in the preview.
#pragma once

#include "uFrmPadrao.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class TDBGridModel;
class TSQLConnection;
class TSQLQuery;
struct TDocumentoRenderizado;

class TFrmListaCaixas : public TFrmPadrao {
    Q_OBJECT
public:
    ~TFrmListaCaixas() override;

    TSQLConnection *Conexao = nullptr; // the till connection; gConexaoPrincipal when unset

    QLabel *LblDica = nullptr;
    QTableView *GrdCaixas = nullptr; // "Lista de Caixas Movimentados"
    QPushButton *BtnConfirmar = nullptr, *BtnCancelar = nullptr;
    std::unique_ptr<TSQLQuery> qryCaixas;

    // The session of the grid's current row; 0 when none.
    int CaixaSelecionado() const;
    void BtnConfirmarClick();
    void BtnCancelarClick();

protected:
    explicit TFrmListaCaixas(QWidget *parent);
    void showEvent(QShowEvent *event) override;
    virtual void FormShow();
    // The report of the session; no pages: nothing to show.
    virtual TDocumentoRenderizado Relatorio(TSQLConnection &conexao, int idCaixa) = 0;
    TSQLConnection &ConexaoTill() const;
    QLayout *FCampos = nullptr; // the screen's own selection fields, above the list

private:
    TDBGridModel *FModelo = nullptr;
};

class TFrmResumoCaixaResumido : public TFrmListaCaixas {
    Q_OBJECT
public:
    explicit TFrmResumoCaixaResumido(QWidget *parent = nullptr);
    ~TFrmResumoCaixaResumido() override;

    // Shown as on the system's screen; the selected session alone decides the report.
    QDateEdit *EdtData = nullptr;
    QComboBox *CbxOperador = nullptr;
    std::unique_ptr<TSQLQuery> qryFuncionarios;

protected:
    void FormShow() override;
    TDocumentoRenderizado Relatorio(TSQLConnection &conexao, int idCaixa) override;
    void closeEvent(QCloseEvent *event) override;
};

class TfrmResumoCaixaDetalhado : public TFrmListaCaixas {
    Q_OBJECT
public:
    explicit TfrmResumoCaixaDetalhado(QWidget *parent = nullptr);
    ~TfrmResumoCaixaDetalhado() override;

protected:
    TDocumentoRenderizado Relatorio(TSQLConnection &conexao, int idCaixa) override;
};
