#include "uDocumentosZelimo.h"

#include "DB.h"
#include "SqlExpr.h"
#include "SysUtils.h"
#include "uLibrary.h"

#include <cmath>

namespace {

const TFormato cMoeda = TFormato::Numero(QStringLiteral("0.00"));

TFonteRelatorio Fonte(double tamanho, bool negrito = false) {
    TFonteRelatorio f;
    f.Tamanho = tamanho;
    f.Negrito = negrito;
    return f;
}

// A text of the data, never read as an expression.
QString Literal(const QString &texto) {
    return QString(texto).replace(QLatin1Char('['), QStringLiteral("[["));
}

QString Texto(TDataSet *ds, const char *campo) {
    return ds && ds->Active() && !ds->IsEmpty()
               ? ds->FieldByName(QString::fromLatin1(campo))->AsString().trimmed()
               : QString();
}

double Valor(TDataSet *ds, const char *campo) {
    return ds && ds->Active() && !ds->IsEmpty() ? ds->FieldByName(QString::fromLatin1(campo))->AsFloat() : 0;
}

QString Data(TDataSet *ds, const char *campo, const char *formato) {
    if (!ds || !ds->Active() || ds->IsEmpty()) return QString();
    TField *f = ds->FieldByName(QString::fromLatin1(campo));
    return f->IsNull() ? QString() : FormatDateTime(QString::fromLatin1(formato), f->AsDateTime());
}

TRelatorio Rolo() {
    TRelatorio r;
    r.Pagina.LarguraMm = 72;
    // One continuous page as long as its content: a roll printer cuts after it, with no blank tail.
    r.Pagina.Continua = true;
    r.Pagina.MargemEsquerdaMm = r.Pagina.MargemDireitaMm = 2;
    r.Pagina.MargemTopoMm = r.Pagina.MargemBaseMm = 3;
    return r;
}

TItemRelatorio Centro(const QString &texto, double tamanho = 8, bool negrito = false) {
    return TItemRelatorio::Memo(Literal(texto), Fonte(tamanho, negrito), TAlinhamento::Centro);
}

TItemRelatorio Esquerda(const QString &texto, double tamanho = 8, bool negrito = false) {
    return TItemRelatorio::Memo(Literal(texto), Fonte(tamanho, negrito));
}

TColunaRelatorio Coluna(double largura, const char *texto, TAlinhamento alinhamento = TAlinhamento::Direita,
                        const TFormato &formato = cMoeda) {
    return {largura, QString::fromLatin1(texto), alinhamento, formato};
}

TColunaRelatorio Titulo(double largura, const QString &texto,
                        TAlinhamento alinhamento = TAlinhamento::Direita) {
    return {largura, Literal(texto), alinhamento, {}};
}

double Soma(TDataSet *ds, const char *campo) {
    double soma = 0;
    if (!ds || !ds->Active()) return 0;
    for (ds->First(); !ds->Eof(); ds->Next())
        soma += ds->FieldByName(QString::fromLatin1(campo))->AsFloat();
    ds->First();
    return soma;
}

QString Moeda(double v) {
    return FormatFloat(QStringLiteral("0.00"), v);
}

// What the document prints as the zelimo's discount and total: the items' sums, or, when a discount or
// surcharge was given on the closing screen, the zelimo's own total and the discount with its share, so
// the document agrees with what was charged.
struct TTotaisZelimo {
    double Desconto, Total;
};

TTotaisZelimo TotaisZelimo(double descontoItens, double totalItens, double desconto, double acrescimo,
                           double total) {
    const auto zero = [](double v) { return std::abs(v) < 0.00005; };
    if (zero(desconto) && zero(acrescimo)) return {descontoItens, totalItens};
    return {descontoItens + desconto, total};
}

// The same from qrySenha, whose rows carry the zelimo's own columns.
TTotaisZelimo TotaisSenha(TDataSet *qrySenha) {
    return TotaisZelimo(Soma(qrySenha, "DESCONTO"), Soma(qrySenha, "VALOR_TOTAL"),
                        Valor(qrySenha, "DESCONTO_ZELIMO"), Valor(qrySenha, "ACRESCIMO_ZELIMO"),
                        Valor(qrySenha, "TOTAL_ZELIMO"));
}

std::unique_ptr<TSQLQuery> Abre(std::initializer_list<const char *> linhas, int idZelimo) {
    auto q = std::make_unique<TSQLQuery>();
    q->SQLConnection = gConexaoPrincipal;
    for (const char *l : linhas)
        q->SQL().Add(QString::fromLatin1(l));
    q->ParamByName(QStringLiteral("pID"))->SetAsInteger(idZelimo);
    q->Open();
    return q;
}

} // namespace

