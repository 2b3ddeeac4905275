// The slip texts: each built line by line in Windows-1252 with CR LF ends.
#include "uFuncoesPAFECFSlips.h"

#include "DB.h"
#include "uLibrary.h"
#include "Win1252.h"

namespace Slips {
namespace {

// Builds the printed slips in memory as byte arrays; nothing here talks to a printer. A builder
// feeds its lines to a TTexto, which encodes and ends them, and then appends raw printer bytes
// that close the slip, picked by printer model where the builder takes one. Text from callers and
// datasets passes through LimpaTexto first, so the only control bytes in a slip are those the code
// adds itself. Card receipts take two stages: PassosTEF turns the reply lines into a list of
// steps, and TransacaoTEF renders those steps. The builders that take datasets move the cursors of
// the ones they walk and read the others at their current record.
const QByteArray cCRLF("\r\n");
const QByteArray cFF("\x0C");
const QByteArray cEscI("\x1B\x69");
const QByteArray cEscW("\x1B\x77");
const QByteArray cEscArroba("\x1B\x40");

// A blank line of full width, made of real spaces; TTexto::Vazia, in contrast, sends a bare CR LF.
const QString cBranco(44, QLatin1Char(' '));
const QString cTracos44(44, QLatin1Char('-'));
const QString cTracos48(48, QLatin1Char('-'));
const QString cIguais42(42, QLatin1Char('='));
const QString cIguais44(44, QLatin1Char('='));
const QString cTotal = QStringLiteral("            Total: ");

// The slip being built.
class TTexto {
public:
    // The line must not bring its own CR LF, or an extra blank line comes out; VendaPrazoRaw
    // strips one for this reason.
    TTexto &operator<<(const QString &linha) {
        FBytes += ToAnsi(linha);
        FBytes += cCRLF;
        return *this;
    }
    // Zero or a negative count adds nothing.
    TTexto &Vazia(int vezes = 1) {
        for (int i = 0; i < vezes; ++i)
            FBytes += cCRLF;
        return *this;
    }
    // Appends without conversion or line end, so escape sequences reach the slip byte for byte and
    // the next text continues on the same line.
    TTexto &Bytes(const QByteArray &bytes) {
        FBytes += bytes;
        return *this;
    }
    QByteArray Texto() const { return FBytes; }

private:
    QByteArray FBytes;
};

// Two decimals with no padding, for values that follow a label; columns that must line up use
// FormataNumero instead.
QString Valor(double v) {
    return FormatFloat(QStringLiteral("0.00"), v);
}
QString Data(TDateTime d) {
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), d);
}
// In these format strings nn means minutes, because mm is the month, as in Data.
QString Hora(TDateTime d) {
    return FormatDateTime(QStringLiteral("hh:nn"), d);
}
// Cleans the field on reading, so callers may trim, cut or join the result without meeting control
// characters.
QString Campo(TDataSet &ds, const char *nome) {
    return LimpaTexto(ds.FieldByName(QLatin1String(nome))->AsString());
}
double Numero(TDataSet &ds, const char *nome) {
    return ds.FieldByName(QLatin1String(nome))->AsFloat();
}

} // namespace

// Text lines already end in CR LF, so the one added here leaves a blank line before the closing
// bytes.
QByteArray FinalModelo(int modelo) {
    // The parentheses are needed: + binds tighter than == and ?:, so without them the CR LF would
    // be joined to modelo instead of to the chosen ending.
    return cCRLF + (modelo == cElginVox ? cFF : cEscI);
}

// Differs from FinalModelo only for models other than cElginVox, which get five CR LF instead of
// one before cEscI.
QByteArray FinalModeloLongo(int modelo) {
    return modelo == cElginVox ? cCRLF + cFF : cCRLF.repeated(5) + cEscI;
}

QByteArray Gaveta(int modelo) {
    if (modelo == cElginVox) return QByteArray("\x1B\x76\x36\x30");
    // The explicit length 5 is essential: the third byte is zero, and a plain C string constructor
    // would stop there and keep two bytes.
    return QByteArray("\x1B\x70\x00\x0A\x64", 5) + cCRLF;
}

