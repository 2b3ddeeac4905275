/*
 * Records calls made to a pretend fiscal printer and answers its queries from public fields.
 * Commands and queries alike first pass through Registra, which writes the call's text to Chamadas
 * and then throws if the name is in Falhas; what follows it in a method runs just for calls that
 * succeed. Commands do not alter the canned answers, so a test that needs a new state, counter or
 * total after a sale or report sets that field itself. Conta reads the same list back by name.
 */
#include "FakeFiscalPrinter.h"

#include "Win1252.h"

namespace {
// Doubles in recorded calls go through this one helper, so a test compares a quantity, a price or
// a rate against the same FloatToStr format.
QString Num(double v) {
    return FloatToStr(v);
}
QString Data(TDateTime d) {
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), d);
}
} // namespace

// PorData decides which pair is read, and the other pair is ignored. Counters 1 and 5 give "1-5";
// dates from 1 to 31 January 2024 give "01/01/2024-31/01/2024". The order of the two ends is not
// checked.
QString TextoFaixa(const TFaixaLeituraECF &faixa) {
    if (faixa.PorData) return Data(faixa.DataInicial) + QLatin1Char('-') + Data(faixa.DataFinal);
    return QString::number(faixa.Inicial) + QLatin1Char('-') + QString::number(faixa.Final);
}

int FakeFiscalPrinter::Conta(const QString &nome) const {
    int n = 0;
    // A record matches when it is the bare name or the name followed by a space. The space keeps
    // names that share a beginning apart: counting "ArquivoMF" takes "ArquivoMF 1-5|a.txt" but not
    // "ArquivoMFD 1-5|a.txt|DLL". Calls that raised are counted too.
    for (const QString &c : Chamadas)
        if (c == nome || c.startsWith(nome + QLatin1Char(' '))) ++n;
    return n;
}

void FakeFiscalPrinter::Registra(const QString &nome, const QStringList &argumentos) {
    // The text is stored before the check for failure, so a test can see an attempt that raised.
    // Arguments are joined as they are: a '|' inside one is not escaped, and an empty one still
    // keeps its place between the bars.
    Chamadas << (argumentos.isEmpty() ? nome : nome + QLatin1Char(' ') + argumentos.join(QLatin1Char('|')));
    // Falhas is matched by name alone, whatever the arguments, and the name stays there, so the
    // call goes on failing until the test removes it.
    if (Falhas.contains(nome)) throw EACBrECFErro();
}

void FakeFiscalPrinter::Ativar() {
    Registra(QStringLiteral("Ativar"));
    // Set after Registra, so an activation that raises leaves Ativo() as it was.
    FAtivo = true;
}
void FakeFiscalPrinter::Desativar() {
    Registra(QStringLiteral("Desativar"));
    // A deactivation that raises leaves the printer active, for the same reason.
    FAtivo = false;
}
void FakeFiscalPrinter::AbreCupom() {
    Registra(QStringLiteral("AbreCupom"));
}
void FakeFiscalPrinter::VendeItem(const QString &codigo, const QString &descricao, const QString &aliquota,
                                  double qtd, double valorUnitario, double valorDesconto,
                                  const QString &unidade, const QString &tipoDescontoAcrescimo,
                                  const QString &descontoAcrescimo, int codDepartamento) {
    // The order here is the order of the parameters and fixes the position of each value in the
    // recorded text, so changing it breaks tests that compare whole records.
    Registra(QStringLiteral("VendeItem"),
             {codigo, descricao, aliquota, Num(qtd), Num(valorUnitario), Num(valorDesconto), unidade,
              tipoDescontoAcrescimo, descontoAcrescimo, QString::number(codDepartamento)});
}
void FakeFiscalPrinter::CancelaItemVendido(int numItem) {
    Registra(QStringLiteral("CancelaItemVendido"), {QString::number(numItem)});
}
void FakeFiscalPrinter::SubtotalizaCupom(double descontoAcrescimo) {
    Registra(QStringLiteral("SubtotalizaCupom"), {Num(descontoAcrescimo)});
}
void FakeFiscalPrinter::EfetuaPagamento(const QString &codFormaPagto, double valor) {
    Registra(QStringLiteral("EfetuaPagamento"), {codFormaPagto, Num(valor)});
}
void FakeFiscalPrinter::FechaCupom(const QByteArray &observacao) {
    // The note arrives as bytes and is decoded to a QString first, so the record holds text like
    // the other arguments do.
    Registra(QStringLiteral("FechaCupom"), {FromAnsi(observacao)});
}
void FakeFiscalPrinter::CancelaCupom() {
    Registra(QStringLiteral("CancelaCupom"));
}
void FakeFiscalPrinter::FechaRelatorio() {
    Registra(QStringLiteral("FechaRelatorio"));
}