std::unique_ptr<TSQLQuery> AbreQrySenha(int idZelimo) {
    return Abre({"select z.data_zelimo, z.zelimo_num, z.cliente, z.valor_troco, s.senha, i.descricao,",
                 "i.quantidade, i.valor, i.desconto, i.ean13, i.valor_total,",
                 "z.desconto as desconto_zelimo, z.acrescimo as acrescimo_zelimo, z.valor_total as total_zelimo",
                 "from zelimo z",
                 "left join zelimo_itens i on i.idzelimo = z.id", "left join senha s on s.idzelimo = z.id",
                 "where z.id = :pID", "order by i.num_item"},
                idZelimo);
}

std::unique_ptr<TSQLQuery> AbreQryZelimo(int idZelimo) {
    return Abre({"select z.data_zelimo, z.zelimo_num, z.cliente, s.senha", "from zelimo z",
                 "left join senha s on s.idzelimo = z.id", "where z.id = :pID"},
                idZelimo);
}

std::unique_ptr<TSQLQuery> AbreQryFP(int idZelimo) {
    return Abre({"select f.descricao, f.valor", "from zelimo_formapag f", "where f.idzelimo = :pID",
                 "order by f.tipo_documento, f.id"},
                idZelimo);
}

std::unique_ptr<TSQLQuery> AbreQryZelItemObserva(int idZelimo) {
    return Abre({"select i.descricao, i.quantidade, o.observacao", "from zelimo_itens i",
                 "join zelimo_item_observacao o on o.idzelimoitem = i.id", "where i.idzelimo = :pID",
                 "order by i.num_item, o.id"},
                idZelimo);
}

TRelatorio ModeloDocumentoZelimo(TDataSet *zelimo, TDataSet *itens, TDataSet *pagamentos, TDataSet *empresa) {
    TRelatorio r = Rolo();
    TBandaRelatorio &cab = r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Cabecalho"));
    cab.Adiciona(Centro(QStringLiteral("DOCUMENTO AUXILIAR DE VENDA"), 9, true))
        .Adiciona(Centro(QStringLiteral("ZELIMO/ORÇAMENTO"), 9, true))
        .Adiciona(Centro(QStringLiteral("NAO E DOCUMENTO FISCAL - NAO E VALIDO COMO"), 7))
        .Adiciona(Centro(QStringLiteral("RECIBO E COMO GARANTIA DE MERCADORIA"), 7))
        .Adiciona(Centro(QStringLiteral("POR FAVOR RETIRE A NOTA FISCAL NO BALCÃO"), 7))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(Esquerda(QStringLiteral("NUMERO DO ZELIMO: ") + Texto(zelimo, "ZELIMO_NUM")))
        .Adiciona(Esquerda(QStringLiteral("DATA/HORA ZELIMO: ") + Data(zelimo, "DATA_ENTREGA", "dd/mm/yyyy") +
                           QStringLiteral(" - ") + Data(zelimo, "HORA_ENTREGA", "hh:nn:ss")))
        .Adiciona(Esquerda(QStringLiteral("EMITENTE: ") + Texto(empresa, "RAZAO_SOCIAL")))
        .Adiciona(Esquerda(QStringLiteral("CNPJ EMITENTE: ") + Texto(empresa, "CNPJ_CPF")))
        .Adiciona(Esquerda(Texto(zelimo, "CLIENTE")))
        .Adiciona(Esquerda(QStringLiteral("ENDEREÇO: ") + Texto(zelimo, "END_ENTREGA") +
                           QStringLiteral(" - ") + Texto(zelimo, "NUM_END_ENTREGA")))
        .Adiciona(Esquerda(QStringLiteral("BAIRRO: ") + Texto(zelimo, "BAIRRO_END_ENTREGA")))
        .Adiciona(Esquerda(QStringLiteral("CIDADE: ") + Texto(zelimo, "CID_END_ENTREGA") +
                           QStringLiteral(" - ") + Texto(zelimo, "UF_END_ENTREGA")))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::Linha({Titulo(0, QStringLiteral("DESCRICAO"), TAlinhamento::Esquerda)},
                                        Fonte(7, true)))
        .Adiciona(
            TItemRelatorio::Linha({Titulo(17, QStringLiteral("QTD.")), Titulo(17, QStringLiteral("UNIT.")),
                                   Titulo(17, QStringLiteral("DESC.")), Titulo(0, QStringLiteral("TOTAL"))},
                                  Fonte(7, true)));
    TBandaRelatorio &linhas = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Itens"));
    linhas.Fonte.DataSet = itens;
    linhas.Adiciona(TItemRelatorio::Memo(QStringLiteral("[DESCRICAO]"), Fonte(7)))
        .Adiciona(TItemRelatorio::Linha({Coluna(17, "[QUANTIDADE]"), Coluna(17, "[VALOR]"),
                                         Coluna(17, "[DESCONTO]"), Coluna(0, "[VALOR_TOTAL]")},
                                        Fonte(7)));
    const TTotaisZelimo t =
        TotaisZelimo(Soma(itens, "DESCONTO"), Soma(itens, "VALOR_TOTAL"), Valor(zelimo, "DESCONTO"),
                     Valor(zelimo, "ACRESCIMO"), Valor(zelimo, "VALOR_TOTAL"));
    TBandaRelatorio &totais = r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Totais"));
    totais.Adiciona(TItemRelatorio::Regua())
        .Adiciona(Esquerda(QStringLiteral("Totais zelimo:"), 7, true))
        // No sum under UNIT.: unit prices of different items add up to nothing the customer paid.
        .Adiciona(TItemRelatorio::Linha({Titulo(17, QString()), Titulo(17, QString()),
                                         Titulo(17, Moeda(t.Desconto)), Titulo(0, Moeda(t.Total))},
                                        Fonte(7, true)))
        .Adiciona(Esquerda(QStringLiteral("FORMA DE PAGAMENTO"), 8, true));
    TBandaRelatorio &fp = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Pagamentos"));
    fp.Fonte.DataSet = pagamentos;
    fp.Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("[DESCRICAO]"), QStringLiteral("[VALOR]"),
                                            Fonte(8), cMoeda));
    TBandaRelatorio &fim = r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Rodape"));
    fim.Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("VALOR TROCO"),
                                             Moeda(Valor(zelimo, "VALOR_TROCO")), Fonte(8, true)))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(Centro(QStringLiteral("E VEDADA A AUTENTICACAO DESTE DOCUMENTO"), 7));
    return r;
}

