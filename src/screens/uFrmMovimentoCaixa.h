// The session movement report screens of the ribbon: the movement of one session (TFrmMovimentoCaixa,
// "Movimento de caixa") and of the sessions closed in a period (TFrmMovimentoCxData, "Movto Caixa
// Periodo"). Both list sessions with the chosen one's summary ("Valores Processados") and, below, the card
// sales, the customers and the withdrawals; "Visualizar" shows the summary page and the three lists in the
// preview.
#pragma once

#include "uFrmPadrao.h"

#include "SysUtils.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class TDBGridModel;
class TSQLConnection;
class TSQLQuery;

class TFrmMovimentoCaixaBase : public TFrmPadrao {
    Q_OBJECT
public:
    ~TFrmMovimentoCaixaBase() override;

    TSQLConnection *Conexao = nullptr; // the till connection; gConexaoPrincipal when unset

    QLabel *LblDica = nullptr;
    QTableView *GrdCaixas = nullptr; // the sessions
    QTableView *GrdResumo = nullptr; // "Valores Processados"
    QTableView *GrdCartoes = nullptr, *GrdClientes = nullptr, *GrdSangrias = nullptr;
    QPushButton *BtnVisualizar = nullptr, *BtnSair = nullptr;
    std::unique_ptr<TSQLQuery> qryCaixas, qryResumo, qryCartoes, qryClientes, qrySangrias;

    // The session of the list's current row; 0 when none.
    int CaixaSelecionado() const;
    // Reruns the summary of the selected session.
    void AtualizaResumo();
    // "Visualizar": "Não existe movimento para emissão." without a summary row, else the preview.
    void BtnVisualizarClick();

protected:
    explicit TFrmMovimentoCaixaBase(QWidget *parent);
    void showEvent(QShowEvent *event) override;
    virtual void FormShow() = 0;
    // The session list moved to another row.
    virtual void CaixaMudou();
    TSQLConnection &ConexaoTill() const;
    void AbreCaixas(const QString &sql, const std::function<void(TSQLQuery &)> &parametros = {});
    QHBoxLayout *FCampos = nullptr; // the screen's own selection fields, above the list

private:
    TDBGridModel *Grade(QTableView *grade, TSQLQuery *qry, QVector<struct TDBGridColumn> colunas);
};

class TFrmMovimentoCaixa : public TFrmMovimentoCaixaBase {
    Q_OBJECT
public:
    explicit TFrmMovimentoCaixa(QWidget *parent = nullptr);
    ~TFrmMovimentoCaixa() override;

    // Shown as on the system's screen: they only rerun the summary of the selected session.
    QDateEdit *EdtData = nullptr;
    QComboBox *CbxOperador = nullptr;

    // The three lists of the selected session.
    void AtualizaListas();

protected:
    void FormShow() override;
};

class TFrmMovimentoCxData : public TFrmMovimentoCaixaBase {
    Q_OBJECT
public:
    explicit TFrmMovimentoCxData(QWidget *parent = nullptr);
    ~TFrmMovimentoCxData() override;

    QDateEdit *EdtDataIni = nullptr, *EdtDataFim = nullptr; // "Periodo de" / "à"
    QPushButton *BtnLocalizar = nullptr;

    // "Localizar": the sessions closed in the period and the period's three lists.
    void BtnLocalizarClick();

protected:
    void FormShow() override;
};
