// The web postal-code search ("Pesquisa de Endereço") of the customer registration: by postal code
// (ConsultarCEP of the "urn:cepwsdl" service, ISO-8859-1) or by street and state (LogradourosPorNome of the
// "urn:CEPIntf-ICEP" service, utf-8). The services' endpoints and the call's deadline are installation
// settings (empty by default: nothing leaves the machine until a shop sets them). The caller reads the
// chosen address when sEndereco is not empty.
#pragma once

#include "uFrmPadrao.h"

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TClientDataSet;
class TDBGridModel;

class TFrmBuscaEnd : public TFrmPadrao {
    Q_OBJECT
public:
    explicit TFrmBuscaEnd(QWidget *parent = nullptr);
    ~TFrmBuscaEnd() override;

    enum TOpcao { opCep = 0, opLogradouro = 1 };

    // The chosen address; sEndereco empty: none.
    QString sCEP, sEndereco, sBairro, sCidade, sUF;
    // Sent to the postal-code service (empty).
    QString sUsuario, sSenha;

    QButtonGroup *RgOpcao = nullptr; // " Opção "
    QLabel *LblLocalizar = nullptr;  // "CEP" / "Logradouro"
    QLineEdit *EdLocalizar = nullptr, *EdtUF = nullptr, *EdNumRegistro = nullptr;
    QTableView *GrdResultado = nullptr; // " Resultado da Busca "
    QPushButton *BtnPesquisar = nullptr, *BtnEncerrar = nullptr;
    std::unique_ptr<TClientDataSet> CdsEndereco; // CEP, ENDERECO, CIDADE, BAIRRO, UF

    // F2: the result emptied, then the search of the chosen option.
    void ActBuscaCepExecute();
    // Enter or a double click on a row: the five fields take it and the dialog closes.
    void Seleciona();

    // One address of a LogradourosPorNome line "CEP - street - district - city - UF[ -]".
    struct TEndereco {
        QString CEP, Endereco, Bairro, Cidade, UF;
    };
    static TEndereco LinhaLogradouro(const QString &linha);

protected:
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Adiciona(const TEndereco &e);
    void OpcaoMudou();
    TDBGridModel *FModelo = nullptr;
};
