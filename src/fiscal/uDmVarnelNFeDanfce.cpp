// The NFC-e receipt (DANFC-e) of the invoice component's first document, on 72 mm paper of endless height:
// the issuer, the product lines, the totals and payments, the taxes, the fiscal message with the access key,
// the consumer, the QR code's caption and the authorisation protocol, and the observations.
#include "Paths.h"
#include "QRCode.h"
#include "Relatorio.h"
#include "uDmAcBr.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <QFileInfo>

namespace {

// Builds the receipt as a TRelatorio value: small helpers prepare fonts, columns and texts, and
// frxReport1 puts them into bands. Fixed texts, such as issuer and totals, are written into the
// items while the report is built. Product and payment rows instead hold bracketed field names,
// which the band's Valor function answers by row number and name. Those functions carry their own
// copies of the rows, so the finished report doesn't depend on the invoice staying loaded. A
// document must be loaded in DmAcBr first, otherwise an exception is thrown.
TFonteRelatorio Fonte(double tamanho = 7, bool negrito = false) {
    TFonteRelatorio f;
    f.Tamanho = tamanho;
    f.Negrito = negrito;
    return f;
}

// A stored text as the report shows it, not as an expression.
QString Lit(QString texto) {
    // An opening bracket starts a field name in these texts, as in "[cProd]", so it is doubled:
    // "Loja [A]" becomes "Loja [[A]". Stored text put straight into an item has to pass through
    // here.
    return texto.replace(QLatin1Char('['), QStringLiteral("[["));
}

TColunaRelatorio Coluna(double larguraMm, const QString &texto,
                        TAlinhamento alinhamento = TAlinhamento::Esquerda) {
    TColunaRelatorio c;
    c.LarguraMm = larguraMm;
    c.Texto = texto;
    c.Alinhamento = alinhamento;
    return c;
}

QString Dinheiro(double v) {
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

QString Quantidade(double v) {
    // The three decimals are optional: 2 prints without decimals, while 0.125 keeps all three.
    return FormatFloat(QStringLiteral("#,##0.###"), v);
}

QString FormaPagamento(const QString &tPag) {
    struct TForma {
        const char *Codigo, *Nome;
    };
    // Names are UTF-8 literals with accents, hence fromUtf8 below; the codes are plain ASCII and
    // compare as Latin-1.
    static const TForma cFormas[] = {{"01", "Dinheiro"},
                                     {"02", "Cheque"},
                                     {"03", "Cartão de Crédito"},
                                     {"04", "Cartão de Débito"},
                                     {"05", "Crédito Loja"},
                                     {"17", "PIX"},
                                     {"99", "Outros"}};
    for (const TForma &f : cFormas)
        if (tPag == QLatin1String(f.Codigo)) return QString::fromUtf8(f.Nome);
    // A code missing from the table is printed as it came, so the payment line still shows
    // something.
    return tPag;
}

// The access key in groups of four digits.
QString ChaveFormatada(const QString &chave) {
    QStringList grupos;
    // A 44-digit key gives 11 groups. mid stops at the end of the text, so another length just
    // leaves a shorter last group, and an empty key gives an empty text.
    for (int i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(QLatin1Char(' '));
}

QString Documento(const QString &digitos) {
    // Only the length decides: 14 digits are labelled CNPJ and anything else CPF. The caller
    // handles the empty case beforehand.
    return (digitos.size() == 14 ? QStringLiteral("CNPJ: ") : QStringLiteral("CPF: ")) + digitos;
}

} // namespace

TRelatorio TDmVarnel::frxReport1() const {
    if (!DmAcBr || DmAcBr->NotasFiscais.empty())
        throw Exception(QStringLiteral("Nenhuma nota fiscal carregada para imprimir."));
    // A local copy of the first document; the references t, e and d below point into it and are
    // used only while the report is being built.
    const TNFe nfe = DmAcBr->NotasFiscais.front();
    const TNFeICMSTot &t = nfe.Total.ICMSTot;
    // Either sign is enough: emission type 9 or a contingency date. It adds the contingency notice
    // and drops the protocol line further down.
    const bool contingencia = nfe.Ide.tpEmis == 9 || nfe.Ide.dhCont > 0;

    TRelatorio r;
    // With 2 mm margins on both sides, 68 mm remain for content. The column widths in the heading
    // and in the product lines each add up to exactly that, so a change to one column must be
    // taken from another.
    r.Pagina.LarguraMm = 72;
    r.Pagina.Continua = true;
    r.Pagina.MargemEsquerdaMm = r.Pagina.MargemDireitaMm = 2;
    r.Pagina.MargemTopoMm = r.Pagina.MargemBaseMm = 3;

    // Issuer, with the logo when a picture is given.
    TBandaRelatorio &emitente = r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Emitente"));
    // An empty path and a picture that can't be read both end as a null image, and the receipt
    // then starts with the issuer's name.
    const QImage logo = sLogoMarca.isEmpty() ? QImage() : QImage(NativePath(sLogoMarca));
    if (!logo.isNull()) emitente.Adiciona(TItemRelatorio::Imagem(logo, 30));
    const TNFeEndereco &e = nfe.Emit.EnderEmit;
    emitente.Adiciona(TItemRelatorio::Memo(Lit(nfe.Emit.xNome), Fonte(8, true), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("CNPJ: ") + nfe.Emit.CNPJCPF +
                                           QStringLiteral("  IE: ") + Lit(nfe.Emit.IE),
                                       Fonte(), TAlinhamento::Centro))
        .Adiciona(
            TItemRelatorio::Memo(Lit(e.xLgr + QStringLiteral(", ") + e.nro + QStringLiteral(" - ") +
                                     e.xBairro + QStringLiteral(" - ") + e.xMun + QStringLiteral("/") + e.UF),
                                 Fonte(), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("DANFE NFC-e - Documento Auxiliar "), Fonte(7, true),
                                       TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("da Nota Fiscal de Consumidor Eletrônica"),
                                       Fonte(7, true), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Não permite aproveitamento de crédito do ICMS"),
                                       Fonte(6), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Linha({Coluna(10, QStringLiteral("CÓDIGO")),
                                         Coluna(20, QStringLiteral("DESCRIÇÃO")),
                                         Coluna(9, QStringLiteral("QTD"), TAlinhamento::Direita),
                                         Coluna(6, QStringLiteral("UN"), TAlinhamento::Centro),
                                         Coluna(11, QStringLiteral("VL.UNIT"), TAlinhamento::Direita),
                                         Coluna(12, QStringLiteral("VL.TOTAL"), TAlinhamento::Direita)},
                                        Fonte(6, true)));

    // Each product on two lines, code and description then the values under their columns, with its discount
    // or surcharge and the net value when it has them.
    TBandaRelatorio &produtos = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("DadosProdutos"));
    // The row count bounds the line numbers Valor can serve; at() throws for one beyond the list.
    produtos.Fonte.Registros = int(nfe.Det.size());
    // Captures its own copy of the items because the report is returned and calls this after the
    // local invoice is gone. An unknown field name gives an invalid QVariant.
    produtos.Fonte.Valor = [det = nfe.Det](int linha, const QString &nome) -> QVariant {
        const TNFeProd &p = det.at(std::size_t(linha)).Prod;
        if (nome == QLatin1String("cProd")) return p.cProd;
        if (nome == QLatin1String("xProd")) return p.xProd;
        if (nome == QLatin1String("qCom")) return Quantidade(p.qCom);
        if (nome == QLatin1String("uCom")) return p.uCom;
        if (nome == QLatin1String("vUnCom")) return Dinheiro(p.vUnCom);
        if (nome == QLatin1String("vProd")) return Dinheiro(p.vProd);
        if (nome == QLatin1String("vDesc")) return p.vDesc;
        if (nome == QLatin1String("vOutro")) return p.vOutro;
        // For a product of 100.00 with 10.00 discount and 5.00 surcharge this gives 95.00, already
        // formatted, so its item needs no number format.
        if (nome == QLatin1String("vLiquido")) return Dinheiro(p.vProd - p.vDesc + p.vOutro);
        return {};
    };
    produtos.Adiciona(TItemRelatorio::Memo(QStringLiteral("[cProd] [xProd]"), Fonte(6)));
    // The blank first column is 30 mm wide, the sum of the heading's code and description columns
    // (10 + 20), which puts the values under their headings.
    produtos.Adiciona(TItemRelatorio::Linha({Coluna(30, QString()),
                                             Coluna(9, QStringLiteral("[qCom]"), TAlinhamento::Direita),
                                             Coluna(6, QStringLiteral("[uCom]"), TAlinhamento::Centro),
                                             Coluna(11, QStringLiteral("[vUnCom]"), TAlinhamento::Direita),
                                             Coluna(12, QStringLiteral("[vProd]"), TAlinhamento::Direita)},
                                            Fonte(6)));
    // Applied to the discount and surcharge items, whose fields arrive as plain numbers.
    const TFormato moeda = TFormato::Numero(QStringLiteral("#,##0.00"));
    // Makes a visibility test for one field, run against the report's context rather than now. The
    // name is held as a QString inside the returned function; zero, negative or non-numeric values
    // hide the line.
    const auto tem = [](const char *campo) {
        return [nome = QString::fromLatin1(campo)](const TContextoRelatorio &c) {
            return c.Valor(nome).toDouble() > 0;
        };
    };
    // The minus sign is fixed text before the field, so vDesc is expected as a positive amount.
    TItemRelatorio desconto =
        TItemRelatorio::RotuloValor(QStringLiteral("Desconto"), QStringLiteral("-[vDesc]"), Fonte(6), moeda);
    desconto.Visivel = tem("vDesc");
    TItemRelatorio acrescimo =
        TItemRelatorio::RotuloValor(QStringLiteral("Acréscimo"), QStringLiteral("[vOutro]"), Fonte(6), moeda);
    acrescimo.Visivel = tem("vOutro");
    TItemRelatorio liquido =
        TItemRelatorio::RotuloValor(QStringLiteral("Valor líquido"), QStringLiteral("[vLiquido]"), Fonte(6));
    // The net value would only repeat the line total when there is neither discount nor surcharge,
    // so it needs at least one of them.
    liquido.Visivel = [](const TContextoRelatorio &c) {
        return c.Valor(QStringLiteral("vDesc")).toDouble() > 0 ||
               c.Valor(QStringLiteral("vOutro")).toDouble() > 0;
    };
    produtos.Adiciona(desconto).Adiciona(acrescimo).Adiciona(liquido);

    // Amounts come from the document's own totals, not from adding up the lines: 50.00 of
    // products, 5.00 discount and 2.00 surcharge give 47.00 to pay. The item count is the number
    // of product lines, so one line with quantity 3 counts as 1. The last item is the heading for
    // the payment rows of the next band.
    r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("CalculoImposto"))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("QTD. TOTAL DE ITENS"),
                                              QString::number(nfe.Det.size()), Fonte()))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Valor Produtos"), Dinheiro(t.vProd), Fonte()))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Descontos"), Dinheiro(t.vDesc), Fonte()))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Acréscimos"), Dinheiro(t.vOutro), Fonte()))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("VALOR A PAGAR"),
                                              Dinheiro(t.vProd - t.vDesc + t.vOutro), Fonte(8, true)))
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("FORMA DE PAGAMENTO  "), QStringLiteral("VALOR"),
                                              Fonte(7, true)));

    TBandaRelatorio &pagamentos = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Pagamento"));
    pagamentos.Fonte.Registros = int(nfe.Pag.detPag.size());
    // Works like the product source: it owns a copy of the payments, and the values are formatted
    // here because nothing later needs them as numbers.
    pagamentos.Fonte.Valor = [pag = nfe.Pag.detPag](int linha, const QString &nome) -> QVariant {
        const TNFeDetPag &p = pag.at(std::size_t(linha));
        if (nome == QLatin1String("tPag")) return FormaPagamento(p.tPag);
        if (nome == QLatin1String("vPag")) return Dinheiro(p.vPag);
        return {};
    };
    pagamentos.Adiciona(
        TItemRelatorio::RotuloValor(QStringLiteral("[tPag]"), QStringLiteral("[vPag]"), Fonte()));

    // Taxes, the fiscal message with the access key, the consumer, the QR code and the protocol.
    const TNFeDest &d = nfe.Dest;
    TBandaRelatorio &fiscal = r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Identificacao"));
    // The key is reduced to digits before grouping, so a prefix or punctuation doesn't shift the
    // groups. Number and series are padded with zeros: number 123 of series 1 prints as
    // "000000123" and "001".
    fiscal.Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Informação dos Tributos Totais Incidentes ") +
                                           QStringLiteral("(Lei Federal 12.741/2012): ") +
                                           Dinheiro(t.vTotTrib),
                                       Fonte(6)))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Consulte pela chave de acesso em:"), Fonte(6, true),
                                       TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(Lit(nfe.URLConsulta), Fonte(6), TAlinhamento::Centro))
        .Adiciona(
            TItemRelatorio::Memo(QStringLiteral("CHAVE DE ACESSO"), Fonte(6, true), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(ChaveFormatada(SomenteNumeros(nfe.ChaveAcesso)), Fonte(6),
                                       TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(
            QStringLiteral("NFC-e nº %1 Série %2 %3")
                .arg(nfe.Ide.nNF, 9, 10, QLatin1Char('0'))
                .arg(nfe.Ide.serie, 3, 10, QLatin1Char('0'))
                .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), nfe.Ide.dhEmi)),
            Fonte(6, true), TAlinhamento::Centro));
    if (contingencia)
        fiscal.Adiciona(TItemRelatorio::Memo(QStringLiteral("EMITIDA EM CONTINGÊNCIA"), Fonte(7, true),
                                             TAlinhamento::Centro));
    // An empty CNPJCPF alone decides that the consumer is unidentified; a name without a document
    // number is not printed.
    fiscal.Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("CONSUMIDOR"), Fonte(7, true), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Memo(d.CNPJCPF.isEmpty()
                                           ? QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")
                                           : Documento(d.CNPJCPF) + QStringLiteral(" ") + Lit(d.xNome),
                                       Fonte(6), TAlinhamento::Centro))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("Consulta via leitor de QR Code"), Fonte(6, true),
                                       TAlinhamento::Centro));
    // Without QR text, or when no image results from it, the picture is left out but the caption
    // above stays.
    if (const QImage qr = nfe.QRCode.isEmpty() ? QImage() : ImagemQRCode(nfe.QRCode.toUtf8(), 4);
        !qr.isNull())
        fiscal.Adiciona(TItemRelatorio::Imagem(qr, 35, 35));
    // Outside contingency the protocol line is added even if the number is empty; the receipt time
    // follows only when dhRecbto is set.
    if (!contingencia)
        fiscal.Adiciona(TItemRelatorio::Memo(
            QStringLiteral("Protocolo de Autorização: ") + Lit(nfe.Protocolo) +
                (nfe.dhRecbto > 0 ? QStringLiteral(" ") +
                                        FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), nfe.dhRecbto)
                                  : QString()),
            Fonte(6), TAlinhamento::Centro));

    const QString observacoes = nfe.InfAdic.infCpl;
    // Text of blanks alone counts as none, so no band or rule is added for it.
    if (!observacoes.trimmed().isEmpty()) {
        // Works on a copy, since replace changes the string in place and observacoes is const.
        // Windows line ends become single line feeds before brackets are doubled.
        TItemRelatorio obs = TItemRelatorio::Memo(
            Lit(QString(observacoes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))), Fonte(6));
        // Observations can be longer than the paper is wide, so this item is allowed to wrap.
        obs.QuebraLinha = true;
        r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("InformacoesAdicionais"))
            .Adiciona(TItemRelatorio::Regua())
            .Adiciona(obs);
    }
    return r;
}
