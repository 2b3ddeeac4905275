// The fiscal registers of a PAF-ECF till: the stored-digest check every tax file applies before it prints a
// row, the capture of a Z reduction into REGISTRO60M/REGISTRO60A, the day closing of the reduction row, the
// issued-DAV file or report, the issue of pending pre-sales and fuel deliveries on the fiscal printer, and
// the PAF parameters report.
#include "ArquivoTexto.h"
#include "DBClient.h"
#include "Dialogs.h"
#include "FiscalPrinter.h"
#include "IniFiles.h"
#include "MD5.h"
#include "Paths.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uDmVarnelFiscalConsulta.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QFile>

namespace {

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// A null pointer, a closed dataset and an empty one count alike as having no record, so a caller
// may read fields right after a true answer. The order of the tests matters: IsEmpty is asked of
// an open dataset only.
bool TemRegistro(const TClientDataSet *cds) {
    return cds && cds->Active() && !cds->IsEmpty();
}

// The fiscal printer handed to the terminal object.
FiscalPrinter &ECF(const TFuncoesPAF *paf) {
    // Throws instead of returning null because callers use the reference without a test of their
    // own. In GravaDadosUltimaReducaoZ the throw becomes a false result; Imprime_ParametrosPAFECF
    // has no catch and lets it out.
    if (!paf || !paf->ACBrECF1) throw EACBrECFErro();
    return *paf->ACBrECF1;
}

// A save that did not go through (the save routine showed why) ends the step as an error.
void Grava(TClientDataSet *cds) {
    if (!GravaTransacao(cds)) throw Exception(QStringLiteral("Falha ao gravar ") + cds->Name());
}

// Returns the first column of the first row. There are two ways to have no value: no row gives an
// invalid QVariant, while an aggregate such as max over an empty table gives one row holding null,
// so callers test both isValid and isNull.
QVariant Escalar(const QStringList &sql, const std::vector<std::pair<const char *, QVariant>> &parametros) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    for (const QString &l : sql)
        q.SQL().Add(l);
    for (const auto &[nome, valor] : parametros) {
        TParam *p = q.ParamByName(QLatin1String(nome));
        // An int is bound as an integer; a value of another type goes through its text form, so a
        // date or a double passed here would reach the database as a string.
        if (valor.typeId() == QMetaType::Int)
            p->SetAsInteger(valor.toInt());
        else
            p->SetAsString(valor.toString());
    }
    q.Open();
    if (q.IsEmpty()) return {};
    return q.Fields(0)->Value();
}

} // namespace

// Reads rows through a query, provider and client dataset of its own, so the model's rows and
// cursor stay as they are. The model lends its declared fields, because the digest has to be
// computed over the same fields that stamped the row. The SQL must name its parameter pID.
TRegistroCarimbado::TRegistroCarimbado(const char *sql, TClientDataSet *modelo, int id) {
    Q.SQLConnection = gConexaoPrincipal;
    Q.SQL().SetText(QString::fromLatin1(sql));
    Dsp.DataSet = &Q;
    Cds.Provider = &Dsp;
    Cds.SetFieldDefs(modelo->DeclaredFields());
    // FetchParams brings the query's parameters over to the client dataset, so it has to follow
    // the SQL and the provider link and precede ParamByName; without it pID would not be found.
    Cds.FetchParams();
    Cds.ParamByName(QStringLiteral("pID"))->SetAsInteger(id);
    Cds.Open();
}

// ---- Stored-digest check ----------------------------------------------------------------------------------

bool TDmVarnel::VerificaMD5Registro(int pTipo, int pID, int pID1) {
    struct TFonte {
        const char *Sql;
        TClientDataSet *Modelo; // the dataset whose declared fields stamped the rows
        bool PorItem;           // the row compared is the one whose ID is pID1
    };
    TFonte fonte{};
    // The stored digest is compared with one computed now from the row as the database holds it.
    // False covers a mismatch and a missing row alike. pID1 counts only for the kinds read by
    // parent: (6, 40, 123) loads the 60A rows of reduction 40 and checks the row whose ID is 123.
    switch (pTipo) {
    case 0:
        fonte = {"select * from zelimo\nwhere zelimo.id = :pID", CdsZelimos, false};
        break;
    case 1:
        fonte = {"select * from zelimo_itens\nwhere zelimo_itens.idzelimo = :pID", CdsZelimoItens, true};
        break;
    case 2:
    case 3:
        fonte = {"select * from produtos\nwhere produtos.id = :pID", CdsProdutos, false};
        break;
    case 4:
        // This kind reloads CdsDadosTecnicos itself rather than a private copy. CriaRegistroR01
        // depends on that side effect: it runs this check first and then reads its fields from the
        // same dataset.
        Dados_DadosTecnicos();
        if (!TemRegistro(CdsDadosTecnicos)) return false;
        return Trim(F(CdsDadosTecnicos, "MD5REGISTRO")->AsString()) == MD5Registro(*CdsDadosTecnicos);
    case 5:
        fonte = {"select * from registro60m\nwhere registro60m.id = :pID", Cds60M, false};
        break;
    case 6:
        fonte = {"select * from registro60a\nwhere registro60a.id_reg60m = :pID", Cds60A, true};
        break;
    case 7:
        fonte = {"select * from controledocecf\nwhere controledocecf.id = :pID", CdsControleDoc, false};
        break;
    case 8:
        fonte = {"select * from zelimo_formapag\nwhere zelimo_formapag.idzelimo = :pID", CdsZelimoFP, true};
        break;
    default:
        return true;
    }
    TRegistroCarimbado registro(fonte.Sql, fonte.Modelo, pID);
    TClientDataSet &cds = registro.Cds;
    if (cds.IsEmpty()) return false;
    // The query brought the parent's whole set of child rows, so the cursor has to stand on pID1
    // before the digest is computed. An ID that is not among that parent's rows fails the check.
    if (fonte.PorItem && !cds.Locate(QStringLiteral("ID"), pID1)) return false;
    return Trim(F(&cds, "MD5REGISTRO")->AsString()) == MD5Registro(cds);
}

