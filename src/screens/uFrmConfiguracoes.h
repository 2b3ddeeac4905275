// The company and configuration screen: the company rows (EMPRESA, through the record actions of the base
// form), the configuration of the company on screen (CONFIG, with its own Confirmar/Cancelar) and the
// technical data (DADOS_TECNICOS), on tab pages of field-bound controls; the printer list and the SSL
// library of ConfigZel.ini.
#pragma once

#include "uFrmCadPadrao.h"

#include <functional>
#include <memory>
#include <QHash>
#include <QString>
#include <QStringList>

class QTabWidget;
class QWidget;
class QGroupBox;
class QPushButton;
class QComboBox;
class TDataSource;
class TDBComboBox;
class TDBEdit;
class TDBRadioGroup;
class TIniFile;
struct TCampoConfiguracao; // one bound control of the screen, declared as a table row

class TFrmConfiguracoes : public TFrmCadPadrao {
    Q_OBJECT
public:
    explicit TFrmConfiguracoes(QWidget *parent = nullptr);
    ~TFrmConfiguracoes() override;

    // 0 when the system opens the screen (first run and the ribbon both do): the company is editable and
    // its page shows first.
    int sControle = 0;
    // The settings file while the SSL library is read or written.
    std::unique_ptr<TIniFile> ArqIni;

    // The three data sources.
    TDataSource *DsEmpresa = nullptr;
    TDataSource *DsConfig = nullptr;
    TDataSource *DsDadosTecnicos = nullptr;

    // Pages.
    QTabWidget *PageControl = nullptr; // "Dados da Empresa", "Configurações", "Dados Técnicos"
    QTabWidget *PgEmpresa = nullptr;   // "Dados da Empresa", "Dados do Responsável"
    QTabWidget *PgConfig = nullptr;    // "Geral", "SPED", "NFCe", "PinPad", "Parâmetros"
    QWidget *TabEmpresa = nullptr, *TabConfiguracoes = nullptr, *TabDadosTecnicos = nullptr;
    QGroupBox *GrpEmpresa = nullptr;

    // The configuration's own actions and the technical data's "Confirmar".
    QAction *ActConfirmarConfig = nullptr;
    QAction *ActCancelarConfig = nullptr;
    QPushButton *BtnConfirmarTecnicos = nullptr;

    TDBComboBox *CbxImpressora = nullptr; // IMPRESSORA_PADRAO
    QComboBox *CbxSSLLib = nullptr;       // [CRIPTOGRAFIA] SSLLIB

    // The bound control of a column ("EMPRESA.CIDADE", "CONFIG.NFE_TOKEN", "DADOS_TECNICOS.MD5").
    QWidget *Controle(const QString &tabelaCampo) const;
    template <class T> T *Controle(const QString &tabelaCampo) const {
        return qobject_cast<T *>(Controle(tabelaCampo));
    }

    // The printer list: serial ports, "USB:" printers, "RAW:" + the print queues, then the six fixed names.
    QStringList ListaImpressoras() const;

    // Where the lists and choices come from; tests replace them.
    std::function<QStringList()> PortasSeriais;  // serial port names
    std::function<QStringList()> FilasImpressao; // print queue names
    std::function<QStringList()> ImpressorasUSB; // names of the USB print queues
    // A file chosen for a caption and a filter ("" when none was chosen).
    std::function<QString(const QString &titulo, const QString &filtro)> EscolheArquivo;
    // The customer search (its chosen id, 0 when none) and the city search (the chosen IBGE code); the
    // screens TFrmClientes and TFrmMunicipio unless a test puts its own.
    std::function<int()> ConsultaCliente;
    std::function<QString()> ConsultaMunicipio;

    // Handlers of the screen.
    void FormShow();
    void ActIncluirExecute() override;
    void ActConfirmarExecute() override;
    void ActCancelarExecute() override;
    void ActConfirmarConfigExecute();
    void ActCancelarConfigExecute();
    void BtnConfirmarTecnicosClick();
    void CbxSSLLibChange();
    void BtnLogoClick();
    void BtnLogoNFCeClick();
    void BtnPathArquivoClick();
    void BtnCertificadoClick();
    void BtnSerieCertificadoClick();
    void BtnConsultarClick();
    void EdtCodMunicipioExit();

    // [CRIPTOGRAFIA] SSLLIB read into the list and DmAcBr, and written from it.
    void LeSSLLib();
    void GravaSSLLib();

    // The serial number of the certificate in a PKCS#12 file opened with its password; "" when it does
    // not open.
    static QString SerieCertificado(const QString &arquivo, const QString &senha);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct TFonteLista {
        TDataSource *Fonte = nullptr;
        QString Chave, Texto;
    };
    QWidget *CriaCampos(QWidget *pai, TDataSource *fonte, const QString &tabela,
                        const TCampoConfiguracao *campos, int quantos);
    template <std::size_t N>
    QWidget *CriaCampos(QWidget *pai, TDataSource *fonte, const QString &tabela,
                        const TCampoConfiguracao (&campos)[N]) {
        return CriaCampos(pai, fonte, tabela, campos, int(N));
    }
    QWidget *ComBotao(QWidget *pai, const QString &tabelaCampo, const QString &legenda,
                      void (TFrmConfiguracoes::*clique)());
    void CriaTela();
    void CriaPaginaEmpresa();
    void CriaPaginaResponsavel();
    void CriaPaginaGeral();
    void CriaPaginaSped();
    void CriaPaginaNFCe();
    void CriaPaginaPinPad();
    void CriaPaginaParametros();
    void CriaPaginaDadosTecnicos();
    void AtualizaVisibilidade();
    void AtualizaAcoesConfig();
    bool EditaConfig();

    QHash<QString, QWidget *> FControles;
    QHash<QString, TDataSource *> FListas;    // list sources by list dataset
    QHash<QString, TFonteLista> FFontesLista; // lookups by list name
    QGroupBox *GrpIndices = nullptr;
    QGroupBox *GrpComissao = nullptr;
    bool FMostrado = false;
};
