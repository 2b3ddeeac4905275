// The check slip of an open table: what the table has consumed so far, printed for the customer before the
// zelimo is issued, on the raw text printer or as a management report of the fiscal printer.
#include "CharPrinter.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "Win1252.h"

namespace {

const QByteArray cCRLF("\r\n");
const QString cTracos(40, QLatin1Char('-'));

// Text written by the programs that keep the tables: a control character in it would reach the printer
// as a command.
QString SemControle(const QString &texto) {
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar ch : texto)
        if (ch.unicode() >= 0x20) limpo += ch;
    return limpo;
}

QString Numero(double valor) {
    return FormatFloat(QStringLiteral("0.000"), valor);
}

const QString cTituloConferencia = QStringLiteral("      * * * Conferencia de Mesa * * *      ");

} // namespace

// The lines after the title: the same on the raw text printer and in the fiscal printer's report.
bool TDmVarnel::LinhasConferenciaMesa(int pID, QStringList &pLinhas) {
    pLinhas.clear();
    TSQLQuery mesa;
    mesa.SQLConnection = gConexaoRetaguarda;
    mesa.SQL().Add(QStringLiteral("select * from mesas_abertas"));
    mesa.SQL().Add(QStringLiteral("where mesas_abertas.id = :pID"));
    mesa.ParamByName(QStringLiteral("pID"))->SetAsInteger(pID);
    mesa.Open();
    if (mesa.IsEmpty()) return false;

    const auto linha = [&pLinhas](const QString &t) { pLinhas << t; };
    const TDateTime agora = Now();
    linha(QStringLiteral("Data: ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), agora) +
          QStringLiteral(" - Hora: ") + FormatDateTime(QStringLiteral("hh:nn:ss"), agora));
    linha(QStringLiteral("Mesa No.: ") +
          Trim(SemControle(mesa.FieldByName(QStringLiteral("NUMERO_MESA"))->AsString())));
    linha(cTracos);
    linha(QStringLiteral("Codigo   Descricao"));
    linha(QStringLiteral("Quant.  x  Preco    =     Total"));
    linha(cTracos);

    TSQLQuery itens;
    itens.SQLConnection = gConexaoRetaguarda;
    itens.SQL().Add(QStringLiteral("select * from mesas_itens"));
    itens.SQL().Add(QStringLiteral("where mesas_itens.id_mesa = :pID"));
    itens.SQL().Add(QStringLiteral("order by mesas_itens.id"));
    itens.ParamByName(QStringLiteral("pID"))->SetAsInteger(pID);
    itens.Open();
    for (; !itens.Eof(); itens.Next()) {
        const auto campo = [&itens](const char *nome) { return itens.FieldByName(QLatin1String(nome)); };
        const QString codigo = StrZero(QString::number(campo("ID_PRODUTO")->AsInteger()), 5);
        linha(codigo + QStringLiteral(" - ") + SemControle(campo("DESCRICAO")->AsString()).left(32));
        linha(Numero(campo("QUANT")->AsFloat()) + QStringLiteral("   x   ") +
              Numero(campo("PRECO_UNIT")->AsFloat()) + QStringLiteral("   =   ") +
              Numero(campo("PRECO_TOTAL")->AsFloat()));
        if (campo("CANCELADO")->AsString() == QLatin1String("S"))
            linha(QStringLiteral("Produto ") + codigo + QStringLiteral(" - Cancelado"));
        const QString origem = Trim(SemControle(campo("NUMERO_MESA_ORIG")->AsString()));
        if (!origem.isEmpty())
            linha(QStringLiteral("Produto ") + codigo + QStringLiteral(" - Transf.da mesa: ") + origem);
    }

    linha(cTracos);
    linha(QStringLiteral("Total da Mesa: ") +
          FormatFloat(QStringLiteral("0.00"), mesa.FieldByName(QStringLiteral("VALOR"))->AsFloat()));
    linha(cTracos);
    linha(QStringLiteral("AGUARDE A EMISSÃO DO CUPOM FISCAL"));
    linha(QString());
    return true;
}

QByteArray TDmVarnel::TextoConferenciaMesa(int pID) {
    QStringList linhas;
    if (!LinhasConferenciaMesa(pID, linhas)) return {};
    QByteArray texto("\x1B\x40");
    texto += ToAnsi(cTituloConferencia);
    for (const QString &linha : linhas)
        texto += ToAnsi(linha) + cCRLF;
    texto += '\x0C';
    return texto;
}

void TDmVarnel::EmitirConferenciaMesaNFCe(int pID) {
    const QByteArray texto = TextoConferenciaMesa(pID);
    if (texto.isEmpty()) return;
    TCharPrinter impressora;
    impressora.OpenDoc(QStringLiteral("Conferencia de Mesa"));
    impressora.SendData(texto);
    if (!impressora.CloseDoc())
        throw Exception(impressora.Erro().isEmpty() ? QStringLiteral("Impressora não encontrada!")
                                                    : impressora.Erro());
}

void TDmVarnel::EmitirConferenciaMesa(int pID) {
    QStringList linhas;
    if (!LinhasConferenciaMesa(pID, linhas)) return;
    // A report the printer would not open (with no fiscal printer, always) has shown its error: nothing
    // more is printed and the counter stays.
    if (!PAFECF->AbreRelatorioGerencial()) return;
    PAFECF->IncrementaContadorCER();
    PAFECF->ImprimeRelatorioGerencial(cTituloConferencia);
    for (const QString &linha : linhas)
        PAFECF->ImprimeRelatorioGerencial(linha);
    PAFECF->FechaRelatorioGerencial();
}