TACBrECFEstado FakeFiscalPrinter::Estado() {
    Registra(QStringLiteral("Estado"));
    // Asking for the state is recorded as well, so code that polls it adds one entry to Chamadas
    // per poll.
    return EstadoAtual;
}
TDateTime FakeFiscalPrinter::DataMovimento() {
    Registra(QStringLiteral("DataMovimento"));
    // Zero stands for "not set", so it can't be given as an answer itself. Movimento and Relogio
    // are independent: fixing one leaves the other following Now().
    return Movimento != 0 ? Movimento : Now();
}
TDateTime FakeFiscalPrinter::DataHora() {
    Registra(QStringLiteral("DataHora"));
    return Relogio != 0 ? Relogio : Now();
}
QString FakeFiscalPrinter::NumSerie() {
    Registra(QStringLiteral("NumSerie"));
    // Text answers are returned as they stand, even when empty; they have no fallback like that of
    // the dates.
    return Serie;
}
QString FakeFiscalPrinter::NumCupom() {
    Registra(QStringLiteral("NumCupom"));
    return Cupom;
}
QString FakeFiscalPrinter::NumCDC() {
    Registra(QStringLiteral("NumCDC"));
    return CDC;
}
QString FakeFiscalPrinter::NumGNF() {
    Registra(QStringLiteral("NumGNF"));
    return GNF;
}
QString FakeFiscalPrinter::NumGRG() {
    Registra(QStringLiteral("NumGRG"));
    return GRG;
}
QString FakeFiscalPrinter::NumCCF() {
    Registra(QStringLiteral("NumCCF"));
    return CCF;
}
QString FakeFiscalPrinter::NumCRZ() {
    Registra(QStringLiteral("NumCRZ"));
    return CRZ;
}
QString FakeFiscalPrinter::NumCRO() {
    Registra(QStringLiteral("NumCRO"));
    return CRO;
}
QString FakeFiscalPrinter::ModeloStr() {
    Registra(QStringLiteral("ModeloStr"));
    return ModeloTexto;
}
QString FakeFiscalPrinter::SubModeloECF() {
    Registra(QStringLiteral("SubModeloECF"));
    return SubModelo;
}
double FakeFiscalPrinter::GrandeTotal() {
    Registra(QStringLiteral("GrandeTotal"));
    return GT;
}
double FakeFiscalPrinter::VendaBruta() {
    Registra(QStringLiteral("VendaBruta"));
    return VB;
}

void FakeFiscalPrinter::AbreGaveta() {
    Registra(QStringLiteral("AbreGaveta"));
}
void FakeFiscalPrinter::AbreCupomVinculado(const QString &coo, const QString &codFormaPagto, double valor) {
    Registra(QStringLiteral("AbreCupomVinculado"), {coo, codFormaPagto, Num(valor)});
}
void FakeFiscalPrinter::LinhaCupomVinculado(const QString &linha) {
    // Recording first means that a line whose printing raises is in Chamadas but not in Relatorio,
    // which holds just the lines that got printed.
    Registra(QStringLiteral("LinhaCupomVinculado"), {linha});
    Relatorio << linha;
}
void FakeFiscalPrinter::AbreRelatorioGerencial() {
    Registra(QStringLiteral("AbreRelatorioGerencial"));
}
void FakeFiscalPrinter::LinhaRelatorioGerencial(const QString &linha) {
    Registra(QStringLiteral("LinhaRelatorioGerencial"), {linha});
    // Shares Relatorio with the linked document's lines. Opening a report or document neither
    // clears the list nor adds a separator, so lines of successive ones follow each other.
    Relatorio << linha;
}
void FakeFiscalPrinter::CancelaNaoFiscal() {
    Registra(QStringLiteral("CancelaNaoFiscal"));
}

