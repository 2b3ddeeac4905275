/*
 * Makes the printer with no model refuse its commands: each method defined here throws
 * EACBrECFErro, ignoring its arguments and changing no state. The rest of the class is inline in
 * the header, where setters keep their value and queries give fixed or clock answers, so a caller
 * can configure the object and ask its state without an exception. Ativar throws too, and Ativo
 * stays false whatever was set before.
 */
#include "FiscalPrinter.h"

// Takes no text, so every refusal carries this same message; the failed command can be known only
// from where the exception is caught.
EACBrECFErro::EACBrECFErro()
    : Exception(QStringLiteral("Modelo de ECF não definido. Comando não executado.")) {}

void NullFiscalPrinter::Ativar() {
    throw EACBrECFErro();
}
void NullFiscalPrinter::AbreCupom() {
    throw EACBrECFErro();
}
void NullFiscalPrinter::VendeItem(const QString &, const QString &, const QString &, double, double, double,
                                  const QString &, const QString &, const QString &, int) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::CancelaItemVendido(int) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::SubtotalizaCupom(double) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::EfetuaPagamento(const QString &, double) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::FechaCupom(const QByteArray &) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::CancelaCupom() {
    throw EACBrECFErro();
}
// Closing and cancelling throw just as opening does, so clean-up code that runs after a failed
// command must expect a second exception.
void NullFiscalPrinter::FechaRelatorio() {
    throw EACBrECFErro();
}
// Throwing instead of answering 0 keeps a missing total from being read as a day without sales.
double NullFiscalPrinter::GrandeTotal() {
    throw EACBrECFErro();
}
double NullFiscalPrinter::VendaBruta() {
    throw EACBrECFErro();
}

void NullFiscalPrinter::AbreGaveta() {
    throw EACBrECFErro();
}
void NullFiscalPrinter::AbreCupomVinculado(const QString &, const QString &, double) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::LinhaCupomVinculado(const QString &) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::AbreRelatorioGerencial() {
    throw EACBrECFErro();
}
void NullFiscalPrinter::LinhaRelatorioGerencial(const QString &) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::CancelaNaoFiscal() {
    throw EACBrECFErro();
}

void NullFiscalPrinter::LeituraX() {
    throw EACBrECFErro();
}
void NullFiscalPrinter::ReducaoZ(TDateTime) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::Suprimento(double, const QString &, const QString &, const QString &) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::Sangria(double, const QString &, const QString &, const QString &) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::ProgramaAliquota(double, QChar) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::ProgramaFormaPagamento(const QString &, bool) {
    throw EACBrECFErro();
}
// Throws, unlike the texts answered inline such as NumSerie, which come back empty.
QString NullFiscalPrinter::NumVersao() {
    throw EACBrECFErro();
}
void NullFiscalPrinter::LeituraMemoriaFiscal(const TFaixaLeituraECF &, bool) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::LeituraMemoriaFiscalSerial(const TFaixaLeituraECF &, bool, const QString &) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::ArquivoMF(const TFaixaLeituraECF &, const QString &) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::EspelhoMFD(const TFaixaLeituraECF &, const QString &, bool) {
    throw EACBrECFErro();
}
void NullFiscalPrinter::ArquivoMFD(const TFaixaLeituraECF &, const QString &, bool) {
    throw EACBrECFErro();
}
// Aliquotas answers an empty list without throwing, but code that calls this first, to fill the
// totals, never gets that far.
void NullFiscalPrinter::LerTotaisAliquota() {
    throw EACBrECFErro();
}
double NullFiscalPrinter::TotalCancelamentos() {
    throw EACBrECFErro();
}
double NullFiscalPrinter::TotalDescontos() {
    throw EACBrECFErro();
}
double NullFiscalPrinter::TotalSubstituicaoTributaria() {
    throw EACBrECFErro();
}
double NullFiscalPrinter::TotalNaoTributado() {
    throw EACBrECFErro();
}
double NullFiscalPrinter::TotalIsencao() {
    throw EACBrECFErro();
}
QString NullFiscalPrinter::DadosUltimaReducaoZ() {
    throw EACBrECFErro();
}
QString NullFiscalPrinter::DadosReducaoZ() {
    throw EACBrECFErro();
}
void NullFiscalPrinter::PafMF_RelParametrosConfiguracao(const TACBrECFInfoPaf *, int) {
    throw EACBrECFErro();
}