// ---- Z-reduction capture ----------------------------------------------------------------------------------

QString TDmVarnel::RetornaCOOInicialRegistro() {
    // With no reductions stored, max yields null, which counts as 0, so the first receipt is 1. A
    // highest final receipt of 1500 gives 1501, whichever printer it came from.
    const QVariant v = Escalar({QStringLiteral("select max(m.coo_final) from registro60m m")}, {});
    return QString::number((v.isValid() && !v.isNull() ? v.toInt() : 0) + 1);
}

// The same rule kept to one serial, since each printer numbers its own receipts. With printers at
// 1500 and 320, the second one starts at 321 here, where the form without a serial would answer
// 1501.
QString TDmVarnel::RetornaCOOInicialRegistro(const QString &pNumSerie) {
    const QVariant v = Escalar({QStringLiteral("select max(m.coo_final) from registro60m m"),
                                QStringLiteral("where m.seriaecf = :pNumSerie")},
                               {{"pNumSerie", pNumSerie}});
    return QString::number((v.isValid() && !v.isNull() ? v.toInt() : 0) + 1);
}

// A reduction is identified by its counter and the printer's serial together, because two printers
// can both have a reduction 123. The answer is whether such a row exists; its values are not read.
bool TDmVarnel::VerificaJornadaGravada(int crz, const QString &NumSerieECF) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select r.data_emissao,r.venda_bruta"));
    q.SQL().Add(QStringLiteral("from registro60m r"));
    q.SQL().Add(QStringLiteral("where r.contador_reducao = :pCRZ"));
    q.SQL().Add(QStringLiteral("and r.seriaecf = :pNumSerie"));
    q.ParamByName(QStringLiteral("pCRZ"))->SetAsInteger(crz);
    q.ParamByName(QStringLiteral("pNumSerie"))->SetAsString(NumSerieECF);
    q.Open();
    return !q.IsEmpty();
}

