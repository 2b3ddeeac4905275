// The fiscal menu on the fiscal printer (readings, reductions, the fiscal day, supply and withdrawal,
// programming, fiscal-memory and MFD files), the management reports printed on it, the day totals per rate
// and the signed list of authenticated files ArqMD5.txt.
#include "uFuncoesPAFECF.h"

#include "Assinatura.h"
#include "DBClient.h"
#include "Dialogs.h"
#include "Forms.h"
#include "MD5.h"
#include "Paths.h"
#include "SqlExpr.h"
#include "FiscalPrinter.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <functional>
#include <QDir>
#include <QFile>

namespace {

// A missing printer object becomes an EACBrECFErro, so inside Passo or a try block it is handled
// like any other printer failure instead of dereferencing a null pointer.
FiscalPrinter &ECF(FiscalPrinter *ecf) {
    if (!ecf) throw EACBrECFErro();
    return *ecf;
}

// The 44-column blank line of the reports.
const QString cBranco = QString(44, QLatin1Char(' '));

QString Data(TDateTime d) {
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), d);
}
// Keeps trailing zeros, so 5 prints with two zeros after the decimal separator and the amounts of
// a report share one form.
QString Valor(double v) {
    return FormatFloat(QStringLiteral("0.00"), v);
}

// Runs a printer step; the silent abort passes, any other failure shows the text in the given box kind.
template <typename F> bool Passo(F &&passo, const QString &falha, TMsgDlgType tipo) {
    try {
        passo();
        return true;
    } catch (const EAbort &) {
        // This clause stands ahead of the general one so that an Abort() inside a step ends the
        // caller's operation too, without a second box on top of the one already shown.
        throw;
    } catch (const std::exception &) {
        // mtCustom serves here as the mark for a plain ShowMessage; the other kinds go to
        // MessageDlg with an OK button. The exception's own text is dropped in both cases.
        if (tipo == mtCustom)
            ShowMessage(falha);
        else
            MessageDlg(falha, tipo, mbOK);
        // The failure ends here: callers that ignore the result carry on as if the step had
        // returned normally, so a caller with follow-up work must test it.
        return false;
    }
}

// The range of a reading: by dates (the time of day dropped) or by the counters given as decimal texts.
TFaixaLeituraECF Faixa(bool porData, TDateTime datai, TDateTime dataf, const QString &inicio,
                       const QString &fim) {
    TFaixaLeituraECF f;
    f.PorData = porData;
    f.DataInicial = DateOf(datai);
    f.DataFinal = DateOf(dataf);
    // The counters are parsed only for a reading by counters, so a reading by dates may pass empty
    // texts. With porData false, " 12 " and "40" give 12 to 40, and a text that is no integer
    // raises an exception from StrToInt.
    if (!porData) {
        f.Inicial = StrToInt(Trim(inicio));
        f.Final = StrToInt(Trim(fim));
    }
    return f;
}

// A text field of the technical-data row.
QString Tecnico(TClientDataSet *cds, const char *campo) {
    return cds->FieldByName(QLatin1String(campo))->AsString();
}

// The authenticated files of the program folder: its executables ("*.exe", and on this platform the files
// marked executable), then its libraries ("*.dll", and the shared objects "*.so*"), each list by name.
QStringList ArquivosAutenticados(const QString &pasta) {
    const QDir dir(pasta);
    QStringList executaveis, bibliotecas;
    // The sorting is done once here and ignores case; both lists keep that order because names are
    // appended as they come.
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString nome = f.fileName();
        const QString ext = f.suffix().toLower();
        // Libraries are tested first because shared objects often carry the executable mark and
        // would otherwise land among the executables. The suffix is only what follows the last
        // dot: "libx.so.5" has the suffix "5", so versioned names are caught by the ".so." test
        // instead.
        if (ext == QLatin1String("dll") || ext == QLatin1String("so") || nome.contains(QLatin1String(".so.")))
            bibliotecas << nome;
        else if (ext == QLatin1String("exe") || f.isExecutable())
            executaveis << nome;
    }
    return executaveis + bibliotecas;
}

} // namespace

