// The terminal object's slips and drawer: each slip is built by the slip texts and sent by its road; a road
// that cannot print leaves the reason in sErroImpressao and answers false.
#include "uFuncoesPAFECF.h"

#include "CharPrinter.h"
#include "DBClient.h"
#include "Dialogs.h"
#include "FiscalPrinter.h"
#include "Forms.h"
#include "Paths.h"
#include "RawPrinter.h"
#include "SqlExpr.h"
#include "uFuncoesPAFECFSlips.h"
#include "uLibrary.h"
#include "uLibraryCaixa.h"
#include "Win1252.h"

#include <QStringList>

namespace {

bool Registra(TFuncoesPAF &paf, const TResultadoImpressao &r) {
    // The reason and the no-printer mark are handed over on success as well as on failure, so what
    // the object holds describes the last print that came through here.
    paf.AnotaImpressao(r.Erro, r.SemImpressora);
    return r.Ok;
}

// Rows of a grouped query on the till database: the first column as text, the second as a value.
QList<Slips::TLinhaValor> LinhasAgrupadas(TSQLConnection &conexao, const QStringList &sql,
                                          const std::function<void(TSQLQuery &)> &parametros) {
    TSQLQuery q;
    q.SQLConnection = &conexao;
    for (const QString &linha : sql)
        q.SQL().Add(linha);
    // Called once the whole text is in place and before Open, because the callback looks its
    // parameters up by the names in that text.
    parametros(q);
    q.Open();
    QList<Slips::TLinhaValor> linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas.append({q.Fields(0)->AsString(), q.Fields(1)->AsFloat()});
    q.Close();
    return linhas;
}

} // namespace

bool TFuncoesPAF::EfetuaSuprimentoNFCe(const QString &, const QString &pOperador, double, double pValor,
                                       const QString &pAutorizado) {
    // The first text and the first number of the signature are not used. The value on the slip is
    // the second of the two doubles, so swapping them at a call compiles and prints the wrong
    // amount.
    return Registra(*this,
                    RawPrinter::EnviaFila(
                        gImpressora, Slips::Suprimento(gModelImpTer, Now(), pOperador, pAutorizado, pValor),
                        QStringLiteral("Teste")));
}

bool TFuncoesPAF::EfetuaSangriaNFCe(const QString &, const QString &pOperador, double, double pValor,
                                    const QString &pMotivoRetirada, const QString &pAutorizacao) {
    return Registra(*this,
                    RawPrinter::EnviaFila(
                        gImpressora,
                        Slips::Sangria(gModelImpTer, Now(), pOperador, pValor, pMotivoRetirada, pAutorizacao),
                        QStringLiteral("Teste")));
}

bool TFuncoesPAF::EmiteGerencialTicketNFCe(double pData, double pValor, double pVale, const QString &pCliente,
                                           const QString &pCOO) {
    // Unlike the supply and withdrawal slips, this one and the promotional one are built without
    // gModelImpTer, so their text does not vary with the printer model.
    return Registra(*this, RawPrinter::EnviaFila(
                                        gImpressora, Slips::ValeTicket(pData, pValor, pVale, pCliente, pCOO),
                                        QStringLiteral("Vale Ticket")));
}

bool TFuncoesPAF::EmiteGerencialPromocionalNFCe(double pValor, const QString &pCOO) {
    return Registra(*this, RawPrinter::EnviaFila(gImpressora, Slips::Promocional(pValor, pCOO),
                                                          QStringLiteral("Teste")));
}

QStringList TFuncoesPAF::RetornaGerencialVendaPrazoNFCe(double pData, double pValor,
                                                        const QString &pCliente) {
    // Only returns the lines: nothing is printed and no print result is recorded.
    // EmiteGerencialVendaPrazoNFCe is the method that prints, from a text of its own,
    // VendaPrazoRaw.
    return Slips::VendaPrazo(pData, pValor, pCliente);
}