// Takes the reduction's figures from the printer as INI text, stores one REGISTRO60M row and then
// a REGISTRO60A row per totaliser. With Pendente the last issued reduction is read; without it,
// the one about to be issued. An exception on the way ends in false, and rows saved before it are
// not undone here.
bool TDmVarnel::GravaDadosUltimaReducaoZ(bool Pendente) {
    bool resultado = true;
    try {
        FiscalPrinter &ecf = ECF(PAFECF.get());
        const QString texto = Pendente ? ecf.DadosUltimaReducaoZ() : ecf.DadosReducaoZ();
        // The capture's text is kept beside the program until the next one, and read back from there.
        const QString arquivo = ProgramFolder() + QStringLiteral("DadosUltimaReducaoZ.ini");
        if (FileExists(arquivo)) DeleteFile(arquivo);
        {
            // The inner block closes the file, and so flushes it, before TIniFile opens the same
            // path. A longer-lived f could leave the reader with a partial text.
            QFile f(arquivo);
            if (!f.open(QIODevice::WriteOnly) || f.write(ToAnsi(texto)) < 0)
                throw EInOutError(QStringLiteral("Não foi possível gravar ") + arquivo);
        }
        const TIniFile ini(arquivo);
        const QString ECFs = QStringLiteral("ECF"), TOT = QStringLiteral("Totalizadores"),
                      OUT = QStringLiteral("OutrasICMS");
        const TDateTime movimento = ini.ReadDateTime(ECFs, QStringLiteral("DataMovimento"), 0);
        const TDateTime emitido = ini.ReadDateTime(ECFs, QStringLiteral("DataHoraEmissao"), 0);
        // The single emission timestamp is split by formatting and parsing it again: 31/03/2024
        // 22:15:40 becomes a pure date and a pure time for two separate columns.
        const TDateTime dataEmissao = StrToDate(FormatDateTime(QStringLiteral("dd/mm/yyyy"), emitido));
        const TDateTime horaEmissao = StrToTime(FormatDateTime(QStringLiteral("hh:nn:ss"), emitido));

        QString ultimo, reducao;
        // A pending reduction already has its number in the text. One not yet issued takes the
        // printer's present counter plus one, so 000122 gives 000123, and the current receipt
        // number as its last receipt.
        if (Pendente) {
            ultimo = ini.ReadString(ECFs, QStringLiteral("NumCOO"), {});
            reducao = ini.ReadString(ECFs, QStringLiteral("NumCRZ"), {});
        } else {
            ultimo = ecf.NumCupom();
            reducao = StrZero(QString::number(StrToInt(ecf.NumCRZ()) + 1), 6);
        }
        const QString reinicio = ini.ReadString(ECFs, QStringLiteral("NumCRO"), {});
        const double vendaBruta = ini.ReadFloat(TOT, QStringLiteral("VendaBruta"), 0);
        const double grandeTotal = ini.ReadFloat(TOT, QStringLiteral("GrandeTotal"), 0);
        const double substituicao = ini.ReadFloat(OUT, QStringLiteral("TotalSubstituicaoTributaria"), 0);
        const double naoTributado = ini.ReadFloat(OUT, QStringLiteral("TotalNaoTributado"), 0);
        const double isencao = ini.ReadFloat(OUT, QStringLiteral("TotalIsencao"), 0);
        // Goods, ISSQN and OPNF discounts are stored as one figure: 10.00 + 2.50 + 0 gives 12.50.
        // A key absent from the text adds 0. Cancellations are summed the same way.
        const double descontos = ini.ReadFloat(TOT, QStringLiteral("TotalDescontos"), 0) +
                                 ini.ReadFloat(TOT, QStringLiteral("TotalDescontosISSQN"), 0) +
                                 ini.ReadFloat(TOT, QStringLiteral("TotalDescontosOPNF"), 0);
        const double cancelamentos = ini.ReadFloat(TOT, QStringLiteral("TotalCancelamentos"), 0) +
                                     ini.ReadFloat(TOT, QStringLiteral("TotalCancelamentosISSQN"), 0) +
                                     ini.ReadFloat(TOT, QStringLiteral("TotalCancelamentosOPNF"), 0);
        const QString serie = ecf.NumSerie();
        // The reduction counter has no default: text that is not a number throws and ends the
        // capture, because the counter is half of the row's key. The restart counter falls back to
        // 0 instead.
        const int crz = StrToInt(Trim(reducao));
        const int cro = StrToIntDef(Trim(reinicio), 0);

        // The row is looked up by serial and counter first, so capturing the same reduction again
        // updates its row instead of adding a second one. A new row is saved with its counters and
        // first receipt, then filled in by the shared edit below.
        if (!Dados_60M(serie, crz)) {
            try {
                PAFECF->CapturaContadoresECF();
                Cds60M->Append();
                // The first receipt follows the last one of this printer's earlier reductions.
                F(Cds60M, "COO_INICIAL")->SetAsInteger(StrToInt(RetornaCOOInicialRegistro(serie)));
                F(Cds60M, "CONTADOR_REINICIO")->SetAsInteger(cro);
                F(Cds60M, "CONTADOR_REDUCAO")->SetAsInteger(crz);
                Grava(Cds60M);
            } catch (const std::exception &) {
                if (Cds60M->IsEditing()) Cds60M->Cancel();
                MessageDlg(QStringLiteral("Erro ao inserir registrto 60. Verifique!!!"), mtError, mbOK);
                resultado = false;
            }
        }
        // A re-captured reduction keeps the first receipt it was recorded with.
        Cds60M->Edit();
        F(Cds60M, "DATA_EMISSAO")->SetAsDateTime(dataEmissao);
        F(Cds60M, "HORA_EMISSAO")->SetAsDateTime(horaEmissao);
        F(Cds60M, "DATA_MOVIMENTO")->SetAsDateTime(movimento);
        F(Cds60M, "COO_FINAL")->SetAsInteger(StrToIntDef(Trim(ultimo), 0));
        F(Cds60M, "CONTADOR_REINICIO")->SetAsInteger(cro);
        F(Cds60M, "CONTADOR_REDUCAO")->SetAsInteger(crz);
        F(Cds60M, "VENDA_BRUTA")->SetAsFloat(vendaBruta);
        F(Cds60M, "GRANDE_TOTAL")->SetAsFloat(grandeTotal);
        Grava(Cds60M);

        // The parent has to be saved before this point, since the 60A rows are loaded by its ID.
        Dados_60A(F(Cds60M, "ID")->AsInteger());
        ecf.LerTotaisAliquota();
        const QList<TAliquotaECF> aliquotas = ecf.Aliquotas();
        // Appends and saves one totaliser row. Grava throws on a failed save, so the rest of the
        // totalisers are skipped and the outer catch returns false.
        auto linha = [this](const QString &aliquota, double total) {
            Cds60A->Append();
            F(Cds60A, "ALIQUOTA_TRIB")->SetAsString(aliquota);
            F(Cds60A, "TOTALIZADOR")->SetAsFloat(total);
            Grava(Cds60A);
        };
        // The INI key is rebuilt from the rate's position and value: the first rate at 18% gives
        // 01T1800, and mid(3, 4) takes 1800 from it as the stored rate. A key absent from the text
        // reads as 0 and its row is stored all the same; ProcessaRegistro60m later leaves out zero
        // totals.
        for (int k = 0; k < aliquotas.size(); ++k) {
            const QString chave =
                StrZero(QString::number(k + 1), 2) + QLatin1Char('T') +
                StrZero(SomenteNumeros(FormatFloat(QStringLiteral("0.00"), aliquotas[k].Aliquota)), 4);
            linha(chave.mid(3, 4), ini.ReadFloat(QStringLiteral("Aliquotas"), chave, 0));
        }
        // These codes are matched by text in TotalizadorR03, which turns them into the totaliser
        // codes of the R03 rows. A new spelling here would be treated there as a tax rate.
        linha(QStringLiteral("CANC"), cancelamentos);
        linha(QStringLiteral("DESC"), descontos);
        linha(QStringLiteral("F"), substituicao);
        linha(QStringLiteral("N"), naoTributado);
        linha(QStringLiteral("I"), isencao);
    } catch (const std::exception &) {
        // A dataset left in edit or append state would carry the half-filled row into the next
        // operation, so both are cancelled before the failure is reported.
        if (Cds60M->IsEditing()) Cds60M->Cancel();
        if (Cds60A->Active() && Cds60A->IsEditing()) Cds60A->Cancel();
        return false;
    }
    return resultado;
}

