#include "FiscalPrinter.h"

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
void NullFiscalPrinter::FechaRelatorio() {
    throw EACBrECFErro();
}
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