TRelatorio ModeloSenhaZelimo(TDataSet *qrySenha) {
    TRelatorio r = Rolo();
    qrySenha->First();
    TBandaRelatorio &cab = r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Cabecalho"));
    cab.Adiciona(Centro(QStringLiteral("DEMONSTRATIVO DE ZELIMO"), 9, true))
        .Adiciona(Centro(QStringLiteral("Sem Valor Fiscal"), 8))
        .Adiciona(Centro(QStringLiteral("Por favor, retire a nota fiscal no balcão"), 7))
        .Adiciona(Esquerda(QStringLiteral("Data: ") + Data(qrySenha, "DATA_ZELIMO", "dd/mm/yyyy")))
        .Adiciona(Centro(QStringLiteral("Senha: ") + Texto(qrySenha, "SENHA"), 20, true))
        .Adiciona(Esquerda(QStringLiteral("TROCO: ") + Moeda(Valor(qrySenha, "VALOR_TROCO"))))
        .Adiciona(TItemRelatorio::Regua());
    TBandaRelatorio &linhas = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Itens"));
    linhas.Fonte.DataSet = qrySenha;
    linhas.Adiciona(TItemRelatorio::Linha(
        {Coluna(12, "[QUANTIDADE]", TAlinhamento::Esquerda, TFormato::Numero(QStringLiteral("0.###"))),
         Coluna(40, "[DESCRICAO]", TAlinhamento::Esquerda, {}), Coluna(0, "[VALOR_TOTAL]")},
        Fonte(7)));
    TBandaRelatorio &fim = r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Total"));
    fim.Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("TOTAL: "), Moeda(TotaisSenha(qrySenha).Total),
                                              Fonte(9, true)));
    return r;
}