bool TDmVarnel::GravaFechamentoReg60M() {
    // Today's row of this till and this printer (a database may serve several tills).
    if (!Dados_60M(DataAtual(), DataAtual(), PAFECF->gCaixa)) return false;
    if (!Cds60M->Locate(QStringLiteral("SERIAECF"), Trim(PAFECF->gSerial))) return false;
    // Both totals are asked of the printer before the row goes into edit state, so an exception
    // while reading them does not leave Cds60M half edited.
    const double grandeTotal = PAFECF->RetornaGTECF();
    const double vendaBruta = PAFECF->RetornaVBECF();
    PAFECF->CapturaContadoresECF();
    Cds60M->Edit();
    F(Cds60M, "DATA_EMISSAO")->SetAsDateTime(DataAtual());
    F(Cds60M, "HORA_EMISSAO")->SetAsDateTime(HoraAtual());
    F(Cds60M, "CONTADOR_REINICIO")->SetAsInteger(PAFECF->gCRO);
    F(Cds60M, "CONTADOR_REDUCAO")->SetAsInteger(PAFECF->gCRZ);
    F(Cds60M, "COO_FINAL")->SetAsInteger(PAFECF->gCOO);
    F(Cds60M, "VENDA_BRUTA")->SetAsFloat(vendaBruta);
    F(Cds60M, "GRANDE_TOTAL")->SetAsFloat(grandeTotal);
    return GravaTransacao(Cds60M);
}

bool TDmVarnel::GravaFechamentoReg60A() {
    bool todos = true;
    // CriaRegistro60A stands to the left of && so that it runs for each row even after one has
    // failed. With the operands swapped, the first failure would stop the remaining rows from
    // being stored.
    for (CdsReg60A->First(); !CdsReg60A->Eof(); CdsReg60A->Next())
        todos = CriaRegistro60A(F(CdsReg60A, "ALIQUOTA_TRIB")->AsString(),
                                F(CdsReg60A, "TOTALIZADOR")->AsFloat()) &&
                todos;
    return todos;
}

bool TDmVarnel::CriaRegistro60A(const QString &pAliq, double pTotal) {
    try {
        // The 60A rows are loaded only when the dataset is closed. If it is already open, it must
        // hold the rows of the current Cds60M record, since the new row is appended to whatever is
        // loaded.
        if (!Cds60A->Active()) Dados_60A(F(Cds60M, "ID")->AsInteger());
        Cds60A->Append();
        F(Cds60A, "ALIQUOTA_TRIB")->SetAsString(pAliq);
        F(Cds60A, "TOTALIZADOR")->SetAsFloat(pTotal);
        Grava(Cds60A);
        return true;
    } catch (const std::exception &) {
        if (Cds60A->Active() && Cds60A->IsEditing()) Cds60A->Cancel();
        return false;
    }
}

double TDmVarnel::RetornaTotalAliquota(int pPosicao) {
    // The totals stand side by side in blocks of 14 digits with two implied decimals, counted from
    // 1. Position 3 starts at offset 28, and a block of 00000000012345 is 123.45.
    return StrToFloat(PAFECF->gTotalizadores.mid((pPosicao - 1) * 14, 14)) / 100;
}