// Drops control characters below 0x20, 0x7F and the range 0x80 to 0x9F, without putting anything
// in their place: "A", tab, "B" becomes "AB". Since CR, LF and ESC go too, a customer name or a
// note can neither break a line nor start a printer command. Accented letters, from 0xA0 up, stay.
QString LimpaTexto(const QString &texto) {
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar ch : texto)
        if (ch.unicode() >= 0x20 && ch.unicode() != 0x7F && !(ch.unicode() >= 0x80 && ch.unicode() < 0xA0))
            limpo.append(ch);
    return limpo;
}

// Both copies go out as one slip with a single ending; the dashes and four blank lines after each
// copy separate them.
QByteArray Suprimento(int modelo, TDateTime agora, const QString &operador, const QString &autorizado,
                      double valor) {
    TTexto t;
    for (const char *via : {"via gerencia", "via caixa"}) {
        t << QStringLiteral("Suprimento de Caixa") << QStringLiteral("Data do suprimento: ") + Data(agora)
          << QStringLiteral("Hora da suprimento: ") + Hora(agora)
          << QStringLiteral("Operador Atual: ") + LimpaTexto(operador)
          << QStringLiteral("Autorizado por: ") + LimpaTexto(autorizado)
          << QStringLiteral("Valor do suprimento: ") + Valor(valor);
        t.Vazia() << QLatin1String(via) << cTracos48;
        t.Vazia(4);
    }
    return t.Bytes(FinalModelo(modelo)).Texto();
}

// The two copies share their data lines, but only the second, "via caixa", carries the reason.
QByteArray Sangria(int modelo, TDateTime agora, const QString &operador, double valor, const QString &motivo,
                   const QString &autorizacao) {
    // One lambda writes the five data lines for both copies, so they cannot drift apart; it takes
    // the slip as a parameter because it is defined before t exists.
    const auto dados = [&](TTexto &t) {
        t << QStringLiteral("Data da Sangria:  ") + Data(agora)
          << QStringLiteral("Hora da Sangria:  ") + Hora(agora)
          << QStringLiteral("Operador Atual:   ") + LimpaTexto(operador)
          << QStringLiteral("Autorizado por:   ") + LimpaTexto(autorizacao)
          << QStringLiteral("Valor da sangria: ") + Valor(valor);
    };
    TTexto t;
    t << QStringLiteral("Sangria de Caixa");
    dados(t);
    t.Vazia() << QStringLiteral("via gerencia") << cTracos48;
    t.Vazia(4) << QStringLiteral("Sangria de Caixa");
    // An empty reason still sends its line end, so the copy then shows three blank lines here.
    t.Vazia() << LimpaTexto(motivo);
    t.Vazia();
    dados(t);
    t.Vazia() << QStringLiteral("via caixa") << cTracos48;
    t.Vazia(4);
    return t.Bytes(FinalModelo(modelo)).Texto();
}

// Takes no model: the slip always closes with the cElginVox ending.
QByteArray ValeTicket(TDateTime data, double valor, double vale, const QString &cliente, const QString &coo) {
    TTexto t;
    // The name is cut after cleaning, so dropped characters do not use up its 33 places; with the
    // nine of "CLIENTE: " the line reaches at most 42 of the 44 columns.
    t << QStringLiteral("VALE CREDITO") << QStringLiteral("DATA: ") + Data(data)
      << QStringLiteral("VALOR DO COMPRA: ") + Valor(valor) << QStringLiteral("VALOR DO VALE: ") + Valor(vale)
      << QStringLiteral("CLIENTE: ") + LimpaTexto(cliente).left(33) << cBranco << cBranco
      << QStringLiteral("   --------------------------------------   ")
      << QStringLiteral("           ASSINATURA DO OPERADOR           ") << cBranco
      << QStringLiteral("   ESTE CUPOM VALE COMO CREDITO REFERENTE   ")
      << QStringLiteral("   A TROCO DE TICKET  DE COMPRA USADO  NA   ")
      << QStringLiteral("   NFC-e NUMERO: ") + LimpaTexto(coo) << cBranco;
    return t.Bytes(FinalModelo(cElginVox)).Texto();
}

