#include "uRelFechamentoCaixa.h"

#include "SqlExpr.h"

QString SQLRelFechamento() {
    return {};
}

void AbreRelFechamento(TSQLQuery &, TSQLConnection &, int) {}

TRelatorio ModeloRelFechamento(TSQLQuery &) {
    return {};
}

TDocumentoRenderizado RelatorioFechamentoCaixa(TSQLConnection &, int) {
    return {};
}

void ImprimeRelatorioFechamento(int) {}

void GeraPDFRelatorioFechamento(TSQLConnection &, int, const QString &) {}