// Copies the till's stored printer data into the terminal object, where the file writers take
// model, make, type and memory letter from. It has to run before they do; with no PDV row for the
// till it returns false and leaves the earlier values in place.
bool TDmVarnel::RetornaDadosImpressora(const QString &pCaixa) {
    if (!Dados_PDV(pCaixa)) return false;
    TClientDataSet *p = CdsPDV;
    TFuncoesPAF &paf = *PAFECF;
    paf.pLetraMFAds = F(p, "LETRA_ADD")->AsString();
    paf.pMarcaECF = F(p, "MARCA_ECF")->AsString();
    paf.pModeloECF = F(p, "MODELO_ECF")->AsString();
    paf.pTipoECF = F(p, "TIPO_ECF")->AsString();
    paf.pSerial = F(p, "SERIAL_ECF")->AsString();
    paf.pVersao = F(p, "VERSAO_ECF")->AsString();
    // The date and time of the printer's basic software; blanks for both when the date is not known.
    if (F(p, "DATA_SB")->AsDateTime() > 0) {
        paf.pDataSP = FormatDateTime(QStringLiteral("yyyymmdd"), F(p, "DATA_SB")->AsDateTime());
        paf.pHoraSP = FormatDateTime(QStringLiteral("hhnnss"), F(p, "HORA_SB")->AsDateTime());
    } else {
        paf.pDataSP = QString(8, QLatin1Char(' '));
        paf.pHoraSP = QString(6, QLatin1Char(' '));
    }
    return true;
}

// ---- Issued DAVs ------------------------------------------------------------------------------------------

namespace {

// The fields of the DAV file, each at its width.
QString Numero(double valor, int tamanho, const char *formato = "0.00") {
    return CampoNumero(valor, tamanho, formato);
}
QString Texto(const QString &texto, int tamanho) {
    return CampoTexto(texto, tamanho);
}
QString AAAAMMDD(TDateTime d) {
    return FormatDateTime(QStringLiteral("yyyymmdd"), d);
}

} // namespace

