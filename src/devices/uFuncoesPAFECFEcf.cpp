// The operations of the terminal object that address the fiscal printer, and the two database checks of the
// pending card-transaction recovery. The printer is never given a model, so most of these meet its failure
// or a blank answer and answer their callers as the terminal always has.
#include "uFuncoesPAFECF.h"

#include "DBClient.h"
#include "Dialogs.h"
#include "FiscalPrinter.h"
#include "Forms.h"
#include "SqlExpr.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <cmath>

namespace {

// Turns a missing printer object into the same kind of failure as a printer that does not answer,
// so one catch in the caller covers both. A caller without a try, such as FechaPortaSerial or
// CapturaDadosECF, passes the exception on.
FiscalPrinter &ECF(FiscalPrinter *ecf) {
    if (!ecf) throw EACBrECFErro();
    return *ecf;
}

void CaixaErro(const QString &texto) {
    MessageDlg(texto, mtError, mbOK);
}
void CaixaAviso(const QString &texto) {
    MessageDlg(texto, mtWarning, mbOK);
}

// The closing steps of a receipt: with model 13 a failure still counts as done.
template <typename F> bool PassoFechamento(int modelo, F &&passo) {
    // The callers fetch the printer inside passo, not before it, so a null ACBrECF1 is also caught
    // here: with model 13 the step answers true, with model 0 it answers false. No message is
    // shown in either case.
    try {
        passo();
        return true;
    } catch (const std::exception &) {
        return modelo == 13;
    }
}

} // namespace

bool TFuncoesPAF::AbrePortaSerial() {
    try {
        // Fetched before the model is checked, so without a printer object the operator gets the
        // communication error below and not the request to configure one.
        FiscalPrinter &ecf = ECF(ACBrECF1);
        ecf.SetOperador(gCaixa);
        if (gModeloECF == 0) {
            MessageDlg(QStringLiteral("É necessário configurar uma impressora!"), mtInformation, mbOK);
            Application->Terminate();
        }
        ecf.SetModelo(gModeloECF);
        ecf.SetPorta(gPortaECF);
        ecf.Ativar();
        return true;
    } catch (const std::exception &) {
        CaixaErro(QStringLiteral("Erro ao comunicar com ECF. Verifique o ECF!"));
        return false;
    }
}

void TFuncoesPAF::FechaPortaSerial() {
    ECF(ACBrECF1).Desativar();
}

bool TFuncoesPAF::AbreCupomFiscal() {
    try {
        ECF(ACBrECF1).AbreCupom();
        return true;
    } catch (const std::exception &) {
        // Same allowance as PassoFechamento: with model 13 a receipt that did not open still
        // answers true, and silently, so the sale can go on to the closing steps.
        if (gModeloECF == 13) return true;
        CaixaErro(QStringLiteral("Erro ao abrir cupom fiscal. Verifique o ECF!"));
        return false;
    }
}

