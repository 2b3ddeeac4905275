// The connection settings form "Configurar Conexão": the three databases of ConfigZel.ini and, on a page of
// its own, the terminal settings of ArqVerifica.ini.
#pragma once

#include "uFrmPadrao.h"
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDmConexao;
class TFuncoesPAF;

class TfrmConfiguracao : public TFrmPadrao {
    Q_OBJECT
public:
    // paf: the terminal object to edit; without one (the central data module does not exist yet) the form
    // works on an instance of its own.
    TfrmConfiguracao(TDmConexao &conexao, TFuncoesPAF *paf, QWidget *parent = nullptr);
    ~TfrmConfiguracao() override;

    void FormShow();
    void cmbDriverServerChange();
    void BtnSalvarClick();
    void BtnTestarServidorClick();
    void BtnTestarCaixaClick();
    void BtnTestarRetaguardaClick();
    void BtnGravarIniClick();

    TFuncoesPAF &PAFECF() { return *FPAF; }

    QTabWidget *PageControl = nullptr;
    QComboBox *cmbDriverServer = nullptr;
    QLineEdit *edtHostServer = nullptr, *edtDatabaseServer = nullptr, *edtUserServer = nullptr,
              *edtPasswordServer = nullptr;
    QToolButton *SpbPathDados = nullptr;
    QLineEdit *edtDatabaseCaixa = nullptr, *edtUserCaixa = nullptr, *edtPasswordCaixa = nullptr;
    QLineEdit *edtDatabaseRet = nullptr, *edtUserRet = nullptr, *edtPasswordRet = nullptr;
    QPushButton *BtnTestarServidor = nullptr, *BtnTestarCaixa = nullptr, *BtnTestarRetaguarda = nullptr;
    QPushButton *BtnSair = nullptr, *BtnSalvar = nullptr, *BtnGravarIni = nullptr;
    QComboBox *cbxModelo = nullptr;
    QLineEdit *edtSerial = nullptr, *edtTotalizador = nullptr;

    // The terminal-settings controls by their names (cbxPorta, ComboBaud, chkPossuiTEF ...).
    QWidget *Controle(const QString &nome) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void MontaConexoes();
    void MontaTerminal(QTabWidget *paginas);
    void CarregaTerminal();
    void TestaConexao(const QString &nome, const std::function<void()> &conecta);

    TDmConexao &FConexao;
    std::unique_ptr<TFuncoesPAF> FPAFProprio;
    TFuncoesPAF *FPAF;
    QString FDriverCarregado;
};

// The connection module's way to the settings form while the central data module does not exist yet: the
// form on a terminal object of its own, shown modally.
void AbreConfiguracaoConexao(TDmConexao &conexao);