// Like ValeTicket, closes for cElginVox whatever printer is in use. The document number is cleaned
// before StrZero pads it, so stripped characters do not count towards the six digits.
QByteArray Promocional(double valor, const QString &coo) {
    TTexto t;
    t << QStringLiteral("CUPOM PROMOCIONAL") << cBranco << QStringLiteral("VALOR DO COPOM: ") + Valor(valor)
      << QStringLiteral("DOC. FISCAL No: ") + StrZero(LimpaTexto(coo), 6) << cBranco
      << QStringLiteral("  PREENCHA OS DADOS ABAIXO E DEPOSITO ESTE  ")
      << QStringLiteral("  CUPOM NA URNA PARA CONCORRER A PREMIOS!   ") << cBranco
      << QStringLiteral("NOME:______________________________________ ") << cBranco
      << QStringLiteral("ENDERECO:__________________________________ ") << cBranco
      << QStringLiteral("___________________________________________ ") << cBranco
      << QStringLiteral("TELEFONE:__________________________________ ") << cBranco;
    return t.Bytes(FinalModelo(cElginVox)).Texto();
}

// Returns text lines, not yet encoded, for a caller that prints them itself. The customer line
// carries its own CR LF, which gives one more blank line when the caller also ends each line.
QStringList VendaPrazo(TDateTime data, double valor, const QString &cliente) {
    return {QStringLiteral("DATA: ") + Data(data),
            QStringLiteral("VALOR DO COMPRA: ") + Valor(valor),
            QStringLiteral("CLIENTE: ") + LimpaTexto(cliente).left(33) + QStringLiteral("\r\n"),
            cBranco,
            cBranco,
            cBranco,
            QStringLiteral("   --------------------------------------   "),
            QStringLiteral("           ASSINATURA DO CLIENTE            "),
            cBranco,
            QStringLiteral("     RECONHEÇO E PAGAREI A DIVIDA ACIMA     "),
            cBranco};
}

// The same lines as VendaPrazo in byte form, so a change of wording there shows up here too. It
// opens with cEscArroba and closes with a bare cFF, with no choice by model.
QByteArray VendaPrazoRaw(TDateTime data, double valor, const QString &cliente) {
    TTexto t;
    t.Bytes(cEscArroba);
    // Iterates by value because the line may be shortened before it is written.
    for (QString linha : VendaPrazo(data, valor, cliente)) {
        if (linha.endsWith(QLatin1String("\r\n"))) linha.chop(2); // one CR LF, not two
        t << linha;
    }
    return t.Bytes(cFF).Texto();
}

QByteArray Cancelamento(TDateTime agora, const QString &operador, const QString &documento) {
    TTexto t;
    // Bytes adds no line end, so the title shares the first line with the escape sequence.
    t.Bytes(cEscArroba) << QStringLiteral("Cancelamento de NFCe");
    t.Vazia() << QStringLiteral("Data do cancelamento: ") + Data(agora)
              << QStringLiteral("Hora do cancelamento: ") + Hora(agora)
              << QStringLiteral("Responsável: ") + LimpaTexto(operador)
              << QStringLiteral("Documento nº: ") + LimpaTexto(documento);
    t.Vazia() << cTracos48;
    t.Vazia();
    return t.Bytes(cFF).Texto();
}

QByteArray TransacaoPOS(int modelo, TDateTime agora, const QString &coo, const QString &nsu,
                        const QString &bandeira, double valor) {
    TTexto t;
    t << QStringLiteral("Comprovante de venda Cartão POS") << QStringLiteral("Data do Venda: ") + Data(agora)
      << QStringLiteral("Hora da Venda: ") + Hora(agora);
    t.Vazia() << QStringLiteral("Documento vinculado ao documento: ") + LimpaTexto(coo);
    t.Vazia() << QStringLiteral("Bandeira: ") + LimpaTexto(bandeira)
              << QStringLiteral("Numero Transacao: ") + LimpaTexto(nsu)
              << QStringLiteral("Valor Transacao: ") + Valor(valor);
    t.Vazia() << cTracos48;
    return t.Bytes(FinalModeloLongo(modelo)).Texto();
}