void TDmVarnel::DavEmitidos(const QString &pNomeArquivo, TDateTime pDatai, TDateTime pDataf, bool pArquivo,
                            TDataSet *pDataEmpresa) {
    // Loads the classifications that the D3 loop searches by ID for each product.
    Dados_ProdClassificacao();
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select zelimo.id,zelimo.zelimo_num,zelimo.data_zelimo,"));
    q.SQL().Add(QStringLiteral("zelimo.valor_total,zelimo.coo from zelimo"));
    q.SQL().Add(QStringLiteral("where cast(zelimo.data_zelimo as date) between :pdatai and :pdataf"));
    q.SQL().Add(QStringLiteral("and zelimo.confirmada = 'S'"));
    q.SQL().Add(QStringLiteral("and zelimo.cancelado = 'N'"));
    q.SQL().Add(QStringLiteral("and zelimo.dav = 'S'"));
    q.ParamByName(QStringLiteral("pdatai"))->SetAsDate(DateOf(pDatai));
    q.ParamByName(QStringLiteral("pdataf"))->SetAsDate(DateOf(pDataf));
    q.Open();
    if (q.IsEmpty()) {
        MessageDlg(QStringLiteral("Não foram encontrados dados para o período indicado!!!"), mtWarning, mbOK);
        return;
    }
    struct TDav {
        int ID, COO;
        QString Numero;
        TDateTime Data;
        double Total;
    };
    // The DAVs are copied out and the query closed before any output, because the file needs two
    // passes over them: the D2 lines of the whole period come before the first D3 line.
    QList<TDav> davs;
    for (q.First(); !q.Eof(); q.Next())
        davs.append({F(&q, "ID")->AsInteger(), F(&q, "COO")->AsInteger(), F(&q, "ZELIMO_NUM")->AsString(),
                     F(&q, "DATA_ZELIMO")->AsDateTime(), F(&q, "VALOR_TOTAL")->AsFloat()});
    q.Close();

    if (!pArquivo) {
        // If the report cannot be opened there is nothing to close, so the method returns at once.
        // pDataEmpresa is not read on this path.
        if (!PAFECF->AbreRelatorioGerencial()) return;
        PAFECF->ImprimeRelatorioGerencial(QStringLiteral("DAV EMITIDOS"));
        for (const TDav &d : davs)
            PAFECF->ImprimeRelatorioGerencial(
                StrZero(d.Numero, 10) + QLatin1Char(' ') + QString::number(d.COO) + QLatin1Char(' ') +
                FormatDateTime(QStringLiteral("dd/mm/yy"), d.Data) + QLatin1Char(' ') +
                QStringLiteral("ORCAMENTO   ") + FormatFloat(QStringLiteral("0.00"), d.Total));
        PAFECF->FechaRelatorioGerencial();
        return;
    }

    const QString cnpj = CampoDigitos(F(pDataEmpresa, "CNPJ_CPF")->AsString(), 14);
    const QString ie = CampoInscricao(F(pDataEmpresa, "INSCRICAO_RG")->AsString(), 14);
    TArquivoTexto arquivo(pNomeArquivo);
    arquivo.Linha(QStringLiteral("D1") + cnpj + ie +
                  CampoInscricao(F(pDataEmpresa, "INSC_MUNIC")->AsString(), 14) +
                  Texto(F(pDataEmpresa, "RAZAO_SOCIAL")->AsString(), 50));
    for (const TDav &d : davs) {
        const QString modelo = VerificaMD5Registro(0, d.ID, 0) ? PAFECF->pModeloECF : QStringLiteral("?");
        arquivo.Linha(QStringLiteral("D2") + cnpj + Texto(PAFECF->gSerial, 20) + QLatin1Char('0') +
                      Texto(PAFECF->pTipoECF, 7) + Texto(PAFECF->pMarcaECF, 20) + Texto(modelo, 20) +
                      CampoDigitos(QString::number(d.COO), 6) + CampoDigitos(d.Numero, 13) +
                      AAAAMMDD(d.Data) + Texto(QStringLiteral("ZELIMO"), 30) + Numero(d.Total, 8) +
                      StrZero(QStringLiteral("0"), 6));
    }
    int itens = 0;
    for (const TDav &d : davs) {
        Dados_ZelimoItens(d.ID);
        int outros = 0, tributados = 0; // counters of the DAV's F/I/N items and of its taxed items
        for (CdsZelimoItens->First(); !CdsZelimoItens->Eof(); CdsZelimoItens->Next()) {
            const int idItem = F(CdsZelimoItens, "ID")->AsInteger();
            const int idProduto = F(CdsZelimoItens, "IDPRODUTO")->AsInteger();
            const QString descricao = VerificaMD5Registro(1, d.ID, idItem)
                                          ? F(CdsZelimoItens, "DESCRICAO")->AsString()
                                          : QStringLiteral("?");
            QString unidade, codigo;
            if (Dados_Produto(idProduto)) {
                unidade = F(CdsProdutos, "UNIDADE")->AsString();
                const int classe = F(CdsProdutos, "CLASIFICACAO_FISCAL")->AsInteger();
                int tipo = -1;
                double aliquota = 0;
                if (CdsProdutoClassificacao->Locate(QStringLiteral("ID"), classe)) {
                    tipo = F(CdsProdutoClassificacao, "TIPO_TRIBUTACAO")->AsInteger();
                    aliquota = F(CdsProdutoClassificacao, "ALIQUOTA_EFETIVA")->AsFloat();
                }
                switch (tipo) {
                case 1:
                    codigo = QStringLiteral("F") + QString::number(++outros);
                    break;
                case 0:
                    codigo = QStringLiteral("I") + QString::number(++outros);
                    break;
                case 3:
                    codigo = QStringLiteral("N") + QString::number(++outros);
                    break;
                default:
                    codigo =
                        StrZero(QString::number(++tributados), 2) + QLatin1Char('T') + Numero(aliquota, 4);
                }
            }
            arquivo.Linha(QStringLiteral("D3") + CampoDigitos(d.Numero, 13) + AAAAMMDD(d.Data) +
                          CampoDigitos(F(CdsZelimoItens, "NUM_ITEM")->AsString(), 3) +
                          Texto(StrZero(QString::number(idProduto), 6), 14) + Texto(descricao, 100) +
                          Numero(F(CdsZelimoItens, "QUANTIDADE")->AsFloat(), 7, "0.000") + Texto(unidade, 3) +
                          Numero(F(CdsZelimoItens, "VALOR")->AsFloat(), 8) +
                          Numero(F(CdsZelimoItens, "DESCONTO")->AsFloat(), 8) +
                          Numero(F(CdsZelimoItens, "ACRESCIMO")->AsFloat(), 8) +
                          Numero(F(CdsZelimoItens, "VALOR_TOTAL")->AsFloat(), 8) + Texto(codigo, 7) +
                          Texto(F(CdsZelimoItens, "CANCELADO")->AsString(), 1));
            ++itens;
        }
    }
    // The trailer repeats the number of D2 lines and of D3 lines. itens is raised once per D3 line
    // written, cancelled items included, so the two have to stay in step.
    arquivo.Linha(QStringLiteral("D9") + cnpj + ie + CampoDigitos(QString::number(davs.size()), 6) +
                  CampoDigitos(QString::number(itens), 6));
    arquivo.Conclui();
}

// ---- Pending pre-sales and fuel deliveries on the fiscal printer ------------------------------------------

namespace {

// The printer's failure of a closing step, shown to the operator.
const QString cFalhaECF = QStringLiteral("Erro ao comunicar com a impressora!");

} // namespace

