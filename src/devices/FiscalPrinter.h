// The fiscal printer (ECF) as the terminal object addresses it. The terminal never gives it a model: the one
// implementation is the null printer, which answers as a printer with no model does, so those answers live
// here and nowhere else.
#pragma once

#include "SysUtils.h"

#include <QList>
#include <QPair>
#include <QString>

// The failure of a command the printer does not carry out.
class EACBrECFErro : public Exception {
public:
    EACBrECFErro();
};

// Printer states the terminal asks about.
enum class TACBrECFEstado {
    estNaoInicializada,
    estDesconhecido,
    estLivre,
    estVenda,
    estPagamento,
    estRelatorio,
    estBloqueada,
    estRequerZ,
    estRequerX,
    estNaoFiscal
};

// The range of a fiscal-memory or MFD reading: by dates, or by counters (reductions or receipts).
struct TFaixaLeituraECF {
    bool PorData = true;
    TDateTime DataInicial = 0, DataFinal = 0;
    int Inicial = 0, Final = 0;
};

// One programmed tax rate of the printer with its total of the day (after LerTotaisAliquota).
struct TAliquotaECF {
    double Aliquota = 0; // percent
    QString Tipo;        // "T" ICMS, "S" ISSQN
    double Total = 0;
};

// The identification of the PAF printed on the parameters report.
struct TACBrECFInfoPaf {
    QString Nome, Versao, BancoDados, Linguagem, SistemaOperacional;
    QString TipoFuncionamento, TipoDesenvolvimento, IntegracaoPAFECF;
    QList<QPair<QString, bool>> Parametros; // each yes/no parameter with its answer, in the report's order
};

class FiscalPrinter {
public:
    virtual ~FiscalPrinter() = default;

    // Set-up.
    virtual int Modelo() const = 0;
    virtual void SetModelo(int modelo) = 0;
    virtual QString Porta() const = 0;
    virtual void SetPorta(const QString &porta) = 0;
    virtual QString Operador() const = 0;
    virtual void SetOperador(const QString &operador) = 0;
    virtual bool Ativo() const = 0;
    virtual void Ativar() = 0;
    virtual void Desativar() = 0;

    // Receipt commands.
    virtual void AbreCupom() = 0;
    virtual void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota,
                           double qtd, double valorUnitario, double valorDesconto, const QString &unidade,
                           const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                           int codDepartamento) = 0;
    virtual void CancelaItemVendido(int numItem) = 0;
    virtual void SubtotalizaCupom(double descontoAcrescimo) = 0;
    virtual void EfetuaPagamento(const QString &codFormaPagto, double valor) = 0;
    virtual void FechaCupom(const QByteArray &observacao) = 0;
    virtual void CancelaCupom() = 0;
    virtual void FechaRelatorio() = 0; // closes the open management report

    // Answers.
    virtual TACBrECFEstado Estado() = 0;
    virtual TDateTime DataMovimento() = 0;
    virtual TDateTime DataHora() = 0;
    virtual QString NumSerie() = 0;
    virtual QString NumCupom() = 0;
    virtual QString NumCDC() = 0;
    virtual QString NumGNF() = 0;
    virtual QString NumGRG() = 0;
    virtual QString NumCCF() = 0;
    virtual QString NumCRZ() = 0;
    virtual QString NumCRO() = 0;
    virtual QString ModeloStr() = 0;
    virtual QString SubModeloECF() = 0;
    virtual double GrandeTotal() = 0;
    virtual double VendaBruta() = 0;

    // Drawer, linked documents and management reports (card receipts and the drawer without NFC-e).
    virtual void AbreGaveta() = 0;
    virtual void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, double valor) = 0;
    virtual void LinhaCupomVinculado(const QString &linha) = 0;
    virtual void AbreRelatorioGerencial() = 0;
    virtual void LinhaRelatorioGerencial(const QString &linha) = 0; // FechaRelatorio closes both
    virtual void CancelaNaoFiscal() = 0;

    // Fiscal day: readings, reductions, supply and withdrawal.
    virtual void LeituraX() = 0;
    virtual void ReducaoZ(TDateTime dataHora) = 0; // 0: no date
    virtual void Suprimento(double valor, const QString &obs, const QString &descricaoCNF,
                            const QString &descricaoFPG) = 0;
    virtual void Sangria(double valor, const QString &obs, const QString &descricaoCNF,
                         const QString &descricaoFPG) = 0;

    // Programming.
    virtual void ProgramaAliquota(double aliquota, QChar tipo) = 0;
    virtual void ProgramaFormaPagamento(const QString &descricao, bool permiteVinculado) = 0;
    virtual QString NumVersao() = 0; // firmware version

    // Fiscal-memory and MFD readings and files.
    virtual void LeituraMemoriaFiscal(const TFaixaLeituraECF &faixa, bool simplificada) = 0;
    virtual void LeituraMemoriaFiscalSerial(const TFaixaLeituraECF &faixa, bool simplificada,
                                            const QString &arquivo) = 0;
    virtual void ArquivoMF(const TFaixaLeituraECF &faixa, const QString &arquivo) = 0; // ATO COTEPE 17/04
    // viaDLL: through the printer maker's library instead of the pack's own file command.
    virtual void EspelhoMFD(const TFaixaLeituraECF &faixa, const QString &arquivo, bool viaDLL) = 0;
    virtual void ArquivoMFD(const TFaixaLeituraECF &faixa, const QString &arquivo, bool viaDLL) = 0;

    // Totals of the day: LerTotaisAliquota fills the totals of the programmed rates.
    virtual void LerTotaisAliquota() = 0;
    virtual QList<TAliquotaECF> Aliquotas() = 0;
    virtual double TotalCancelamentos() = 0;
    virtual double TotalDescontos() = 0;
    virtual double TotalSubstituicaoTributaria() = 0;
    virtual double TotalNaoTributado() = 0;
    virtual double TotalIsencao() = 0;

    // The data of the last reduction issued, or of the current day, as INI text.
    virtual QString DadosUltimaReducaoZ() = 0;
    virtual QString DadosReducaoZ() = 0;

    // The PAF parameters report; AAC tells whether the pack holds an authenticated-data file of its own.
    virtual bool TemAAC() = 0;
    virtual void PafMF_RelParametrosConfiguracao(const TACBrECFInfoPaf *info, int indiceRelatorio) = 0;
};