// The caller must leave zelimo and senha on the wanted record; itens and obs are walked from the
// start. The slip closes with cEscW rather than with a model ending.
QByteArray SenhaCozinha(TDataSet &zelimo, TDataSet &itens, TDataSet &senha, TDataSet &obs) {
    TTexto t;
    t << cIguais42 << QStringLiteral("NUMERO DA SENHA:    ") + Campo(senha, "SENHA")
      << QStringLiteral("DATA/HORA DO ZELIMO:") + Data(zelimo.FieldByName("DATA_ENTREGA")->AsDateTime()) +
             QStringLiteral(" - ") + Hora(zelimo.FieldByName("HORA_ENTREGA")->AsDateTime())
      << cIguais42;
    // Decided once for the whole slip: with no notes each item takes two lines, but a single note
    // anywhere gives every item a third line, empty where it has none. Three items thus take six
    // lines or nine.
    const bool temObs = !obs.IsEmpty();
    for (itens.First(); !itens.Eof(); itens.Next()) {
        t << Campo(itens, "DESCRICAO") << FormataNumero(7, 3, Numero(itens, "QUANTIDADE"));
        if (!temObs) continue;
        // Declared inside the loop so that an item without a note does not inherit the previous
        // one's.
        QString observacao;
        const int id = itens.FieldByName("ID")->AsInteger();
        // Rewinds for each item, because the search before it left the cursor at its match or at
        // the end. The first note whose IDZELIMOITEM equals the item's ID wins, and later ones for
        // that item are not printed.
        for (obs.First(); !obs.Eof(); obs.Next())
            if (obs.FieldByName("IDZELIMOITEM")->AsInteger() == id) {
                observacao = Campo(obs, "OBSERVACAO");
                break;
            }
        t << observacao;
    }
    return (t << cIguais42).Bytes(cEscW).Texto();
}

