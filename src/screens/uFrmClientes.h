// The customer search ("Pesquisa de Clientes") of the identification, the registration and the company
// settings: by code, name, document or telephone, of customers, suppliers or both, over the data module's
// ad-hoc query; the caller reads the chosen CONTATO id.
#pragma once

#include "uFrmPadrao.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TDBGridModel;

class TFrmClientes : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmClientes(QWidget *parent = nullptr);
    ~TFrmClientes() override;

    enum TOpcao { opCodigo = 0, opNome = 1, opCNPJCPF = 2, opTelefone = 3 };
    enum TTipo { tpCliente = 0, tpFornecedor = 1, tpAmbos = 2 };

    // The chosen CONTATO id; 0 when none.
    int sCodCli = 0;

    // Fills the data module's ad-hoc query with the search and opens it. A code that is not an integer raises
    // EConvertError and leaves the last result as it was.
    static void MontaConsulta(int opcao, int tipo, const QString &texto);

    QButtonGroup *RgPesquisar = nullptr; // " Pesquisar "
    QButtonGroup *RgTipo = nullptr;      // " Tipo "
    QLineEdit *EdtDado = nullptr;        // "Dados da pesquisa", upper case
    QToolButton *BtnTeclado = nullptr;   // the on-screen keyboard
    QTableView *GrdClientes = nullptr;   // over DmVarnel->CdsConsulta
    QPushButton *BtnPesquisar = nullptr, *BtnSelecionar = nullptr, *BtnEncerrar = nullptr;

    // F2: runs the search of the controls; the grid takes the focus.
    void ActPesquisarExecute();
    // F3, "Selecionar", a double click or a character key in the grid: takes the current row and closes.
    void ActTransfereClienteExecute();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormKeyPress(QChar &key) override;

private:
    TDBGridModel *FModelo = nullptr;
};