// ---- Fiscal menu and fiscal day -----------------------------------------------------------------------------

void TFuncoesPAF::LeituraX() {
    Passo([this] { ECF(ACBrECF1).LeituraX(); }, QStringLiteral("Falha de comunicação com ECF!"), mtCustom);
}

// Both commands form one step: when the X reading fails, the supply is not attempted and a single
// message is shown. The day's opening amount goes in as cash ("DINHEIRO").
void TFuncoesPAF::AbreJornadaFiscal(double pValor) {
    Passo(
        [this, pValor] {
            ECF(ACBrECF1).LeituraX();
            ECF(ACBrECF1).Suprimento(pValor, {}, QStringLiteral("SUPRIMENTO"), QStringLiteral("DINHEIRO"));
        },
        QStringLiteral("Erro ao comunicar com a impressora!"), mtCustom);
}

// Hands the given date and time to the Z reduction, without the check on the movement date that
// EmiteReducaoZ makes.
void TFuncoesPAF::FecharAbreJornadaFiscal(TDateTime DataHora) {
    Passo([this, DataHora] { ECF(ACBrECF1).ReducaoZ(DataHora); }, QStringLiteral("Erro ao comunicar com a impressora!"),
          mtCustom);
}

void TFuncoesPAF::EmiteReducaoZ() {
    Passo(
        [this] {
            // Only a movement from another day may be reduced here. If the printer's movement date
            // is yesterday the reduction goes ahead; if it is today the user is sent to the option
            // that closes the fiscal day. The time of day is cut from the movement date, or the
            // two would hardly ever be equal.
            if (DataAtual() == DateOf(ECF(ACBrECF1).DataMovimento())) {
                MessageDlg(QStringLiteral("Para emitir a redução do dia, use a opção para fechar a Jornada "
                                          "Fiscal!"),
                           mtWarning, mbOK);
                // Leaves as an EAbort, which Passo rethrows: the reduction below is skipped, the
                // communication error is not shown, and the caller is stopped as well.
                Abort();
            }
            ECF(ACBrECF1).ReducaoZ(0);
        },
        QStringLiteral("Erro ao comunicar com a impressora!"), mtError);
}

// Text that is no number counts as 0, and zero or negative amounts return without a message and
// without touching the printer.
void TFuncoesPAF::EfetuaSangria(const QString &pValor) {
    const double valor = StrToFloatDef(Trim(pValor), 0);
    if (valor <= 0) return;
    Passo(
        [this, valor] {
            ECF(ACBrECF1).Sangria(valor, {}, QStringLiteral("SANGRIA"), QStringLiteral("DINHEIRO"));
            // Recorded only after the printer has accepted the withdrawal, since a failed command
            // leaves the step before this line. A failure of the recording itself would show the
            // same communication message.
            GravaDadosDocECF(QStringLiteral("CN"));
        },
        QStringLiteral("Falha de comunicação com ECF!"), mtCustom);
}

// Follows the same rules as EfetuaSangria: an unreadable, zero or negative amount does nothing,
// and the document is recorded under "CN" only once the printer has taken the supply.
void TFuncoesPAF::EfetuaSuprimento(const QString &pValor) {
    const double valor = StrToFloatDef(Trim(pValor), 0);
    if (valor <= 0) return;
    Passo(
        [this, valor] {
            ECF(ACBrECF1).Suprimento(valor, {}, QStringLiteral("SUPRIMENTO"), QStringLiteral("DINHEIRO"));
            GravaDadosDocECF(QStringLiteral("CN"));
        },
        QStringLiteral("Falha de comunicação com ECF!"), mtCustom);
}