TRelatorio ModeloResumoZelimo(TDataSet *qryZelimo, TDataSet *qrySenha, TDataSet *qryFP) {
    TRelatorio r = Rolo();
    TBandaRelatorio &cab = r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Cabecalho"));
    cab.Adiciona(Centro(QStringLiteral("Sem Valor Fiscal"), 8, true))
        .Adiciona(
            Centro(QStringLiteral("Não é documento fiscal - Não é válido como recibo e como garantia de "
                                  "mercadoria, não comprova o pagamento."),
                   7))
        .Adiciona(Centro(QStringLiteral("Documento Auxiliar de Venda"), 9, true))
        .Adiciona(Centro(QStringLiteral("Zelimo / Orçamento"), 9, true))
        .Adiciona(Esquerda(QStringLiteral("Nº Zelimo: ") + Texto(qryZelimo, "ZELIMO_NUM")))
        .Adiciona(Esquerda(QStringLiteral("Data: ") + Data(qryZelimo, "DATA_ZELIMO", "dd/mm/yyyy")))
        .Adiciona(Esquerda(QStringLiteral("Cliente: ") + Texto(qryZelimo, "CLIENTE")))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(
            TItemRelatorio::Linha({Titulo(10, QStringLiteral("Qtde"), TAlinhamento::Esquerda),
                                   Titulo(0, QStringLiteral("Código / Descrição"), TAlinhamento::Esquerda)},
                                  Fonte(7, true)))
        .Adiciona(TItemRelatorio::Linha({Titulo(23, QStringLiteral("Valor Unit.")),
                                         Titulo(23, QStringLiteral("Valor Desc.")),
                                         Titulo(0, QStringLiteral("Valor Total"))},
                                        Fonte(7, true)));
    TBandaRelatorio &linhas = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Itens"));
    linhas.Fonte.DataSet = qrySenha;
    linhas
        .Adiciona(TItemRelatorio::Linha(
            {Coluna(10, "[QUANTIDADE]", TAlinhamento::Esquerda, TFormato::Numero(QStringLiteral("0.###"))),
             Coluna(0, "[EAN13] - [DESCRICAO]", TAlinhamento::Esquerda, {})},
            Fonte(7)))
        .Adiciona(TItemRelatorio::Linha(
            {Coluna(23, "[VALOR]"), Coluna(23, "[DESCONTO]"), Coluna(0, "[VALOR_TOTAL]")}, Fonte(7)));
    TBandaRelatorio &total = r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Total"));
    total.Adiciona(TItemRelatorio::Regua())
        .Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("Total:"), Moeda(TotaisSenha(qrySenha).Total),
                                              Fonte(8, true)));
    TBandaRelatorio &fp = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Pagamentos"));
    fp.Fonte.DataSet = qryFP;
    fp.Adiciona(TItemRelatorio::RotuloValor(QStringLiteral("[DESCRICAO]"), QStringLiteral("[VALOR]"),
                                            Fonte(8), cMoeda));
    r.AdicionaBanda(TTipoBanda::Sumario, QStringLiteral("Rodape"))
        .Adiciona(TItemRelatorio::Regua())
        .Adiciona(Centro(QStringLiteral("Por favor, retire a nota fiscal no balcão"), 7));
    return r;
}

TRelatorio ModeloCozinha(TDataSet *qryZelItemObserva, int senha, TDataSet *zelimo) {
    TRelatorio r = Rolo();
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("Cabecalho"))
        .Adiciona(Esquerda(QStringLiteral("NUMERO DA SENHA: ") + QString::number(senha), 12, true))
        .Adiciona(Esquerda(QStringLiteral("DATA/HORA DO ZELIMO: ") +
                           Data(zelimo, "DATA_ENTREGA", "dd/mm/yyyy") + QStringLiteral(" - ") +
                           Data(zelimo, "HORA_ENTREGA", "hh:nn:ss")))
        .Adiciona(TItemRelatorio::Regua());
    TBandaRelatorio &linhas = r.AdicionaBanda(TTipoBanda::Detalhe, QStringLiteral("Itens"));
    linhas.Fonte.DataSet = qryZelItemObserva;
    linhas
        .Adiciona(TItemRelatorio::Linha(
            {Coluna(0, "[DESCRICAO]", TAlinhamento::Esquerda, {}), Coluna(15, "[QUANTIDADE]")},
            Fonte(8, true)))
        .Adiciona(TItemRelatorio::Memo(QStringLiteral("[OBSERVACAO]"), Fonte(8)));
    return r;
}

TRelatorio ModeloVendaPrazo(const QStringList &cupomtef) {
    TRelatorio r = Rolo();
    TFonteRelatorio mono = Fonte(8);
    mono.Familia = QStringLiteral("DejaVu Sans Mono");
    TItemRelatorio memo = TItemRelatorio::Memo(Literal(cupomtef.join(QLatin1Char('\n'))), mono);
    memo.QuebraLinha = false;
    r.AdicionaBanda(TTipoBanda::Titulo, QStringLiteral("cupomtef")).Adiciona(memo);
    return r;
}