// zelimo and empresa are read at their current record, while itens and formas are walked from
// first to last. The ending is fixed: five CR LF and cFF.
QByteArray GerencialZelimo(TDataSet &zelimo, TDataSet &itens, TDataSet &formas, TDataSet &empresa) {
    TTexto t;
    t << QStringLiteral("ZELIMO") << cIguais44
      << QStringLiteral("         DOCUMENTO AUXILIAR DE VENDA        ")
      << QStringLiteral("               ZELIMO/ORCAMENTO             ") << cIguais44
      << QStringLiteral(" NAO E DOCUMENTO FISCAL - NAO E VALIDO COMO ")
      << QStringLiteral("    RECIBO E COMO GARANTIA DE MERCADORIA    ")
      << QStringLiteral("  POR FAVOR RETIRE A NOTA FISCAL NO BALCÃO  ") << cIguais44;
    t << QStringLiteral("NUMERO DO ZELIMO: ") + Campo(zelimo, "ZELIMO_NUM")
      << QStringLiteral("DATA/HORA DO ZELIMO: ") + Data(zelimo.FieldByName("DATA_ENTREGA")->AsDateTime()) +
             QStringLiteral(" - ") + Hora(zelimo.FieldByName("HORA_ENTREGA")->AsDateTime())
      << QStringLiteral("EMITENTE: ") + Campo(empresa, "RAZAO_SOCIAL")
      << QStringLiteral("CNPJ EMITENTE: ") + Campo(empresa, "CNPJ_CPF") << cIguais44;
    // Trimming the street and the city keeps padding from opening a gap before the comma or the
    // dash.
    t << QStringLiteral("CLIENTE: ") + Trim(Campo(zelimo, "CLIENTE"))
      << QStringLiteral("CNPJ/CPF: ") + Campo(zelimo, "CNPJCPF")
      << QStringLiteral("ENDERECO: ") + Trim(Campo(zelimo, "END_ENTREGA")) + QStringLiteral(",") +
             Trim(Campo(zelimo, "NUM_END_ENTREGA"))
      << QStringLiteral("BAIRRO: ") + Campo(zelimo, "BAIRRO_END_ENTREGA")
      << QStringLiteral("CIDADE: ") + Trim(Campo(zelimo, "CID_END_ENTREGA")) + QStringLiteral(" - ") +
             Campo(zelimo, "UF_END_ENTREGA")
      << cIguais44;
    t << QStringLiteral("CODIGO/DESCRICAO                            ")
      << QStringLiteral("QTDE        UNITARIO  DESCONTO    VR. TOTAL ") << cIguais44;
    // Gap between the number columns: widths 7, 8, 8 and 8 plus three gaps of four make 43, inside
    // the 44 columns of the rules.
    const QString quatro(4, QLatin1Char(' '));
    for (itens.First(); !itens.Eof(); itens.Next())
        t << Campo(itens, "IDPRODUTO") + QStringLiteral(" - ") + Campo(itens, "DESCRICAO")
          << FormataNumero(7, 3, Numero(itens, "QUANTIDADE")) + quatro +
                 FormataNumero(8, 2, Numero(itens, "VALOR")) + quatro +
                 FormataNumero(8, 2, Numero(itens, "DESCONTO")) + quatro +
                 FormataNumero(8, 2, Numero(itens, "VALOR_TOTAL"));
    t << cIguais44;
    // These totals come from the zelimo record and are not summed from the items printed above.
    // Their labels are 17 characters long, which the payment lines below match with 15 padded
    // characters plus ": ", so the amounts line up.
    t << QStringLiteral("TOTAL PRODUTOS.: ") + FormataNumero(12, 2, Numero(zelimo, "VALOR"))
      << QStringLiteral("DESCONTO.......: ") + FormataNumero(12, 2, Numero(zelimo, "DESCONTO"))
      << QStringLiteral("ACRESCIMO......: ") + FormataNumero(12, 2, Numero(zelimo, "ACRESCIMO"))
      << QStringLiteral("VALOR TOTAL....: ") + FormataNumero(12, 2, Numero(zelimo, "VALOR_TOTAL"))
      << cIguais44 << QStringLiteral("              FORMA DE PAGAMENTO            ") << cIguais44;
    for (formas.First(); !formas.Eof(); formas.Next())
        t << CompletaEspacos(AnsiUpperCase(Campo(formas, "DESCRICAO").left(15)), 1, 15) +
                 QStringLiteral(": ") + FormataNumero(12, 2, Numero(formas, "VALOR"));
    t << CompletaEspacos(QStringLiteral("TROCO........."), 1, 15) + QStringLiteral(": ") +
             FormataNumero(12, 2, Numero(zelimo, "VALOR_TROCO"))
      << cIguais44 << QStringLiteral("   E VEDADA A AUTENTICACAO DESTE DOCUMENTO  ") << cIguais44;
    return t.Vazia(5).Bytes(cFF).Texto();
}

