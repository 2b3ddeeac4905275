// The fiscal printer (ECF) as the terminal object addresses it. The terminal never gives it a model: the one
// implementation is the null printer, which answers as a printer with no model does, so those answers live
// here and nowhere else.
#pragma once

#include "SysUtils.h"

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

private:
    int FModelo = 0; // kept as set; the null printer never acts on it
    QString FPorta;
    QString FOperador;
};