// Sells the loaded zelimo's items on the opened receipt and subtotals and pays it in cash: false (with the
// reason shown) at the first step the printer refuses.
static bool VendeZelimoNoECF(TDmVarnel &dm) {
    QString mensagem;
    TClientDataSet *itens = dm.CdsZelimoItens;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // RegistraItemECF is handed just the quantity, so the product has to be loaded in the data
        // module before the call.
        dm.Dados_Produto(F(itens, "EAN13")->AsString());
        if (!dm.RegistraItemECF(mensagem, FloatToStr(F(itens, "QUANTIDADE")->AsFloat()))) {
            ShowMessage(mensagem);
            return false;
        }
        dm.PAFECF->AtualizaINI(true);
        // A cancelled item is sold first and cancelled afterwards by its number. Leaving it out
        // would shift the numbers of the items after it on the receipt away from NUM_ITEM.
        if (F(itens, "CANCELADO")->AsString() == QLatin1String("S") &&
            !dm.PAFECF->CancelarItemCupom(StrZero(F(itens, "NUM_ITEM")->AsString(), 3))) {
            ShowMessage(cFalhaECF);
            return false;
        }
    }
    const double total = F(dm.CdsZelimos, "VALOR_TOTAL")->AsFloat();
    if (!dm.PAFECF->IniciaFechamentoCupom(QStringLiteral("D"), QStringLiteral("0,00")) ||
        !dm.PAFECF->RegistraFormaPagtoCupom(dm.PAFECF->gDINHEIRO,
                                            FormatFloat(QStringLiteral("0.00"), total))) {
        ShowMessage(cFalhaECF);
        return false;
    }
    return true;
}

// The cash payment of the whole total that the issued receipt carries.
static void GravaPagamentoDinheiro(TDmVarnel &dm) {
    // Expects CdsZelimos and CdsZelimoFP to be loaded for the same zelimo, and throws if the save
    // fails. The amount is the whole total, so the change is 0.
    TClientDataSet *fp = dm.CdsZelimoFP;
    fp->Append();
    F(fp, "TIPO_DOCUMENTO")->SetAsInteger(0);
    F(fp, "DESCRICAO")->SetAsString(QStringLiteral("Dinheiro"));
    F(fp, "VALOR")->SetAsFloat(F(dm.CdsZelimos, "VALOR_TOTAL")->AsFloat());
    F(fp, "TROCO")->SetAsFloat(0);
    Grava(fp);
}

bool TDmVarnel::LocalizaCancelaPrevendaPendente(TDateTime pData) {
    Dados_DavPrevendaAbertos(2, 0);
    struct TPendente {
        int ID;
        TDateTime Data;
    };
    // The pending rows are copied first, so the loop does not depend on the cursor of CdsDavPV
    // while it loads, prints and saves zelimos.
    QList<TPendente> pendentes;
    for (CdsDavPV->First(); !CdsDavPV->Eof(); CdsDavPV->Next())
        pendentes.append({F(CdsDavPV, "ID")->AsInteger(), F(CdsDavPV, "DATA_ZELIMO")->AsDateTime()});
    for (const TPendente &p : pendentes) {
        // Whole days are compared: a pre-sale made at 18:00 on the day of pData is still handled,
        // and one from the next day is left for later.
        if (DateOf(p.Data) > DateOf(pData)) continue;
        Dados_Zelimo(p.ID, 0);
        Dados_ZelimoItens(p.ID);
        Dados_ZelimoFP(p.ID);
        // The zelimo is checked again as just loaded. One that already has a receipt number, is
        // not confirmed or is cancelled would otherwise be printed by mistake.
        if (!TemRegistro(CdsZelimos) || F(CdsZelimos, "COO")->AsInteger() != 0 ||
            F(CdsZelimos, "CONFIRMADA")->AsString() != QLatin1String("S") ||
            F(CdsZelimos, "CANCELADO")->AsString() != QLatin1String("N"))
            continue;
        QString mensagem;
        // A receipt that cannot be opened ends the whole run through Abort, whereas the later
        // failures skip to the next pre-sale.
        if (!IncluirCupomExecute(mensagem, true, false)) {
            ShowMessage(mensagem);
            Abort();
        }
        // A pre-sale the printer did not take stays pending: no payment, no cancelling.
        if (!VendeZelimoNoECF(*this)) continue;
        mensagem = PAFECF->gMD5 + QStringLiteral("\r\n") + QStringLiteral("DAV No.: ") +
                   F(CdsZelimos, "ZELIMO_NUM")->AsString() + QStringLiteral("PV No.: ") +
                   F(CdsZelimos, "NUMPV")->AsString() + QStringLiteral("\r\n");
        if (!PAFECF->TerminaFechamentoCupom(mensagem)) {
            ShowMessage(cFalhaECF);
            continue;
        }
        // Its cash payment and its cancel mark are written together once the receipt is cancelled: a
        // pre-sale whose receipt was not cancelled stays pending with no payment, and its next issue books
        // one payment only.
        if (!PAFECF->CancelaCupomECF()) continue; // its warning was shown
        PAFECF->AtualizaINI(true);
        // If either save throws, Confirma is not reached, so neither the payment nor the cancel
        // mark is confirmed alone.
        TTransacao transacao;
        GravaPagamentoDinheiro(*this);
        if (!CdsZelimos->IsEditing()) CdsZelimos->Edit();
        F(CdsZelimos, "CANCELADO")->SetAsString(QStringLiteral("S"));
        Grava(CdsZelimos);
        transacao.Confirma();
    }
    return false;
}

