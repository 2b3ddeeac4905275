// A fiscal printer for the tests: it records every call (name and arguments, one text each) and answers
// from fields the case sets; a command whose name is in Falhas fails as the printer's error does.
#pragma once

#include "FiscalPrinter.h"

#include <QSet>
#include <QStringList>

class FakeFiscalPrinter : public FiscalPrinter {
public:
    QStringList Chamadas;  // "Nome" or "Nome arg1|arg2|..." in call order
    QSet<QString> Falhas;  // names of the calls that raise
    QStringList Relatorio; // the lines of every management report and linked document, in order
    // How many calls of that name were made.
    int Conta(const QString &nome) const;

    // Canned answers.
    TACBrECFEstado EstadoAtual = TACBrECFEstado::estLivre;
    TDateTime Movimento = 0, Relogio = 0; // 0: the test clock's now
    QString Serie = QStringLiteral("BE0000000000001"), Cupom = QStringLiteral("000010"),
            CDC = QStringLiteral("000000"), GNF = QStringLiteral("000020"), GRG = QStringLiteral("000003"),
            CCF = QStringLiteral("000009"), CRZ = QStringLiteral("000041"), CRO = QStringLiteral("000002"),
            ModeloTexto = QStringLiteral("BEMATECH MP-4000 TH FI"), SubModelo,
            Versao = QStringLiteral("01.00.02");
    double GT = 12345.67, VB = 150.0;
    QList<TAliquotaECF> AliquotasProgramadas;
    double Cancelamentos = 0, Descontos = 0, Substituicao = 0, NaoTributado = 0, Isencao = 0;
    QString TextoUltimaReducaoZ, TextoReducaoZ;
    bool ComAAC = false;

    int Modelo() const override { return FModelo; }
    void SetModelo(int modelo) override { FModelo = modelo; }
    QString Porta() const override { return FPorta; }
    void SetPorta(const QString &porta) override { FPorta = porta; }
    QString Operador() const override { return FOperador; }
    void SetOperador(const QString &operador) override { FOperador = operador; }
    bool Ativo() const override { return FAtivo; }
    void Ativar() override;
    void Desativar() override;

    void AbreCupom() override;
    void VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota, double qtd,
                   double valorUnitario, double valorDesconto, const QString &unidade,
                   const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo,
                   int codDepartamento) override;
    void CancelaItemVendido(int numItem) override;
    void SubtotalizaCupom(double descontoAcrescimo) override;
    void EfetuaPagamento(const QString &codFormaPagto, double valor) override;
    void FechaCupom(const QByteArray &observacao) override;
    void CancelaCupom() override;
    void FechaRelatorio() override;

    TACBrECFEstado Estado() override;
    TDateTime DataMovimento() override;
    TDateTime DataHora() override;
    QString NumSerie() override;
    QString NumCupom() override;
    QString NumCDC() override;
    QString NumGNF() override;
    QString NumGRG() override;
    QString NumCCF() override;
    QString NumCRZ() override;
    QString NumCRO() override;
    QString ModeloStr() override;
    QString SubModeloECF() override;
    double GrandeTotal() override;
    double VendaBruta() override;

    void AbreGaveta() override;
    void AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, double valor) override;
    void LinhaCupomVinculado(const QString &linha) override;
    void AbreRelatorioGerencial() override;
    void LinhaRelatorioGerencial(const QString &linha) override;
    void CancelaNaoFiscal() override;

    void LeituraX() override;
    void ReducaoZ(TDateTime dataHora) override;
    void Suprimento(double valor, const QString &obs, const QString &descricaoCNF,
                    const QString &descricaoFPG) override;
    void Sangria(double valor, const QString &obs, const QString &descricaoCNF,
                 const QString &descricaoFPG) override;
    void ProgramaAliquota(double aliquota, QChar tipo) override;
    void ProgramaFormaPagamento(const QString &descricao, bool permiteVinculado) override;
    QString NumVersao() override;
    void LeituraMemoriaFiscal(const TFaixaLeituraECF &faixa, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const TFaixaLeituraECF &faixa, bool simplificada,
                                    const QString &arquivo) override;
    void ArquivoMF(const TFaixaLeituraECF &faixa, const QString &arquivo) override;
    void EspelhoMFD(const TFaixaLeituraECF &faixa, const QString &arquivo, bool viaDLL) override;
    void ArquivoMFD(const TFaixaLeituraECF &faixa, const QString &arquivo, bool viaDLL) override;
    void LerTotaisAliquota() override;
    QList<TAliquotaECF> Aliquotas() override;
    double TotalCancelamentos() override;
    double TotalDescontos() override;
    double TotalSubstituicaoTributaria() override;
    double TotalNaoTributado() override;
    double TotalIsencao() override;
    QString DadosUltimaReducaoZ() override;
    QString DadosReducaoZ() override;
    bool TemAAC() override;
    void PafMF_RelParametrosConfiguracao(const TACBrECFInfoPaf *info, int indiceRelatorio) override;

    TACBrECFInfoPaf UltimoInfoPaf; // what the last parameters report printed

private:
    // Records the call, then raises when the case made it fail.
    void Registra(const QString &nome, const QStringList &argumentos = {});
    int FModelo = 0;
    QString FPorta, FOperador;
    bool FAtivo = false;
};

// "dd/mm/yyyy" of a range's dates or "inicial-final" of its counters, as the fake records it.
QString TextoFaixa(const TFaixaLeituraECF &faixa);