// A printer with no model: every command fails with EACBrECFErro, texts are empty, the clock and the movement
// date are the computer's, the state is unknown, totals raise like commands.
class NullFiscalPrinter : public FiscalPrinter {
public:
    int Modelo() const override { return FModelo; }
    void SetModelo(int modelo) override { FModelo = modelo; }
    QString Porta() const override { return FPorta; }
    void SetPorta(const QString &porta) override { FPorta = porta; }
    QString Operador() const override { return FOperador; }
    void SetOperador(const QString &operador) override { FOperador = operador; }
    bool Ativo() const override { return false; }
    void Ativar() override;
    void Desativar() override {}

    void AbreCupom() override;
    void VendeItem(const QString &, const QString &, const QString &, double, double, double, const QString &,
                   const QString &, const QString &, int) override;
    void CancelaItemVendido(int) override;
    void SubtotalizaCupom(double) override;
    void EfetuaPagamento(const QString &, double) override;
    void FechaCupom(const QByteArray &) override;
    void CancelaCupom() override;
    void FechaRelatorio() override;

    TACBrECFEstado Estado() override { return TACBrECFEstado::estDesconhecido; }
    TDateTime DataMovimento() override { return Now(); }
    TDateTime DataHora() override { return Now(); }
    QString NumSerie() override { return {}; }
    QString NumCupom() override { return {}; }
    QString NumCDC() override { return {}; }
    QString NumGNF() override { return {}; }
    QString NumGRG() override { return {}; }
    QString NumCCF() override { return {}; }
    QString NumCRZ() override { return {}; }
    QString NumCRO() override { return {}; }
    QString ModeloStr() override { return {}; }
    QString SubModeloECF() override { return {}; }
    double GrandeTotal() override;
    double VendaBruta() override;

    void AbreGaveta() override;
    void AbreCupomVinculado(const QString &, const QString &, double) override;
    void LinhaCupomVinculado(const QString &) override;
    void AbreRelatorioGerencial() override;
    void LinhaRelatorioGerencial(const QString &) override;
    void CancelaNaoFiscal() override;

    void LeituraX() override;
    void ReducaoZ(TDateTime) override;
    void Suprimento(double, const QString &, const QString &, const QString &) override;
    void Sangria(double, const QString &, const QString &, const QString &) override;
    void ProgramaAliquota(double, QChar) override;
    void ProgramaFormaPagamento(const QString &, bool) override;
    QString NumVersao() override;
    void LeituraMemoriaFiscal(const TFaixaLeituraECF &, bool) override;
    void LeituraMemoriaFiscalSerial(const TFaixaLeituraECF &, bool, const QString &) override;
    void ArquivoMF(const TFaixaLeituraECF &, const QString &) override;
    void EspelhoMFD(const TFaixaLeituraECF &, const QString &, bool) override;
    void ArquivoMFD(const TFaixaLeituraECF &, const QString &, bool) override;
    void LerTotaisAliquota() override;
    QList<TAliquotaECF> Aliquotas() override { return {}; } // none programmed
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    QString DadosUltimaReducaoZ() override;
    QString DadosReducaoZ() override;
    bool TemAAC() override { return false; }
    void PafMF_RelParametrosConfiguracao(const TACBrECFInfoPaf *, int) override;

private:
    int FModelo = 0; // kept as set; the null printer never acts on it
    QString FPorta;
    QString FOperador;
};