// nfce changes two things: the heading of the sales section and the ending, which is the long one
// when it is true. A section without rows is left out whole, heading and total included.
QByteArray FechamentoCaixa(int modelo, bool nfce, TDateTime agora, const QString &operador,
                           const QString &caixa, double valor, const TDadosFechamento &dados) {
    TTexto t;
    t << QStringLiteral("Relatorio de fechamento de caixa")
      << QStringLiteral("Data Fechamento: ") + Data(agora)
      << QStringLiteral("Hora Fechamento: ") + FormatDateTime(QStringLiteral("hh:nn:ss"), agora)
      << QStringLiteral("Operador Atual: ") + LimpaTexto(operador)
      << QStringLiteral("Caixa aberto para: ") + LimpaTexto(caixa)
      << QStringLiteral("Valor informado na sangria: ") + Valor(valor);
    // Each section sums in four-decimal fixed point, as the report always did.
    const auto secao = [&t](const QList<TLinhaValor> &linhas) {
        Currency total;
        t << cTracos44;
        for (const TLinhaValor &l : linhas) {
            t << LimpaTexto(l.Descricao) + QStringLiteral(" - R$ ") + Valor(l.Valor);
            // Adds the unrounded value, not the two decimals printed, so the total can differ from
            // the sum of the visible lines: two rows of 1.004 print as 1.00 each, with a total of
            // 2.01.
            total += Currency::FromDouble(l.Valor);
        }
        t << cTracos44 << cTotal + Valor(total.ToDouble());
    };
    if (!dados.Formas.isEmpty()) {
        t.Vazia() << (nfce ? QStringLiteral("VENDAS DE NFC-e") : QStringLiteral("ZELIMOS EFETIVADOS"));
        secao(dados.Formas);
    }
    if (!dados.Registros.isEmpty()) {
        t << QStringLiteral("REGISTROS DE CAIXA");
        secao(dados.Registros);
    }
    if (!dados.Recargas.isEmpty()) {
        t << QStringLiteral("RESUMO DE RECARGAS DE PRE-PAGO");
        QList<TLinhaValor> linhas;
        // Rows are relabelled, not grouped: two cash top-ups give two "Dinheiro" lines. Type 0 is
        // cash, 2 is card, and other values fall under "Outros".
        for (const TLinhaRecarga &r : dados.Recargas)
            linhas.append({r.Tipo == 0   ? QStringLiteral("Dinheiro")
                           : r.Tipo == 2 ? QStringLiteral("Cartao")
                                         : QStringLiteral("Outros"),
                           r.Valor});
        secao(linhas);
    }
    return t.Bytes(nfce ? FinalModeloLongo(modelo) : FinalModelo(modelo)).Texto();
}

// The summary and the card list are independent blocks, each skipped when its list is empty.
QByteArray ResumoCaixa(int modelo, TDateTime dataMov, const QString &operador, const QString &caixa,
                       const QList<TLinhaResumo> &resumo, const QList<TPagtoCartao> &cartoes) {
    TTexto t;
    t << QStringLiteral("RESUMO DE MOVIMENTO DE CAIXA") << QStringLiteral("Data Movimento: ") + Data(dataMov)
      << QStringLiteral("Operador Atual: ") + LimpaTexto(operador)
      << QStringLiteral("Caixa aberto para: ") + LimpaTexto(caixa) << cTracos44;
    if (!resumo.isEmpty()) {
        Currency total;
        t.Vazia() << QStringLiteral("DESCRICAO           VALOR  REFERENCIA       ") << cTracos44;
        for (const TLinhaResumo &l : resumo) {
            // Kept at full length for the comparisons below: "ENTRADAS DE CAIXA" has 17 characters
            // and would not match once cut to the 15 that are printed.
            const QString descricao = AnsiUpperCase(LimpaTexto(l.Descricao));
            // Only these descriptions move the cash total, and they must match exactly after
            // upper-casing. Cash 100, entries 50 and withdrawals 30 give 120; a card row is
            // printed but not counted.
            if (descricao == QLatin1String("DINHEIRO") || descricao == QLatin1String("ENTRADAS DE CAIXA"))
                total += Currency::FromDouble(l.Valor);
            else if (descricao == QLatin1String("SAIDAS DE CAIXA"))
                total -= Currency::FromDouble(l.Valor);
            // 15 + 1 + 8 + 2 + 17 makes 43 columns, which is why the reference is cut to 17.
            t << CompletaSublinhado(descricao.left(15), 1, 15) + QStringLiteral(" ") +
                     FormataNumero(8, 2, l.Valor) + QStringLiteral("  ") +
                     AnsiUpperCase(LimpaTexto(l.Referente)).left(17);
        }
        t << cTracos44
          << QStringLiteral("TOTAL DE DINHEIRO EM CAIXA: ") + FormataNumero(8, 2, total.ToDouble())
          << cTracos44;
        t.Vazia();
    }
    if (!cartoes.isEmpty()) {
        t << QStringLiteral("LISTA DE PAGTO COM CARTAO") << cTracos44
          << QStringLiteral("DOCUMENTO      VALOR     DOCUMENTO     VALOR") << cTracos44;
        // Two payments share a line, so five payments take three lines.
        for (qsizetype i = 0; i < cartoes.size(); i += 2) {
            const auto pagto = [](const TPagtoCartao &p) {
                return StrZero(LimpaTexto(p.NsuDoc), 10) + QStringLiteral("   ") +
                       FormataNumero(7, 2, p.Valor);
            };
            QString linha = pagto(cartoes[i]);
            // With an odd count the last line has no right-hand payment, and this test keeps the
            // index inside the list.
            if (i + 1 < cartoes.size()) linha += QStringLiteral("     ") + pagto(cartoes[i + 1]);
            t << linha;
        }
        t << cTracos44;
    }
    return t.Bytes(FinalModeloLongo(modelo)).Texto();
}