void TFuncoesPAF::AdicionarAliquotaECF(const QString &pAliq, int) {
    // The conversion runs inside the step, so a rate that is no number gives the same warning as a
    // refusal by the printer. Capturing pAliq by reference holds because Passo runs the step
    // before it returns.
    Passo([this, &pAliq] { ECF(ACBrECF1).ProgramaAliquota(StrToFloat(Trim(pAliq)), QLatin1Char('T')); },
          QStringLiteral("Erro ao cadastrar aliquota!!!"), mtWarning);
}

void TFuncoesPAF::AdicionarFormaPagtoECF(const QString &pFormaPag) {
    Passo([this, &pFormaPag] { ECF(ACBrECF1).ProgramaFormaPagamento(pFormaPag, true); },
          QStringLiteral("Erro ao cadastrar aliquota!!!"), mtWarning);
}

QString TFuncoesPAF::RetornaVersaoImpressora() {
    // Not wrapped in Passo, so a printer failure reaches the caller as an exception and no box is
    // shown here.
    return ECF(ACBrECF1).NumVersao();
}

// Brand and model both receive the printer's model text; the letter and the type are fixed values.
// The letter is set before the printer is asked, so it changes even when ModeloStr fails.
void TFuncoesPAF::RetornaDadosImpressora() {
    pLetraMFAds = QStringLiteral(" ");
    pMarcaECF = ECF(ACBrECF1).ModeloStr();
    pModeloECF = pMarcaECF;
    pTipoECF = QStringLiteral("ECF-IF");
}

// ---- Fiscal-memory and MFD files ----------------------------------------------------------------------------

void TFuncoesPAF::MemoriaFiscal(const QString &pInicio, const QString &pFim, TDateTime pDatai,
                                TDateTime pDataf, bool pTipo, bool pInterval, bool pTipoLeitura,
                                const QString &pNomeArq, bool pAto) {
    // Built before the printer is addressed, so a bad counter text stops the call with nothing
    // sent. This method catches nothing: conversion and printer errors both go to the caller.
    const TFaixaLeituraECF faixa = Faixa(pInterval, pDatai, pDataf, pInicio, pFim);
    // Three outcomes: pTipo false uses the reading that takes no file name, whatever pAto says;
    // pTipo true writes to pNomeArq, through the serial reading when pAto is false and through
    // ArquivoMF when it is true. ArquivoMF takes no pTipoLeitura, so that flag has no effect
    // there.
    if (!pTipo)
        ECF(ACBrECF1).LeituraMemoriaFiscal(faixa, pTipoLeitura);
    else if (!pAto)
        ECF(ACBrECF1).LeituraMemoriaFiscalSerial(faixa, pTipoLeitura, NativePath(pNomeArq));
    else
        ECF(ACBrECF1).ArquivoMF(faixa, NativePath(pNomeArq));
}