bool TFuncoesPAF::ImprimeItemECF(const QString &pUnid, const QString &pEAN, const QString &pDesc,
                                 const QString &pAliq, const QString &, const QString &pQuant,
                                 const QString &pVal, const QString &pDesconto, const QString &tipoDescAcre) {
    try {
        // A quantity, price or discount that is no number goes to the printer as 0 instead of
        // stopping the sale here. Model 13 gets no allowance for items: a failure answers false,
        // without a message, and telling the operator is left to the caller.
        ECF(ACBrECF1).VendeItem(pEAN, pDesc, pAliq, StrToFloatDef(pQuant, 0), StrToFloatDef(pVal, 0),
                                StrToFloatDef(pDesconto, 0), pUnid, tipoDescAcre, QStringLiteral("$"), -1);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TFuncoesPAF::CancelarItemCupom(const QString &pItem) {
    try {
        // StrToInt raises on a text that is no number, where a default would have cancelled some
        // other item.
        ECF(ACBrECF1).CancelaItemVendido(StrToInt(pItem));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TFuncoesPAF::IniciaFechamentoCupom(const QString &, const QString &pVal) {
    return PassoFechamento(gModeloECF, [&] { ECF(ACBrECF1).SubtotalizaCupom(StrToFloatDef(pVal, 0)); });
}

bool TFuncoesPAF::RegistraFormaPagtoCupom(const QString &pFormaPag, const QString &pVal) {
    return PassoFechamento(gModeloECF,
                           [&] { ECF(ACBrECF1).EfetuaPagamento(pFormaPag, StrToFloatDef(pVal, 0)); });
}

bool TFuncoesPAF::TerminaFechamentoCupom(const QString &pMensagem) {
    return PassoFechamento(gModeloECF, [&] { ECF(ACBrECF1).FechaCupom(ToAnsi(pMensagem)); });
}

bool TFuncoesPAF::CancelaCupomECF() {
    try {
        ECF(ACBrECF1).CancelaCupom();
        return true;
    } catch (const std::exception &) {
        CaixaAviso(QStringLiteral("Erro ao comunicar com a impressora!"));
        return false;
    }
}

bool TFuncoesPAF::VerificaCupomAberto() {
    try {
        // False means either that no sale is open or that the printer could not be asked; only the
        // message box tells the two apart.
        return ECF(ACBrECF1).Estado() == TACBrECFEstado::estVenda;
    } catch (const std::exception &) {
        CaixaErro(QStringLiteral("Erro ao cominicar com o ECF!"));
        return false;
    }
}

bool TFuncoesPAF::VerificaJornadaFiscal() {
    try {
        FiscalPrinter &ecf = ECF(ACBrECF1);
        const TDateTime movimento = DateOf(ecf.DataMovimento());
        const TDateTime hoje = DataAtual();
        // Whole days are compared. With today the 11th, a movement date of the 10th answers false:
        // that day is still open on the printer. A movement date after today passes.
        if (hoje > movimento) return false;
        // On the same day the answer is false only while the printer still asks for its X report.
        return !(movimento == hoje && ecf.Estado() == TACBrECFEstado::estRequerX);
    } catch (const std::exception &) {
        CaixaAviso(QStringLiteral("Erro ao comunicar com a impressora!!!"));
    }
    // Reached only after an exception. Neither true nor false would be right without the printer's
    // state, so the silent exception raised by Abort ends the caller's operation.
    Abort();
}

QString TFuncoesPAF::RetornaSerialECF() {
    try {
        return ECF(ACBrECF1).NumSerie();
    } catch (const std::exception &) {
        CaixaErro(QStringLiteral("Erro ao cominicar com o ECF!"));
        return {};
    }
}

double TFuncoesPAF::RetornaGTECF() {
    try {
        // A failure answers 0, which a caller cannot tell from a real total of zero except by the
        // message shown.
        return ECF(ACBrECF1).GrandeTotal();
    } catch (const std::exception &) {
        CaixaErro(QStringLiteral("Erro na comunicação com o ECF!!"));
        return 0;
    }
}

double TFuncoesPAF::RetornaVBECF() {
    try {
        return ECF(ACBrECF1).VendaBruta();
    } catch (const std::exception &) {
        CaixaErro(QStringLiteral("Erro na comunicação com o ECF!!"));
        return 0;
    }
}

void TFuncoesPAF::CapturaContadoresECF() {
    try {
        FiscalPrinter &ecf = ECF(ACBrECF1);
        // In this order; what was read before a failure stays.
        gCDC = StrToInt(ecf.NumCDC());
        gCOO = StrToInt(ecf.NumCupom());
        gGNF = StrToInt(ecf.NumGNF());
        gGRG = StrToInt(ecf.NumGRG());
        gCCF = StrToInt(ecf.NumCCF());
        gCRZ = StrToInt(ecf.NumCRZ());
        gCRO = StrToInt(ecf.NumCRO());
    } catch (const std::exception &) {
        CaixaAviso(QStringLiteral("Erro ao comunicar com o ECF!"));
    }
}

void TFuncoesPAF::CapturaDadosECF() {
    // No try here: a failure reaches the caller, with the fields read before it already replaced
    // in gDadosECF.
    FiscalPrinter &ecf = ECF(ACBrECF1);
    gDadosECF.Serial = ecf.NumSerie();
    gDadosECF.GT = ecf.GrandeTotal();
    // The clock is read once and then split, so date and time belong to the same moment. Two
    // readings around midnight could join 23:59:59 to the following day.
    const TDateTime relogio = ecf.DataHora();
    gDadosECF.Data = StrToDate(FormatDateTime(QStringLiteral("dd/mm/yyyy"), relogio));
    gDadosECF.Hora = StrToTime(FormatDateTime(QStringLiteral("hh:nn:ss"), relogio));
}

bool TFuncoesPAF::VerificacoesPAFECF(QString &Mensagem) {
    // Refreshes gSerial and gGT from the settings file. The printer itself is not asked: the
    // comparisons use gDadosECF, so CapturaDadosECF must have run before. The first check that
    // fails sets Mensagem and ends the method; on success Mensagem is left as it came.
    LeArquivoINI();
    if (Trim(gSerial) != Trim(gDadosECF.Serial)) {
        Mensagem = QStringLiteral("Serial do ECF não confere. Verifique!");
        return false;
    }
    // The totals are doubles, so they are compared within a cent and not for equality. A stored
    // total that is no number counts as 0 and passes only if the printer's total is zero as well.
    if (std::fabs(StrToFloatDef(Trim(gGT), 0) - gDadosECF.GT) > 0.01) {
        Mensagem = QStringLiteral("GT do ECF não confere. Verifique!");
        return false;
    }
    if (DataAtual() != DateOf(gDadosECF.Data)) {
        Mensagem = QStringLiteral("A Data ECF não confere. Verifique!");
        return false;
    }
    // Seconds between the two clocks, against a set tolerance.
    const double segundos = std::fabs(HoraAtual() - TimeOf(gDadosECF.Hora)) * 86400.0;
    // TDateTime counts in days, hence the factor 86400: a difference of 0.000347 comes out as
    // about 30 seconds. The absolute value treats a printer clock that is ahead like one that is
    // behind.
    if (segundos > cToleranciaHoraECF) {
        Mensagem = QStringLiteral("A hora do ECF não confere. Verifique!");
        return false;
    }
    return true;
}

bool TFuncoesPAF::GravaDadosDocECF(const QString &pSigla) {
    // In any NFC-e mode there is no printer document to record, so the answer is true and neither
    // the counters nor the dataset are touched.
    if (gModoNFCe != 0) return true;
    try {
        // This call handles its own failures, so a printer that does not answer does not keep the
        // row from being written.
        CapturaContadoresECF();
        sCdsControleDoc->Append();
        sCdsControleDoc->FieldByName(QStringLiteral("SIGLA"))->SetAsString(pSigla);
        sCdsControleDoc->Post();
        GravaTransacao(sCdsControleDoc);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TFuncoesPAF::FechaRelatorioGerencial() {
    try {
        ECF(ACBrECF1).FechaRelatorio();
    } catch (const std::exception &) {
        CaixaErro(QStringLiteral("Erro ao comunicar com a impressora!!!"));
    }
}

bool TFuncoesPAF::VerificaImpressoraLigada() {
    try {
        return ECF(ACBrECF1).Ativo();
    } catch (const std::exception &) {
        return false;
    }
}

bool TFuncoesPAF::VerificaCupomFiscalFechado(int &pIDZelimo) {
    pIDZelimo = 0;
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select max(c.coo) from controledocecf c"));
    q.SQL().Add(QStringLiteral("where c.sigla = ") + QuotedStr(QStringLiteral("RV")));
    q.SQL().Add(QStringLiteral("and c.data = :pdata"));
    q.ParamByName(QStringLiteral("pdata"))->SetAsDate(DataAtual());
    q.Open();
    // max() without a group returns a row even when nothing matches, and its null reads as 0. A
    // day without such documents therefore goes on with number 0.
    const int coo = q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
    q.Close();
    // The query object is used again, so the old text must go first; otherwise the second select
    // would be added to the end of the first.
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("select p.id,p.confirmada from zelimo p"));
    q.SQL().Add(QStringLiteral("where p.coo = :pCOO"));
    q.ParamByName(QStringLiteral("pCOO"))->SetAsInteger(coo);
    q.Open();
    // No row under that number means nothing is pending: the answer is true and pIDZelimo stays 0.
    if (q.IsEmpty()) return true;
    pIDZelimo = q.FieldByName(QStringLiteral("ID"))->AsInteger();
    // Only an explicit "N" counts as not confirmed; a blank or null field answers true. pIDZelimo
    // is filled in both cases, so the caller must go by the result and not by the id.
    return q.FieldByName(QStringLiteral("CONFIRMADA"))->AsString() != QLatin1String("N");
}

void TFuncoesPAF::ApagarFormasPagCupom(int pIDZelimo, bool pConfirmado) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("delete from zelimo_formapag fp"));
    q.SQL().Add(QStringLiteral("where fp.idzelimo = :pID"));
    // With pConfirmado true every payment of the zelimo is deleted, confirmed or not; with false
    // only the rows still marked "N" go.
    if (!pConfirmado) q.SQL().Add(QStringLiteral("and fp.confirmado = ") + QuotedStr(QStringLiteral("N")));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
    q.ExecSQL();
}
