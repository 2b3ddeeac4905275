#include "uFrmProdutos.h"

TFrmProdutos::TFrmProdutos(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Consultar Produtos"));
}
TFrmProdutos::~TFrmProdutos() = default;
void TFrmProdutos::MontaConsulta(const TFiltroConsulta &) {}
bool TFrmProdutos::Localizar() {
    return false;
}
void TFrmProdutos::Selecionar() {}
void TFrmProdutos::FormKeyDown(int &, Qt::KeyboardModifiers) {}
void TFrmProdutos::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
}
void TFrmProdutos::AplicaTipoConsulta() {}
void TFrmProdutos::CarregaGrupos() {}
TFrmProdutos::TFiltroConsulta TFrmProdutos::FiltroTela() const {
    return {};
}