// Reports every failure as false and shows no box, so the message is left to the caller. The range
// is built inside the try, which makes an invalid counter text a false result too, unlike in
// MemoriaFiscal.
bool TFuncoesPAF::EspelhoMFD(const QString &pArquivo, const QString &pInicio, const QString &pFim,
                             TDateTime pDatai, TDateTime pDataf, bool pinterval) {
    try {
        // With MFDDLL on, the pack's own file command; otherwise the printer maker's library.
        ECF(ACBrECF1).EspelhoMFD(Faixa(pinterval, pDatai, pDataf, pInicio, pFim), NativePath(pArquivo), !gMFDDLL);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TFuncoesPAF::ArquivoMFD(const QString &pArquivo, const QString &pInicio, const QString &pFim,
                             TDateTime pDatai, TDateTime pDataf, bool pinterval) {
    try {
        // The last argument is the negated MFDDLL setting, as in EspelhoMFD; the two calls must
        // agree on it to go through the same route.
        ECF(ACBrECF1).ArquivoMFD(Faixa(pinterval, pDatai, pDataf, pInicio, pFim), NativePath(pArquivo), !gMFDDLL);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// ---- Non-fiscal documents and management reports -------------------------------------------------------------

void TFuncoesPAF::CancelarCupomNaoFiscal() {
    Passo([this] { ECF(ACBrECF1).CancelaNaoFiscal(); }, QStringLiteral("Erro ao comunicar com a impressora!!1"), mtCustom);
}

bool TFuncoesPAF::AbreRelatorioGerencial() {
    // The result tells the caller whether lines may follow. After a failure the box has already
    // been shown and no document is recorded.
    if (!Passo([this] { ECF(ACBrECF1).AbreRelatorioGerencial(); }, QStringLiteral("Erro ao comunicar com a impressora!!!"),
               mtError))
        return false;
    // Stands outside Passo, so an error while recording reaches the caller as an exception, with
    // the report already open on the printer.
    GravaDadosDocECF(QStringLiteral("RG"));
    return true;
}

void TFuncoesPAF::ImprimeRelatorioGerencial(const QString &pTexto) {
    // Ends the text with CR LF, so callers pass lines without one. A failed line shows its box and
    // returns normally, which lets ImprimeGerencial go on to close the report.
    Passo([this, &pTexto] { ECF(ACBrECF1).LinhaRelatorioGerencial(pTexto + QStringLiteral("\r\n")); },
          QStringLiteral("Erro ao comunicar com a impressora!!!"), mtError);
}

namespace {

// A report of fixed lines; a report the printer would not open prints nothing more (one error box, not one
// per line).
void ImprimeGerencial(TFuncoesPAF &paf, const QStringList &linhas) {
    if (!paf.AbreRelatorioGerencial()) return;
    for (const QString &linha : linhas)
        paf.ImprimeRelatorioGerencial(linha);
    paf.FechaRelatorioGerencial();
}

} // namespace

void TFuncoesPAF::ImprimirFechamentoCaixa(const QString &Operador, const QString &Caixa, double Valor_) {
    // The clock is read once, so the date and the time printed below belong to the same moment
    // even around midnight.
    const TDateTime agora = Now();
    // The parameter is called Valor_ because the name Valor would hide the formatting function
    // used in the last line.
    ImprimeGerencial(*this, {QStringLiteral("Relatorio de fechamento de caixa"),
                             QStringLiteral("Data Fechamento: ") + Data(agora),
                             QStringLiteral("Hora Fechamento: ") + FormatDateTime(QStringLiteral("hh:nn:ss"), agora),
                             QStringLiteral("Operador Atual: ") + Operador,
                             QStringLiteral("Caixa aberto para: ") + Caixa,
                             QStringLiteral("Valor informado na sangria: ") + Valor(Valor_)});
}

void TFuncoesPAF::EmiteGerencialSangria(const QString &pCaixa, const QString &pOperador, TDateTime pData,
                                        double pValor) {
    // Titles are padded with spaces to the 44 columns of the report, here 14 + 16 + 14, which
    // centres them. A changed title needs its padding recounted.
    ImprimeGerencial(*this, {QStringLiteral("              SANGRIA DE CAIXA              "), cBranco,
                             QStringLiteral("CAIXA: ") + pCaixa, QStringLiteral("OPERADOR: ") + pOperador,
                             QStringLiteral("DATA: ") + Data(pData), QStringLiteral("VALOR: ") + Valor(pValor),
                             cBranco});
}

void TFuncoesPAF::EmiteGerencialVendaPrazo(TDateTime pData, double pValor, const QString &pCliente) {
    // The customer name is cut to 33 characters: with the 9 of "CLIENTE: " the line takes at most
    // 42 of the 44 columns and does not wrap.
    ImprimeGerencial(*this, {QStringLiteral("              VENDA A PRAZO                 "),
                             QStringLiteral("DATA: ") + Data(pData),
                             QStringLiteral("VALOR DO COMPRA: ") + Valor(pValor),
                             QStringLiteral("CLIENTE: ") + pCliente.left(33), cBranco, cBranco, cBranco,
                             QStringLiteral("   --------------------------------------   "),
                             QStringLiteral("           ASSINATURA DO CLIENTE            "), cBranco,
                             QStringLiteral("     RECONHEÇO E PAGAREI A DIVIDA ACIMA     "), cBranco});
}

void TFuncoesPAF::EmiteGerencialTicket(TDateTime pData, double pValor, double pVale, const QString &pCliente,
                                       const QString &pCOO) {
    // Prints two amounts, the purchase and the voucher, and ends with the coupon number that the
    // voucher refers to. That number is printed as received, without the zero padding of the
    // promotional coupon.
    ImprimeGerencial(*this, {QStringLiteral("               VALE CREDITO                 "),
                             QStringLiteral("DATA: ") + Data(pData),
                             QStringLiteral("VALOR DO COMPRA: ") + Valor(pValor),
                             QStringLiteral("VALOR DO VALE: ") + Valor(pVale),
                             QStringLiteral("CLIENTE: ") + pCliente.left(33), cBranco, cBranco,
                             QStringLiteral("   --------------------------------------   "),
                             QStringLiteral("           ASSINATURA DO OPERADOR           "), cBranco,
                             QStringLiteral("   ESTE CUPOM VALE COMO CREDITO REFERENTE   "),
                             QStringLiteral("   A TROCO DE TICKET  DE COMPRA USADO  NO   "),
                             QStringLiteral("   NUMERO: ") + pCOO, cBranco});
}

void TFuncoesPAF::EmiteGerencialPromocional(double pValor, const QString &pCOO) {
    // StrZero pads the coupon number to six digits, so "123" prints as "000123".
    const QStringList linhas = {QStringLiteral("            CUPOM PROMOCIONAL               "),
                                cBranco,
                                QStringLiteral("VALOR DO COPOM: ") + Valor(pValor),
                                QStringLiteral("CUPOM FISCAL No: ") + StrZero(pCOO, 6),
                                cBranco,
                                QStringLiteral("  PREENCHA OS DADOS ABAIXO E DEPOSITO ESTE  "),
                                QStringLiteral("  CUPOM NA URNA PARA CONCORRER A PREMIOS!   "),
                                cBranco,
                                QStringLiteral("NOME:______________________________________ "),
                                cBranco,
                                QStringLiteral("ENDERECO:__________________________________ "),
                                cBranco,
                                QStringLiteral("___________________________________________ "),
                                cBranco,
                                QStringLiteral("TELEFONE:__________________________________ "),
                                cBranco};
    // One report line holding every line, each ended by CR LF.
    ImprimeGerencial(*this, {linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")});
}

namespace {

// A table report straight on the printer (no control row): title, an empty line, one line per row.
void RelatorioMesas(TFuncoesPAF &paf, const QStringList &sql, const QString &titulo,
                    const std::function<QString(TSQLQuery &)> &linha) {
    // Query and printer errors are not caught in this function; they go to whoever asked for the
    // report.
    TSQLQuery q;
    // Restaurant tables live in the tables database.
    q.SQLConnection = gConexaoRetaguarda;
    for (const QString &l : sql)
        q.SQL().Add(l);
    q.Open();
    // Checked before the report is opened, so a query without rows prints nothing at all, not even
    // the title.
    if (q.IsEmpty()) return;
    ECF(paf.ACBrECF1).AbreRelatorioGerencial();
    // Counted after the opening command has succeeded, so a report that the printer refused does
    // not move the counter.
    paf.IncrementaContadorCER();
    ECF(paf.ACBrECF1).LinhaRelatorioGerencial(titulo);
    ECF(paf.ACBrECF1).LinhaRelatorioGerencial(QString());
    // The callback receives the query placed on the current row and only reads its fields; moving
    // through the rows belongs to this loop.
    for (q.First(); !q.Eof(); q.Next())
        ECF(paf.ACBrECF1).LinhaRelatorioGerencial(linha(q));
    ECF(paf.ACBrECF1).FechaRelatorio();
}

} // namespace

void TFuncoesPAF::MesasAbertas() {
    RelatorioMesas(*this,
                   {QStringLiteral("select m.numero_mesa,m.data,m.hora"), QStringLiteral("from mesas_abertas m"),
                    QStringLiteral("where m.status = 0")},
                   QStringLiteral("MESAS ABERTAS"), [](TSQLQuery &q) {
                       // Date and time come from two separate fields, each formatted on its own.
                       // Table 12 gives "Mesa No.: 12 - Aberta em " followed by the date, " as "
                       // and the time.
                       return QStringLiteral("Mesa No.: ") + Trim(q.FieldByName(QStringLiteral("NUMERO_MESA"))->AsString()) +
                              QStringLiteral(" - ") + QStringLiteral("Aberta em ") +
                              Data(q.FieldByName(QStringLiteral("DATA"))->AsDateTime()) + QStringLiteral(" ") +
                              QStringLiteral("as ") +
                              FormatDateTime(QStringLiteral("hh:nn:ss"), q.FieldByName(QStringLiteral("HORA"))->AsDateTime());
                   });
}

void TFuncoesPAF::MesasTransferidas() {
    // Gives one line per item, not per table: the join repeats the destination table for each of
    // its items. Items with a null or zero id_mesa_origem are left out, and so are tables whose
    // status is not 0.
    RelatorioMesas(*this,
                   {QStringLiteral("select i.numero_mesa_orig,m.numero_mesa,"),
                    QStringLiteral("i.id_produto,i.descricao,i.preco_total"),
                    QStringLiteral("from mesas_abertas m, mesas_itens i"), QStringLiteral("where i.id_mesa = m.id"),
                    QStringLiteral("and m.status = 0"), QStringLiteral("and i.id_mesa_origem > 0")},
                   QStringLiteral("TRANSFERENCIAS ENTRE MESAS"), [](TSQLQuery &q) {
                       return QStringLiteral("Orig.: ") + Trim(q.FieldByName(QStringLiteral("NUMERO_MESA_ORIG"))->AsString()) +
                              QStringLiteral(" ") + QStringLiteral("Dest.: ") +
                              Trim(q.FieldByName(QStringLiteral("NUMERO_MESA"))->AsString()) + QStringLiteral(" ") +
                              QStringLiteral("Prod.: ") + q.FieldByName(QStringLiteral("DESCRICAO"))->AsString().left(22) +
                              QStringLiteral(" ") + QStringLiteral("Valor: ") +
                              Valor(q.FieldByName(QStringLiteral("PRECO_TOTAL"))->AsFloat());
                   });
}

// ---- Day totals ----------------------------------------------------------------------------------------------

void TFuncoesPAF::GuardaDadosJornada(TClientDataSet *fCds) {
    // The dataset and both totals are cleared before the printer is asked, so a failure further
    // down leaves them empty or partly filled, never holding an earlier day's rows.
    fCds->EmptyDataSet();
    gCancelados = 0;
    gDescontos = 0;
    FiscalPrinter &ecf = ECF(ACBrECF1);
    ecf.LerTotaisAliquota();
    auto linha = [fCds](const QString &aliquota, double total) {
        fCds->Append();
        fCds->FieldByName(QStringLiteral("ALIQUOTA_TRIB"))->SetAsString(aliquota);
        fCds->FieldByName(QStringLiteral("TOTALIZADOR"))->SetAsFloat(total);
        fCds->Post();
    };
    // The key is the rate in hundredths as four digits: 18 is formatted with two decimals, loses
    // its separator and becomes "1800", while 7 gives "700" and then "0700". Dropping the
    // separator makes the key independent of the regional settings.
    for (const TAliquotaECF &a : ecf.Aliquotas())
        linha(StrZero(SomenteNumeros(FormatFloat(QStringLiteral("0.00"), a.Aliquota)), 4), a.Total);
    // These rows follow the rates under letter keys, which cannot collide with the four-digit
    // ones. They are added even when the total is zero.
    linha(QStringLiteral("CANC"), ecf.TotalCancelamentos());
    linha(QStringLiteral("DESC"), ecf.TotalDescontos());
    linha(QStringLiteral("F"), ecf.TotalSubstituicaoTributaria());
    linha(QStringLiteral("N"), ecf.TotalNaoTributado());
    linha(QStringLiteral("I"), ecf.TotalIsencao());
}

// ---- Authenticated-files list --------------------------------------------------------------------------------

QString TFuncoesPAF::GeraMD5PAFECF() {
    TClientDataSet *tec = sCdsDadosTecnico;
    if (!tec->Active()) tec->Open();
    ArqTextoMD5 = ProgramFolder() + QStringLiteral("ArqMD5.txt");
    // Removed before the folder is listed, so an earlier list cannot become an entry of the new
    // one.
    if (FileExists(ArqTextoMD5)) DeleteFile(ArqTextoMD5);

    auto campo = [tec](const char *nome, int tamanho) {
        return CompletaEspacos(Tecnico(tec, nome), 1, tamanho);
    };
    QStringList linhas;
    linhas << QStringLiteral("N1") + StrZero(Tecnico(tec, "CNPJ"), 14) + campo("INSCEST", 14) +
                  campo("INSCMUN", 14) + campo("EMPRESA", 50);
    linhas << QStringLiteral("N2") + campo("NR_LAUDO_TECNICO", 10) + campo("PAFECF", 50) + campo("VERSAO", 10);
    const QStringList arquivos = ArquivosAutenticados(ProgramFolder());
    // The name is cut from the left, which keeps the extension of a name longer than 50
    // characters. The digest is taken from the file under its full name, not the shortened one.
    for (const QString &nome : arquivos)
        linhas << QStringLiteral("N3") + CompletaEspacos(nome.right(50), 1, 50) +
                      MD5TextoHex(MD5Arquivo(ProgramFolder() + nome));
    // The closing record repeats the identification of N1 and gives the number of N3 records in
    // six digits: 12 files give "000012".
    linhas << QStringLiteral("N9") + StrZero(Tecnico(tec, "CNPJ"), 14) + campo("INSCEST", 14) +
                  StrZero(QString::number(arquivos.size()), 6);

    // The bytes are kept in memory because the same buffer is written and then signed.
    // Windows-1252 takes one byte per character, so the column widths also hold as byte counts.
    QByteArray conteudo;
    for (const QString &l : linhas)
        conteudo += ToAnsi(l) + "\r\n";
    QFile arquivo(ArqTextoMD5);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + ArqTextoMD5);
    arquivo.close();
    Sleep(1000);

    // The authenticated-data signature: "EAD" and the hexadecimal RSA signature of the file's bytes under the
    // [RSA] private key, as its last line.
    const QByteArray assinatura = AssinaRSA(conteudo, gChavePriv);
    // At this point the records are already on disk: without a usable key the file remains, but
    // with no EAD line, and the exception tells the caller so.
    if (assinatura.isEmpty())
        throw Exception(QStringLiteral("Chave privada [RSA] ausente ou inválida: ") + ArqTextoMD5 +
                        QStringLiteral(" não foi assinado."));
    // Append mode keeps the records written above. The signature covers only those records, not
    // the EAD line itself.
    if (!arquivo.open(QIODevice::Append) || arquivo.write("EAD" + assinatura.toHex() + "\r\n") < 0)
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo ") + ArqTextoMD5);
    arquivo.close();
    // The returned digest is taken from the finished file, so it includes the EAD line; any later
    // change to the file makes it differ.
    return MD5TextoHex(MD5Arquivo(ArqTextoMD5));
}