bool TemCampo029(const QStringList &linhas) {
    for (const QString &l : linhas)
        if (l.startsWith(QLatin1String("029"))) return true;
    return false;
}

// Nine CR LF in all and no printer command: it sets parts of a receipt apart with paper feed only.
QByteArray Destaque() {
    return cCRLF.repeated(8) + cCRLF;
}

QList<TPassoTEF> PassosTEF(const QStringList &linhas, const TViasTEF &vias) {
    // A value set by the caller overrides what the lines show; the scan decides only when there is
    // none.
    const bool tem029 = vias.Campo029.value_or(TemCampo029(linhas));
    QList<TPassoTEF> passos;
    for (int via = 1; via <= vias.Vias; ++via) {
        // Marks the start of the second copy, never the first, and only in the single-copy mode
        // with 029 lines.
        if (via == 2 && vias.ViaUnica && tem029) passos.append(TPassoTEF{TPassoTEF::SegundaVia, {}});
        // Counted afresh for each copy, so the cut falls at the same place in both.
        int lidas029 = 0;
        for (const QString &linha : linhas) {
            // Tested before the line is handled, so the separation goes between lines: with
            // LinhaCorte 2, three 029 lines A, B, C give A, B, separation, C. LinhaCorte must be
            // above zero, since the count starts at zero and would otherwise match before the
            // first line.
            if (!vias.ViaUnica && vias.TipoTef == 1 && vias.LinhaCorte > 0 && vias.LinhaCorte == lidas029)
                passos.append(TPassoTEF{TPassoTEF::Destaque, {}});
            const QString campo = linha.left(3);
            const bool e029 = tem029 && campo == QLatin1String("029");
            if (e029 || campo == QLatin1String("711") || campo == QLatin1String("713") ||
                campo == QLatin1String("715")) {
                // The value starts after the ten characters of a prefix such as "029-001 = "; the
                // quotes around it are not printed.
                QString valor = LimpaTexto(linha.mid(10));
                passos.append(TPassoTEF{TPassoTEF::Linha, valor.remove(QLatin1Char('"'))});
                if (e029) ++lidas029;
            } else if (campo == QLatin1String("714") && (!vias.ViaUnica || !tem029)) {
                // Skipped in single-copy mode with 029 lines, where the SegundaVia step already
                // separates the copies.
                passos.append(TPassoTEF{TPassoTEF::Destaque, {}});
            }
        }
    }
    return passos;
}

QByteArray TransacaoTEF(const QStringList &linhas, const TViasTEF &vias) {
    TTexto t;
    t << QStringLiteral("Documento Vinculado");
    for (const TPassoTEF &passo : PassosTEF(linhas, vias)) {
        // Any step other than Linha prints as the same blank run, so SegundaVia and Destaque look
        // alike on paper here.
        if (passo.Tipo == TPassoTEF::Linha)
            t << passo.Texto;
        else
            t.Bytes(Destaque());
    }
    // Not FinalModeloLongo: for cElginVox the form feed follows the last line directly, without
    // the extra CR LF.
    return t.Bytes(vias.Modelo == cElginVox ? cFF : cCRLF.repeated(5) + cEscI).Texto();
}

} // namespace Slips