bool TFuncoesPAF::EmiteSenhaCozinha(TClientDataSet *CdsZelimo, TClientDataSet *CdsZelimoItens,
                                    TClientDataSet *cdsZelimoSenha, TClientDataSet *cdsZelimoItemObs,
                                    TClientDataSet *) {
    // The slip has to see the notes of all the items, not just those a filter on the dataset had
    // left visible. The filter is not put back, so a caller that relies on it must set it again.
    cdsZelimoItemObs->SetFiltered(false);
    return Registra(*this,
                    RawPrinter::EnviaFila(
                        gImpressora,
                        Slips::SenhaCozinha(*CdsZelimo, *CdsZelimoItens, *cdsZelimoSenha, *cdsZelimoItemObs),
                        QStringLiteral("Zelimo")));
}

bool TFuncoesPAF::EmiteGerencialZelimo(TClientDataSet *CdsZelimo, TClientDataSet *CdsZelimoItens,
                                       TClientDataSet *CdsZelimoFP, TClientDataSet *CdsEmpresa) {
    return Registra(*this, RawPrinter::EnviaFila(gImpressora,
                                                          Slips::GerencialZelimo(*CdsZelimo, *CdsZelimoItens,
                                                                                 *CdsZelimoFP, *CdsEmpresa),
                                                          QStringLiteral("Zelimo")));
}

namespace {

// The closing slip's payment lines, in the reports' groups by kind; a group without payments prints none.
struct TFormaFechamento {
    // Selects, through CondicaoGrupoPagamento, the payment rows that belong to the line.
    TGrupoPagamento Grupo;
    // Printed as it stands and read as Latin-1, so it should stay within that character set.
    const char *Descricao;
};
// The order here is both the order of the printed lines and that of the query's columns: entry k
// owns columns 2k and 2k+1, so Pix, entry 3, is read from columns 6 and 7. A new entry needs no
// other change in FormasFechamento.
constexpr TFormaFechamento kFormasFechamento[] = {
    {TGrupoPagamento::Dinheiro, "Dinheiro"},    {TGrupoPagamento::Credito, "Cartao Credito"},
    {TGrupoPagamento::Debito, "Cartao Debito"}, {TGrupoPagamento::Pix, "Pix"},
    {TGrupoPagamento::Ticket, "Ticket"},        {TGrupoPagamento::PicPay, "PicPay"},
    {TGrupoPagamento::Outros, "Outros"},
};

// The session's sales by group, as every cash report reads them: the cash line the drawer's cash from the
// sales (every change handed back taken off, a ticket's too; a row with change counts there), the other
// lines the payments' face value.
QList<Slips::TLinhaValor> FormasFechamento(TSQLConnection &conexao, int pIDCaixa) {
    // One select brings all the groups at once, with two columns for each: how many rows it has
    // and their sum.
    TSQLQuery q;
    q.SQLConnection = &conexao;
    q.SQL().Add(QStringLiteral("select"));
    QStringList colunas;
    for (const TFormaFechamento &f : kFormasFechamento) {
        const bool dinheiro = f.Grupo == TGrupoPagamento::Dinheiro;
        QString cond = CondicaoGrupoPagamento(f.Grupo);
        // The wider condition feeds the count, so a session without cash payments still gets a
        // cash line when change was given. A ticket of 50,00 with 5,00 of change counts once under
        // Ticket, with 50,00, and once under Dinheiro, where the change is taken off.
        if (dinheiro) cond = QStringLiteral("(%1 or coalesce(fp.troco, 0) <> 0)").arg(cond);
        // Both texts go in through a single arg call, which replaces its markers in one pass.
        // Chained calls would also search the SQL already inserted.
        colunas << QStringLiteral("sum(case when %1 then 1 else 0 end), sum(%2)")
                       .arg(cond, dinheiro
                                      ? SQLDinheiroGaveta(QStringLiteral("fp"))
                                      : QStringLiteral("case when %1 then coalesce(fp.valor, 0) else 0 end")
                                            .arg(cond));
    }
    q.SQL().Add(colunas.join(QStringLiteral(",\n")));
    // Each caixa_mov row that matches brings in all the payments of its zelimo, so the sums are
    // right as long as a zelimo has one such row in the session. A condition that let in a second
    // row would double its payments.
    for (const QString &linha :
         {QStringLiteral("from caixa_mov x"), QStringLiteral("inner join zelimo p on p.id = x.idzelimo"),
          QStringLiteral("inner join zelimo_formapag fp on fp.idzelimo = p.id"),
          QStringLiteral("where x.id_caixa = :pID and x.dc = 'C' and ") +
              SQLZelimoAtivoNaSessao(QStringLiteral("p"), QStringLiteral("x.id_caixa"))})
        q.SQL().Add(linha);
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDCaixa);
    // Sums without a group give exactly one row, even for a session without sales, so there is no
    // loop over rows. In that case the counts are null, read as 0, and no line is added.
    q.Open();
    QList<Slips::TLinhaValor> linhas;
    // The count decides whether a line appears, not the sum: a group whose amounts cancel out to
    // 0,00 is still printed.
    for (int k = 0; k < int(std::size(kFormasFechamento)); ++k)
        if (q.Fields(2 * k)->AsInteger() > 0)
            linhas.append(
                {QString::fromLatin1(kFormasFechamento[k].Descricao), q.Fields(2 * k + 1)->AsFloat()});
    return linhas;
}

} // namespace

