#include "Relatorio.h"

#include "SysUtils.h"

QFont TFonteRelatorio::Fonte() const {
    QFont f(Familia);
    f.setPointSizeF(Tamanho);
    f.setBold(Negrito);
    f.setItalic(Italico);
    return f;
}

QString TFormato::Aplica(const QVariant &valor) const {
    return valor.toString();
}

TItemRelatorio TItemRelatorio::Memo(const QString &texto, const TFonteRelatorio &fonte, TAlinhamento alinhamento,
                                    const TFormato &formato) {
    TItemRelatorio i;
    i.Texto = texto;
    i.Fonte = fonte;
    i.Alinhamento = alinhamento;
    i.Formato = formato;
    return i;
}

TItemRelatorio TItemRelatorio::RotuloValor(const QString &rotulo, const QString &valor, const TFonteRelatorio &fonte,
                                           const TFormato &formato) {
    TItemRelatorio i = Memo(rotulo, fonte, TAlinhamento::Esquerda, formato);
    i.Tipo = TTipoItem::RotuloValor;
    i.Valor = valor;
    return i;
}

TItemRelatorio TItemRelatorio::Linha(const QList<TColunaRelatorio> &colunas, const TFonteRelatorio &fonte) {
    TItemRelatorio i;
    i.Tipo = TTipoItem::Colunas;
    i.Colunas = colunas;
    i.Fonte = fonte;
    return i;
}

TItemRelatorio TItemRelatorio::Regua(double espessuraMm) {
    TItemRelatorio i;
    i.Tipo = TTipoItem::Regua;
    i.EspessuraMm = espessuraMm;
    return i;
}

TItemRelatorio TItemRelatorio::Imagem(const QImage &figura, double larguraMm, double alturaMm,
                                      TAlinhamento alinhamento) {
    TItemRelatorio i;
    i.Tipo = TTipoItem::Figura;
    i.Figura = figura;
    i.LarguraMm = larguraMm;
    i.AlturaMm = alturaMm;
    i.Alinhamento = alinhamento;
    return i;
}

TItemRelatorio TItemRelatorio::Espaco(double alturaMm) {
    TItemRelatorio i;
    i.Tipo = TTipoItem::Espaco;
    i.AlturaMm = alturaMm;
    return i;
}

QStringList TDocumentoRenderizado::Linhas(int) const {
    return {};
}

QStringList TDocumentoRenderizado::TextosDaBanda(const QString &) const {
    return {};
}

QVariant TContextoRelatorio::Valor(const QString &) const {
    return {};
}

TBandaRelatorio &TRelatorio::AdicionaBanda(TTipoBanda tipo, const QString &nome) {
    Bandas.append(TBandaRelatorio{});
    Bandas.last().Tipo = tipo;
    Bandas.last().Nome = nome;
    return Bandas.last();
}

void TRelatorio::RegistraDataSet(const QString &alias, TDataSet *dataSet) {
    FDataSets.append({alias, dataSet});
}

TDataSet *TRelatorio::DataSetDoAlias(const QString &alias) const {
    for (const auto &[nome, ds] : FDataSets)
        if (nome.compare(alias, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

TDocumentoRenderizado TRelatorio::Prepara() const {
    return {};
}

QString TextoDoValor(const QVariant &valor, const TFormato &formato) {
    return formato.Aplica(valor);
}

QString ResolveExpressoes(const QString &texto, const TContextoRelatorio &, const TFormato &) {
    return texto;
}

QString NomeImpressoraRelatorio(const QString &configurada) {
    const int p = configurada.indexOf(QLatin1Char(':'));
    return p < 0 ? configurada : configurada.mid(p + 1);
}

void PintaPagina(QPainter &, const TPaginaRenderizada &, double) {}
void ImprimeDocumento(const TDocumentoRenderizado &, const QString &, int) {}
void ExportaPDF(const TDocumentoRenderizado &, const QString &, int) {}
void PintaDocumento(QPrinter &, const TDocumentoRenderizado &, int) {}
void VisualizaDocumento(const TDocumentoRenderizado &, QWidget *) {}