void FakeFiscalPrinter::LeituraX() {
    Registra(QStringLiteral("LeituraX"));
}
void FakeFiscalPrinter::ReducaoZ(TDateTime dataHora) {
    // A zero date is recorded as an empty argument, which leaves "ReducaoZ " with a trailing
    // space; Conta still counts it. In this format "nn" is the minutes, as "mm" is the month.
    Registra(QStringLiteral("ReducaoZ"),
             {dataHora == 0 ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), dataHora)});
}
void FakeFiscalPrinter::Suprimento(double valor, const QString &obs, const QString &descricaoCNF,
                                   const QString &descricaoFPG) {
    // Suprimento and Sangria record their values in the same order, so the two differ just by the
    // name in front.
    Registra(QStringLiteral("Suprimento"), {Num(valor), obs, descricaoCNF, descricaoFPG});
}
void FakeFiscalPrinter::Sangria(double valor, const QString &obs, const QString &descricaoCNF,
                                const QString &descricaoFPG) {
    Registra(QStringLiteral("Sangria"), {Num(valor), obs, descricaoCNF, descricaoFPG});
}
void FakeFiscalPrinter::ProgramaAliquota(double aliquota, QChar tipo) {
    Registra(QStringLiteral("ProgramaAliquota"), {Num(aliquota), QString(tipo)});
}
void FakeFiscalPrinter::ProgramaFormaPagamento(const QString &descricao, bool permiteVinculado) {
    // Flags are written as "S" or "N", giving for example "Dinheiro|N" after the name.
    Registra(QStringLiteral("ProgramaFormaPagamento"),
             {descricao, permiteVinculado ? QStringLiteral("S") : QStringLiteral("N")});
}
QString FakeFiscalPrinter::NumVersao() {
    Registra(QStringLiteral("NumVersao"));
    return Versao;
}
void FakeFiscalPrinter::LeituraMemoriaFiscal(const TFaixaLeituraECF &faixa, bool simplificada) {
    Registra(QStringLiteral("LeituraMemoriaFiscal"),
             {TextoFaixa(faixa), simplificada ? QStringLiteral("S") : QStringLiteral("N")});
}
void FakeFiscalPrinter::LeituraMemoriaFiscalSerial(const TFaixaLeituraECF &faixa, bool simplificada,
                                                   const QString &arquivo) {
    Registra(QStringLiteral("LeituraMemoriaFiscalSerial"),
             {TextoFaixa(faixa), simplificada ? QStringLiteral("S") : QStringLiteral("N"), arquivo});
}
void FakeFiscalPrinter::ArquivoMF(const TFaixaLeituraECF &faixa, const QString &arquivo) {
    // Nothing is written to arquivo, here or in the other methods that take a file name. Code that
    // goes on to read the file needs one put there by the test.
    Registra(QStringLiteral("ArquivoMF"), {TextoFaixa(faixa), arquivo});
}
void FakeFiscalPrinter::EspelhoMFD(const TFaixaLeituraECF &faixa, const QString &arquivo, bool viaDLL) {
    // The last argument shows which route the caller chose: "DLL" when viaDLL is true, otherwise
    // "PAF".
    Registra(QStringLiteral("EspelhoMFD"),
             {TextoFaixa(faixa), arquivo, viaDLL ? QStringLiteral("DLL") : QStringLiteral("PAF")});
}
void FakeFiscalPrinter::ArquivoMFD(const TFaixaLeituraECF &faixa, const QString &arquivo, bool viaDLL) {
    Registra(QStringLiteral("ArquivoMFD"),
             {TextoFaixa(faixa), arquivo, viaDLL ? QStringLiteral("DLL") : QStringLiteral("PAF")});
}
void FakeFiscalPrinter::LerTotaisAliquota() {
    // Loads nothing: Aliquotas() gives the same list whether or not this was called before it. A
    // test that cares about the order checks it in Chamadas.
    Registra(QStringLiteral("LerTotaisAliquota"));
}
QList<TAliquotaECF> FakeFiscalPrinter::Aliquotas() {
    Registra(QStringLiteral("Aliquotas"));
    return AliquotasProgramadas;
}
double FakeFiscalPrinter::TotalCancelamentos() {
    Registra(QStringLiteral("TotalCancelamentos"));
    // The totals are plain fields, so cancelling an item or giving a discount does not add to
    // them.
    return Cancelamentos;
}
double FakeFiscalPrinter::TotalDescontos() {
    Registra(QStringLiteral("TotalDescontos"));
    return Descontos;
}
double FakeFiscalPrinter::TotalSubstituicaoTributaria() {
    Registra(QStringLiteral("TotalSubstituicaoTributaria"));
    return Substituicao;
}
double FakeFiscalPrinter::TotalNaoTributado() {
    Registra(QStringLiteral("TotalNaoTributado"));
    return NaoTributado;
}
double FakeFiscalPrinter::TotalIsencao() {
    Registra(QStringLiteral("TotalIsencao"));
    return Isencao;
}
QString FakeFiscalPrinter::DadosUltimaReducaoZ() {
    Registra(QStringLiteral("DadosUltimaReducaoZ"));
    return TextoUltimaReducaoZ;
}
QString FakeFiscalPrinter::DadosReducaoZ() {
    Registra(QStringLiteral("DadosReducaoZ"));
    return TextoReducaoZ;
}
bool FakeFiscalPrinter::TemAAC() {
    Registra(QStringLiteral("TemAAC"));
    return ComAAC;
}
void FakeFiscalPrinter::PafMF_RelParametrosConfiguracao(const TACBrECFInfoPaf *info, int indiceRelatorio) {
    // A null info is accepted and recorded as "AAC" in the place where the name would stand.
    Registra(QStringLiteral("PafMF_RelParametrosConfiguracao"),
             {info ? info->Nome : QStringLiteral("AAC"), QString::number(indiceRelatorio)});
    // A copy is kept, so the test can inspect it after the caller's object is gone. A null info,
    // or a call that raises, leaves the previous copy in place.
    if (info) UltimoInfoPaf = *info;
}