Slips::TDadosFechamento Slips::LeDadosFechamento(TSQLConnection &conexao, int pIDCaixa, const QString &caixa,
                                                 TDateTime hoje) {
    // The sales and the loose movements are picked by the session's id, but the recharges by till
    // and day. Two sessions of one till on the same day therefore read the same recharges.
    Slips::TDadosFechamento dados;
    const auto porCaixa = [pIDCaixa](TSQLQuery &q) {
        q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDCaixa);
    };
    dados.Formas = FormasFechamento(conexao, pIDCaixa);
    // One line for each distinct historico: two movements of 50,00 and 30,00 under the same text
    // come out as a single 80,00.
    dados.Registros =
        LinhasAgrupadas(conexao,
                        {QStringLiteral("select x.historico,sum(x.valor) as valor from caixa_mov x"),
                         QStringLiteral("where x.id_caixa = :pID"),
                         QStringLiteral("and ") + SQLMovimentoAvulso(QStringLiteral("x")),
                         QStringLiteral("group by x.historico")},
                        porCaixa);
    const auto recargas =
        LinhasAgrupadas(conexao,
                        {QStringLiteral("select r.tipo_documento,sum(r.valor) from RECARGAS r"),
                         QStringLiteral("where r.caixa = :pCaixa"), QStringLiteral("and r.data = :pData"),
                         QStringLiteral("group by r.tipo_documento")},
                        [&caixa, hoje](TSQLQuery &q) {
                            q.ParamByName(QStringLiteral("pCaixa"))->SetAsString(caixa);
                            q.ParamByName(QStringLiteral("pData"))->SetAsDate(hoje);
                        });
    // LinhasAgrupadas gives the first column as text, so the document type is turned back into a
    // number here; a null or unreadable type becomes 0.
    for (const Slips::TLinhaValor &r : recargas)
        dados.Recargas.append({r.Descricao.toInt(), r.Valor});
    return dados;
}

static bool FechamentoCaixa(TFuncoesPAF &paf, bool nfce, const QString &Operador, const QString &Caixa,
                            double Valor, int pIDCaixa) {
    // Checked before the pointer is dereferenced below. The reason is only recorded, and showing
    // it is left to the caller.
    if (!paf.sConexaoLocal) {
        paf.AnotaImpressao(QStringLiteral("Banco de dados do caixa não conectado."));
        return false;
    }
    // The recharges are looked up under the terminal's own gCaixa; the Caixa argument goes only to
    // the slip's text.
    const auto dados = Slips::LeDadosFechamento(*paf.sConexaoLocal, pIDCaixa, paf.gCaixa, Date());
    // No printer name is given on this road, so the closing and the summary do not follow
    // gImpressora as the slips sent by EnviaFila do.
    return Registra(paf,
                    RawPrinter::ImprimeTextoPadrao(
                        Slips::FechamentoCaixa(paf.gModelImpTer, nfce, Now(), Operador, Caixa, Valor, dados),
                        QStringLiteral("Fechamento de caixa")));
}