bool TDmVarnel::LocalizaEmiteAbastecPendente() {
    Dados_Abastecimentos();
    QList<int> pendentes;
    for (CdsAbastecimentos->First(); !CdsAbastecimentos->Eof(); CdsAbastecimentos->Next())
        pendentes.append(F(CdsAbastecimentos, "ID")->AsInteger());
    for (const int id : pendentes) {
        // The ID listed by CdsAbastecimentos serves both as the zelimo's ID here and as the
        // delivery's ID in the status update below.
        Dados_Zelimo(id, 0);
        Dados_ZelimoItens(id);
        Dados_ZelimoFP(id);
        if (!TemRegistro(CdsZelimos) || F(CdsZelimos, "COO")->AsInteger() != 0) continue;
        QString mensagem;
        if (!IncluirCupomExecute(mensagem, true, false)) {
            ShowMessage(mensagem);
            Abort();
        }
        if (!VendeZelimoNoECF(*this)) continue;
        QString tanque, bomba, bico;
        double ei = 0, ef = 0;
        DadosAbastecimento(id, tanque, bomba, bico, ei, ef);
        mensagem = PAFECF->gMD5 + QStringLiteral("\r\n");
        for (const QString &l : {QStringLiteral("Tanque: ") + tanque, QStringLiteral("Bomba: ") + bomba,
                                 QStringLiteral("Bico: ") + bico, QStringLiteral("EI: ") + FloatToStr(ei),
                                 QStringLiteral("EF: ") + FloatToStr(ef), QStringLiteral("AUTO")})
            mensagem += l + QStringLiteral("\r\n");
        // The delivery counts as issued on a receipt only once the receipt closed.
        if (!PAFECF->TerminaFechamentoCupom(mensagem)) {
            ShowMessage(cFalhaECF);
            continue;
        }
        GravaPagamentoDinheiro(*this);
        PAFECF->AtualizaINI(true);
        // The status changes last, after the receipt has closed and the payment is saved; an
        // exception in the payment save leaves it as it was.
        AtualizaStatusAbastecimento(id, 4);
    }
    return false;
}

// ---- PAF parameters report --------------------------------------------------------------------------------

void TDmVarnel::Imprime_ParametrosPAFECF() {
    FiscalPrinter &ecf = ECF(PAFECF.get());
    // When TemAAC holds, the report is asked for without an information block, and nothing is read
    // from CdsDadosTecnicos.
    if (ecf.TemAAC()) {
        ecf.PafMF_RelParametrosConfiguracao(nullptr, 1);
        return;
    }
    Dados_DadosTecnicos();
    TACBrECFInfoPaf info;
    info.Nome = F(CdsDadosTecnicos, "DENOMINACAO")->AsString();
    info.Versao = F(CdsDadosTecnicos, "VERSAO")->AsString();
    info.BancoDados = QStringLiteral("Firebird");
    // The terminal's own language and platform.
    info.Linguagem = QStringLiteral("C++");
    info.SistemaOperacional = QStringLiteral("Linux");
    info.TipoFuncionamento = QStringLiteral("tpfStandAlone");
    info.TipoDesenvolvimento = QStringLiteral("tpdComercializavel");
    info.IntegracaoPAFECF = QStringLiteral("tpiRetaguarda");
    // Names in this list are reported as true and those in the next list as false. Changing an
    // answer means moving the name across, and a name in both lists would be reported twice.
    for (const char *p :
         {"RealizaPreVenda", "RealizaDAVECF", "RealizaDAVNaoFiscal", "DAVConfAnexoII",
          "RealizaLancamentoMesa", "IndiceTecnicoProd", "BarSimilarECFComum", "UsaImpressoraNaoFiscal",
          "ImpedeVendaVlrZero", "AcumulaVolumeDiario", "ArmazenaEncerranteIniFinal",
          "EmiteContrEncerrAposREDZLEIX", "IntegradoComBombas", "CadastroPlacaBomba", "MinasLegal"})
        info.Parametros.append({QLatin1String(p), true});
    for (const char *p :
         {"RealizaDAVOS", "BarSimilarECFRestaurante", "BarSimilarBalanca", "DAVDiscrFormula",
          "CriaAbastDivergEncerrante", "TransportePassageiro", "TotalizaValoresLista", "TransfPreVenda",
          "TransfDAV", "RecompoeGT", "EmitePED", "CupomMania", "TrocoEmCartao"})
        info.Parametros.append({QLatin1String(p), false});
    ecf.PafMF_RelParametrosConfiguracao(&info, 1);
}