bool TFuncoesPAF::ImprimirFechamentoZelimo(const QString &Operador, const QString &Caixa, double Valor,
                                           int pIDCaixa) {
    return FechamentoCaixa(*this, false, Operador, Caixa, Valor, pIDCaixa);
}

bool TFuncoesPAF::ImprimirFechamentoNFCe(const QString &Operador, const QString &Caixa, double Valor,
                                         int pIDCaixa) {
    return FechamentoCaixa(*this, true, Operador, Caixa, Valor, pIDCaixa);
}

Slips::TDadosResumo Slips::LeDadosResumo(TSQLConnection &conexao, TDateTime dataMov, int pIDFunc) {
    Slips::TDadosResumo dados;
    // Shared by both queries, so each text must contain :pDataMov and :pIDFunc. The selection is
    // by employee and day, not by session: all the sessions the employee opened that day are taken
    // together.
    const auto parametros = [dataMov, pIDFunc](TSQLQuery &q) {
        q.ParamByName(QStringLiteral("pDataMov"))->SetAsDate(dataMov);
        q.ParamByName(QStringLiteral("pIDFunc"))->SetAsInteger(pIDFunc);
    };
    {
        TSQLQuery q;
        q.SQLConnection = &conexao;
        q.SQL().Add(QStringLiteral("select * from proc_resumo_caixa(:pDataMov,:pIDFunc)"));
        parametros(q);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            dados.Resumo.append({q.FieldByName(QStringLiteral("DESCRICAO"))->AsString(),
                                 q.FieldByName(QStringLiteral("VALOR"))->AsFloat(),
                                 q.FieldByName(QStringLiteral("REFERENTE"))->AsString()});
    }
    TSQLQuery q;
    q.SQLConnection = &conexao;
    // The payments are listed one by one, not summed. The day is the one on which the session was
    // opened, with its time cut off by the cast: a payment made at 00:30 in a session opened at
    // 22:00 on the 5th belongs to the 5th.
    for (const char *linha :
         {"select f.nsu_doc,f.valor", "from caixa c", "inner join caixa_mov m on c.id = m.id_caixa",
          "inner join zelimo p on m.idzelimo = p.id", "inner join zelimo_formapag f on p.id = f.idzelimo",
          "where cast(c.data_abertura as date) = :pDataMov", "and c.idfunc = :pIDFunc",
          "and f.tipo_documento = 2"})
        q.SQL().Add(QString::fromLatin1(linha));
    parametros(q);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        dados.Cartoes.append({q.Fields(0)->AsString(), q.Fields(1)->AsFloat()});
    return dados;
}

bool TFuncoesPAF::ImprimirResumoCaixa(const QString &Operador, const QString &Caixa, double pDataMov,
                                      int pIDFunc) {
    if (!sConexaoLocal) {
        AnotaImpressao(QStringLiteral("Banco de dados do caixa não conectado."));
        return false;
    }
    const Slips::TDadosResumo dados = Slips::LeDadosResumo(*sConexaoLocal, pDataMov, pIDFunc);
    return Registra(*this,
                    RawPrinter::ImprimeTextoPadrao(Slips::ResumoCaixa(gModelImpTer, pDataMov, Operador, Caixa,
                                                                      dados.Resumo, dados.Cartoes),
                                                   QStringLiteral("Resumo de caixa")));
}

// A TCharPrinter document: ESC '@' and each line sent on its own, as the raw printer of the restaurant
// checks.
static bool DocumentoCharPrinter(QString &erro, const QString &titulo, const QByteArray &texto) {
    // Only the result of CloseDoc is examined, so a problem met earlier has to show there. The
    // error text is copied on success too, replacing the reason of an earlier print. These
    // documents do not go through Registra, so no no-printer mark is recorded for them.
    TCharPrinter impressora;
    impressora.OpenDoc(titulo);
    impressora.SendData(texto);
    const bool ok = impressora.CloseDoc();
    erro = impressora.Erro();
    return ok;
}

bool TFuncoesPAF::EmiteGerencialVendaPrazoNFCe(double pData, double pValor, const QString &pCliente) {
    return DocumentoCharPrinter(sErroImpressao,
                                QStringLiteral("              VENDA A PRAZO                 "),
                                Slips::VendaPrazoRaw(pData, pValor, pCliente));
}

bool TFuncoesPAF::EmiteCupomCancelaento(const QString &pOperador, const QString &pDocumento) {
    return DocumentoCharPrinter(sErroImpressao, QString(), Slips::Cancelamento(Now(), pOperador, pDocumento));
}

bool TFuncoesPAF::ImprimeTransacaoPOSNFCe(const QString &pCOO, const QString &pNSU, const QString &pBandeira,
                                          double pValor) {
    const bool ok =
        Registra(*this,
                 RawPrinter::EnviaFila(
                     gImpressora, Slips::TransacaoPOS(gModelImpTer, Now(), pCOO, pNSU, pBandeira, pValor),
                     QStringLiteral("POS")));
    // This method reports its own failure, so a caller that shows sErroImpressao again would
    // repeat the message.
    if (!ok) AvisaFalhaImpressao();
    return ok;
}

bool TFuncoesPAF::AbreGavetaDinheiro() {
    if (gModoNFCe == 0) {
        // Without NFC-e the drawer hangs on the fiscal printer.
        try {
            // Thrown on purpose so that a missing printer object gets the same recorded reason,
            // message and false answer as a printer that fails.
            if (!ACBrECF1) throw EACBrECFErro();
            ACBrECF1->AbreGaveta();
            return true;
        } catch (const std::exception &e) {
            AnotaImpressao(QString::fromUtf8(e.what()));
            Application->MessageBox(QStringLiteral("Erro de cominucação com a impressora!!!"),
                                    Application->Title, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    const QByteArray pulso = Slips::Gaveta(gModelImpTer);
    // The model cElginVox gets its pulse through the print queue gImpressora. For the other models
    // it is written straight to the port gConexaoImp, with the settings AjustePorta finds for that
    // port. A till can therefore print its slips and still fail to open the drawer, if only one of
    // the two is set.
    const TResultadoImpressao r =
        gModelImpTer == Slips::cElginVox
            ? RawPrinter::EnviaFila(gImpressora, pulso, QStringLiteral("Gaveta"))
            : RawPrinter::EnviaPorta(gConexaoImp, pulso, QStringLiteral("Gaveta"), AjustePorta(gConexaoImp));
    if (!Registra(*this, r)) {
        // A till without a printer has no drawer on it either: told once, with the other prints.
        if (xSemImpressora)
            AvisaSemImpressora();
        else
            Application->MessageBox(
                QStringLiteral("Erro de cominucação com a impressora! Verifique se a mesma esta compartilhada."),
                Application->Title, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

const QString &TFuncoesPAF::TextoSemImpressora() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString texto = QStringLiteral(
        "Nenhuma impressora definida neste caixa: os comprovantes e o documento do zelimo não serão impressos "
        "e a gaveta não será aberta; as vendas e os movimentos de caixa são gravados normalmente.\n"
        "Para imprimir, informe a impressora dos comprovantes e da gaveta em \"Configurar Conexão\" (página "
        "\"Grava arquivo  de inicialização\", aba \"Geral\", campo \"Impressora:\") e a do documento do "
        "zelimo e dos relatórios em \"Configuração\" (aba \"Geral\", campo \"Impressora Padrão\").");
    return texto;
}

void TFuncoesPAF::AvisaSemImpressora() {
    if (FAvisouSemImpressora) return;
    // Set before the dialog opens: a modal dialog keeps handling events, and another print failing
    // meanwhile would otherwise open a second one. The mark belongs to this object, not to the
    // process.
    FAvisouSemImpressora = true;
    MessageDlg(TextoSemImpressora(), mtWarning, mbOK);
}

void TFuncoesPAF::AvisaFalhaImpressao() {
    // The lack of a printer is told once, while any other reason is shown at each failure. With no
    // reason recorded nothing is shown.
    if (xSemImpressora)
        AvisaSemImpressora();
    else if (!sErroImpressao.isEmpty())
        MessageDlg(sErroImpressao, mtWarning, mbOK);
}
