// Fuel-station records: a delivery from the pumps becomes a pending zelimo of one item, the nozzle totaliser
// readings, the booking of a day's uncovered volume, the two fiscal-printer reports and the totaliser and
// pump-intervention files.
#include "ArquivoTexto.h"
#include "DBClient.h"
#include "Dialogs.h"
#include "FiscalPrinter.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uDmVarnelFiscalConsulta.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uLibraryLancamento.h"

#include <vector>

namespace {

// Books pump deliveries as pending zelimos and reports on them to the fiscal printer and to text
// files. A new delivery, a reopened one and a day's uncovered volume all end in
// GravaAbastecimento, which saves a header and one item through the module's shared datasets.
// Those datasets carry state between calls: each Dados_ lookup positions the row that the next
// statements read, so the order of the lookups matters. The reports and files run their own
// queries on the main connection and take the company from the current row of CdsEmpresa.
TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

// The fiscal printer handed to the terminal object.
FiscalPrinter &ECF(const TFuncoesPAF *paf) {
    // A till without a terminal object or printer raises here. AbastecimentosPendentes turns that
    // into false, while EmiteControleEncerranteReducaoZ lets it reach its caller.
    if (!paf || !paf->ACBrECF1) throw EACBrECFErro();
    return *paf->ACBrECF1;
}

// A save of its own, or a step of the caller's transaction when one is open.
void Grava(TClientDataSet *cds) {
    // A refused save becomes an exception, so no later step works on a row that was not stored.
    if (!GravaNoLancamento(cds)) throw Exception(QStringLiteral("Falha ao gravar ") + cds->Name());
}

// The lines are appended to the query's text, so it expects a fresh query, and the parameters are
// bound only after this call.
void Consulta(TSQLQuery &q, const QStringList &sql) {
    q.SQLConnection = gConexaoPrincipal;
    for (const QString &l : sql)
        q.SQL().Add(l);
}

// N(n): digits only, zero-padded on the left; X(n): text padded with blanks on the right; each cut to its
// width, so that every line of a file has the layout's width.
QString N(const QString &texto, int n) {
    // A registration typed as 12.345-6 in a width of 8 gives 00123456.
    return CampoDigitos(texto, n);
}
// The value is rounded to three decimals and then loses its separator: 12.5 in a width of 10
// becomes 12.500 and is written as 0000012500.
QString N3(double valor, int n) { // three decimals, written without the separator
    return CampoNumero(valor, n, "0.000");
}
QString X(const QString &texto, int n) {
    return CampoTexto(texto, n);
}
// A number kept as a text field: its last characters when longer (a zelimo number of ten digits in a field
// of six keeps its six last).
QString XNumero(const QString &texto, int n) {
    // The blanks are trimmed before the cut, otherwise trailing ones would take the place of
    // digits. In a width of 6, 1234567890 gives 567890, and a short number stays on the left with
    // blanks after it.
    return X(Trim(texto).right(n), n);
}
QString Data8(TDateTime d) {
    return FormatDateTime(QStringLiteral("yyyymmdd"), d);
}
// In this format nn stands for the minutes, as mm would be the month.
QString Hora6(TDateTime d) {
    return FormatDateTime(QStringLiteral("hhnnss"), d);
}

QString StatusAbastecimento(int status) {
    switch (status) {
    case 1:
        return QStringLiteral("PENDENTE");
    case 2:
        return QStringLiteral("AFERICAO");
    case 3:
        return QStringLiteral("EMITIDO NF");
    case 4:
        return QStringLiteral("EMITIDO CF");
    }
    // A status outside 1 to 4 has no name, so its column in the file is left blank.
    return {};
}

} // namespace

namespace {

// One delivery of a nozzle: where it came from (nozzle, pump, tank and fuel), when, and what it measured.
struct TAbastecimento {
    // These are row ids of the tables, not the numbers painted on the equipment or sent by the
    // pump controller.
    int Bico, Bomba, Tanque, Produto;
    TDateTime Data, Hora;
    // Encerrante is the nozzle's totaliser after the delivery; the reading before it is derived
    // from Litros.
    double Encerrante, Litros, ValUnit, Total;
};

// The delivery as a pending zelimo of one item; answers its id.
int GravaAbastecimento(TDmVarnel &dm, const TAbastecimento &a) {
    // The product is looked up before anything is saved, so an unknown one leaves no header
    // behind. The lookup also makes it the current product, and the item call further down names
    // none.
    if (!dm.Dados_Produto(a.Produto))
        throw Exception(QStringLiteral("Produto %1 do abastecimento não cadastrado!").arg(a.Produto));
    TClientDataSet *z = dm.CdsZelimos;
    dm.Dados_Zelimo(0, 0);
    z->Append();
    // The client id is read from the freshly appended row before this code sets any field, so it
    // is the one a new zelimo starts with. The client's data are filled in only when that client
    // is found.
    if (dm.Dados_Contato(F(z, "IDCLIENTE")->AsInteger())) dm.PreencheDadosCliente(0);
    F(z, "DATA_ZELIMO")->SetAsDateTime(a.Data);
    F(z, "DATA_ENTREGA")->SetAsDateTime(a.Data);
    F(z, "HORA_ZELIMO")->SetAsDateTime(a.Hora);
    F(z, "HORA_ENTREGA")->SetAsDateTime(a.Hora);
    F(z, "VALOR")->SetAsFloat(a.Total);
    F(z, "VALOR_TOTAL")->SetAsFloat(a.Total);
    F(z, "ABASTECIMENTO")->SetAsString(QStringLiteral("S"));
    // Status 1 together with the S above is what AbastecimentosPendentes selects, so both are
    // needed for the delivery to show as pending.
    F(z, "STATUS_ABASTEC")->SetAsInteger(1);
    // The header is saved before the item is inserted, and its id then serves to reload the items
    // and as the answer to the caller.
    Grava(z);
    const int idZelimo = F(z, "ID")->AsInteger();

    if (!dm.InsereItemCupom(a.Litros, 0, 0, 0))
        throw Exception(
            QStringLiteral("Falha ao incluir o item do abastecimento do zelimo %1").arg(idZelimo));
    TClientDataSet *itens = dm.CdsZelimoItens;
    // The items are reloaded for the new zelimo, which has just the one inserted above, so the
    // last row is the one to complete.
    dm.Dados_ZelimoItens(idZelimo);
    itens->Last();
    itens->Edit();
    // The price and total measured at the pump replace what the insertion put there, so the item
    // agrees with the header even if the product's price has changed since.
    F(itens, "VALOR")->SetAsFloat(a.ValUnit);
    F(itens, "VALOR_TOTAL")->SetAsFloat(a.Total);
    F(itens, "ID_BICO")->SetAsInteger(a.Bico);
    F(itens, "ID_BOMBA")->SetAsInteger(a.Bomba);
    F(itens, "ID_TANQUE")->SetAsInteger(a.Tanque);
    // With a totaliser of 1500 after a delivery of 40 litres, the item stores EI 1460 and EF 1500.
    // The totaliser report and the uncovered volume are computed from these two fields.
    F(itens, "EI")->SetAsFloat(a.Encerrante - a.Litros);
    F(itens, "EF")->SetAsFloat(a.Encerrante);
    Grava(itens);
    return idZelimo;
}

} // namespace

void TDmVarnel::RegistraAbastecimentos(const QString &pNumBico, const QString &pData, const QString &pHora,
                                       double pEncerrante, double pLitros, double pValUnit, double pTotal) {
    // A delivery of a nozzle the station does not have cannot say which pump, tank and fuel it was.
    if (!Dados_Bicos(pNumBico))
        throw Exception(QStringLiteral("Bico não cadastrado: ") + pNumBico + QStringLiteral(". Verifique!"));
    // The nozzle row supplies the ids of its pump and tank; the fuel is not taken from it but from
    // the tank.
    const int idBico = F(CdsBicos, "ID")->AsInteger();
    const int idBomba = F(CdsBicos, "ID_BOMBA")->AsInteger();
    const int idTanque = F(CdsBicos, "ID_TANQUE")->AsInteger();
    Dados_Bomba(idBomba);
    // The order inside the condition matters: the product id is read from the tank row that the
    // first call has just loaded, and a tank that is not found stops the test before that read.
    if (!Dados_Tanque(idTanque) || !Dados_Produto(F(CdsTanques, "ID_PRODUTO")->AsInteger()))
        throw Exception(QStringLiteral("Tanque ou produto do bico ") + pNumBico +
                        QStringLiteral(" não cadastrado!"));
    // The product id comes from the row loaded by the check above. The date and time arrive as
    // text and are converted before the delivery is saved.
    GravaAbastecimento(*this, {idBico, idBomba, idTanque, F(CdsProdutos, "ID")->AsInteger(), StrToDate(pData),
                               StrToTime(pHora), pEncerrante, pLitros, pValUnit, pTotal});
}

// Books the deliveries of an existing zelimo again, each as a new pending zelimo of its own, and
// answers how many there were. The answer is 0 when the zelimo is no fuel sale or has no valid
// item with a nozzle.
int TDmVarnel::ReabreAbastecimentos(int pIDZelimo, bool pLitrosBaixados) {
    // The delivery as it was measured: its own nozzle, fuel, moment, litres, price and totaliser.
    std::vector<TAbastecimento> entregas;
    {
        // The rows are copied to a list and the query ends with this block before anything is
        // booked, because the booking inserts into the same two tables.
        TSQLQuery q;
        Consulta(q, {QStringLiteral("select i.id_bico,i.id_bomba,i.id_tanque,i.idproduto,"),
                     QStringLiteral("p.data_zelimo,p.hora_zelimo,i.ef,i.quantidade,i.valor,i.valor_total"),
                     QStringLiteral("from zelimo p, zelimo_itens i"),
                     QStringLiteral("where p.id = i.idzelimo"), QStringLiteral("and p.id = :pID"),
                     QStringLiteral("and p.abastecimento = 'S'"), QStringLiteral("and i.cancelado = 'N'"),
                     QStringLiteral("and i.id_bico > 0"), QStringLiteral("order by i.num_item, i.id")});
        q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDZelimo);
        q.Open();
        // Date and time belong to the header, so each item of the zelimo gets the same moment;
        // litres, price and closing totaliser are its own.
        for (q.First(); !q.Eof(); q.Next())
            entregas.push_back({F(&q, "ID_BICO")->AsInteger(), F(&q, "ID_BOMBA")->AsInteger(),
                                F(&q, "ID_TANQUE")->AsInteger(), F(&q, "IDPRODUTO")->AsInteger(),
                                DateOf(F(&q, "DATA_ZELIMO")->AsDateTime()),
                                F(&q, "HORA_ZELIMO")->AsDateTime(), F(&q, "EF")->AsFloat(),
                                F(&q, "QUANTIDADE")->AsFloat(), F(&q, "VALOR")->AsFloat(),
                                F(&q, "VALOR_TOTAL")->AsFloat()});
    }
    for (const TAbastecimento &a : entregas) {
        const int id = GravaAbastecimento(*this, a);
        // The stock mark goes on the new zelimo, not on the one being reopened, and only when the
        // caller says its litres have already been taken out.
        if (pLitrosBaixados) MarcaEstoqueZelimo(id, TEstoqueZelimo::Abastecimento);
    }
    return int(entregas.size());
}

// Sets the totaliser of the nozzle found by its controller code, not by its id. A code that
// matches no row changes nothing and raises no error.
void TDmVarnel::GravaEncerranteBico(const QString &pNumBico, double pEncerrante) {
    TSQLQuery q;
    Consulta(q, {QStringLiteral("update bicos_abastec b set"), QStringLiteral("b.encerrante = :pEncerrante"),
                 QStringLiteral("where b.bico_concentrador = :pBico")});
    q.ParamByName(QStringLiteral("pEncerrante"))->SetAsFloat(pEncerrante);
    q.ParamByName(QStringLiteral("pBico"))->SetAsString(pNumBico);
    q.ExecSQL();
}

// Answers the highest closing reading among the items of a product, over all its nozzles and with
// cancelled items included. The coalesce turns the null of a product without items into 0.
double TDmVarnel::RetornaEnceranteFinal(int pIDProd) {
    TSQLQuery q;
    Consulta(q, {QStringLiteral("select coalesce(max(zelimo_itens.ef),0) as total from zelimo_itens"),
                 QStringLiteral("where zelimo_itens.idproduto = :pidprod")});
    q.ParamByName(QStringLiteral("pidprod"))->SetAsInteger(pIDProd);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0)->AsFloat();
}

// Compares, nozzle by nozzle, the advance of the totaliser over a day with the volume accounted
// for, and books what is left as a pending delivery.
bool TDmVarnel::GeraCupomSaldoRemanescente(TDateTime pData) {
    // These totals are members of the module, not locals. After the loop they hold the figures of
    // the last nozzle, and they stay at zero when the day had no fuel items.
    SALDO = VTACF = VTANF = AFER = VESPEB = 0;
    struct TBico {
        int Produto, Bico;
        QString Concentrador;
        double EI, EF, Valor, Quant;
    };
    // The day is read completely before the first booking, since each booking adds an item to the
    // rows this query sums.
    QList<TBico> bicos;
    {
        TSQLQuery q;
        // The opening and closing readings take in cancelled sales too, because the totaliser did
        // advance for them; only the summed quantity leaves them out. The price is a plain average
        // over the items: 40 litres at 5.00 and 10 litres at 6.00 give 5.50.
        Consulta(q,
                 {QStringLiteral("select i.idproduto,i.descricao,bi.id,bi.bico_concentrador,"),
                  QStringLiteral("min(i.ei) as ei,max(i.ef) as ef,avg(i.valor) as valor,"),
                  // A cancelled sale covers none of the volume: the delivery a cancel sent back to the
                  // pending ones counts once, by its pending copy.
                  QStringLiteral("sum(iif(p.cancelado = 'N', i.quantidade, 0)) as quant"),
                  QStringLiteral("from zelimo p, zelimo_itens i, produtos pr, bicos_abastec bi"),
                  QStringLiteral("where p.id = i.idzelimo"), QStringLiteral("and pr.id = i.idproduto"),
                  QStringLiteral("and bi.id = i.id_bico"), QStringLiteral("and pr.combustivel = 'S'"),
                  QStringLiteral("and cast(p.data_zelimo as date) = :pData"),
                  QStringLiteral("group by i.idproduto,i.descricao,i.id_bico,bi.id,bi.bico_concentrador")});
        q.ParamByName(QStringLiteral("pData"))->SetAsDate(DateOf(pData));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            bicos.append({F(&q, "IDPRODUTO")->AsInteger(), F(&q, "ID")->AsInteger(),
                          Trim(F(&q, "BICO_CONCENTRADOR")->AsString()), F(&q, "EI")->AsFloat(),
                          F(&q, "EF")->AsFloat(), F(&q, "VALOR")->AsFloat(), F(&q, "QUANT")->AsFloat()});
    }
    // A booking closes at the day's highest reading: with EF 1500 and 100 litres uncovered, the
    // new item runs from 1400 to 1500. A balance of zero or below books nothing.
    for (const TBico &b : bicos) {
        // The codes 4, 3 and 2 are the numbers that StatusAbastecimento names EMITIDO CF, EMITIDO
        // NF and AFERICAO.
        VTACF = QuantidadeVendidaBico(b.Produto, b.Bico, 4, pData);
        VTANF = QuantidadeVendidaBico(b.Produto, b.Bico, 3, pData);
        AFER = QuantidadeVendidaBico(b.Produto, b.Bico, 2, pData);
        VESPEB = QuantidadePlacasBico(b.Bico, pData);
        // The issued and calibrated volumes are subtracted besides the day's summed volume, which holds them.
        SALDO = (b.EF - b.EI) - b.Quant - VTACF - VTANF - AFER;
        // Both branches subtract the signed volume: from a balance of 100, a volume of 20 leaves
        // 80 and one of -20 leaves 120. The negative case also turns VESPEB into its positive
        // amount.
        if (VESPEB < 0) {
            VESPEB = -VESPEB;
            SALDO += VESPEB;
        } else {
            SALDO -= VESPEB;
        }
        // The uncovered volume belongs to the day it was computed for.
        if (SALDO > 0)
            RegistraAbastecimentos(b.Concentrador, FormatDateTime(QStringLiteral("dd/mm/yyyy"), pData),
                                   FormatDateTime(QStringLiteral("hh:nn:ss"), HoraAtual()), b.EF, SALDO,
                                   b.Valor, b.Valor * SALDO);
    }
    // The answer is true even when nothing was booked; a failed booking leaves as an exception
    // instead.
    return true;
}

// Prints the company's deliveries of status 1 as a management report. True means printed or
// nothing to print, and false means that an exception stopped it.
bool TDmVarnel::AbastecimentosPendentes() {
    try {
        TSQLQuery q;
        Consulta(q, {QStringLiteral("select p.id,i.id as id1,i.idproduto,t.tanque_numero,bo.bomba_numero,"),
                     QStringLiteral("bi.bico_concentrador,i.descricao,p.data_zelimo,"),
                     QStringLiteral("p.hora_zelimo,i.ei,i.ef,p.status_abastec,"),
                     QStringLiteral("p.data_entrega,p.hora_entrega,i.quantidade"),
                     QStringLiteral("from zelimo p, zelimo_itens i, tanques_abastec t, bombas_abastec bo, "
                                    "bicos_abastec bi"),
                     QStringLiteral("where p.id = i.idzelimo"), QStringLiteral("and t.id = i.id_tanque"),
                     QStringLiteral("and bo.id = i.id_bomba"), QStringLiteral("and bi.id = i.id_bico"),
                     QStringLiteral("and p.idempresa = :pID"), QStringLiteral("and p.abastecimento = 'S'"),
                     QStringLiteral("and p.status_abastec = 1")});
        q.ParamByName(QStringLiteral("pID"))->SetAsInteger(gIDEmpresa);
        q.Open();
        // With nothing pending the operator gets a warning and the printer is not touched.
        if (q.IsEmpty()) {
            MessageDlg(QStringLiteral("Não há abastecimentos pendentes!!"), mtWarning, mbOK);
            return true;
        }
        // Number fields are written with three decimals and zero-filled to eight characters, so
        // tank 3 is printed as 0003.000.
        auto numero = [](TField *f) {
            return StrZero(FormatFloat(QStringLiteral("0.000"), f->AsFloat()), 8);
        };
        FiscalPrinter &ecf = ECF(PAFECF.get());
        ecf.AbreRelatorioGerencial();
        ecf.LinhaRelatorioGerencial(QStringLiteral("ABASTECIMENTOS PENDENTES"));
        for (q.First(); !q.Eof(); q.Next())
            ecf.LinhaRelatorioGerencial(
                QStringLiteral("Tanque ") + numero(F(&q, "TANQUE_NUMERO")) + QStringLiteral(" ") +
                QStringLiteral("Bomba ") + numero(F(&q, "BOMBA_NUMERO")) + QStringLiteral(" ") +
                QStringLiteral("Bico ") + numero(F(&q, "BICO_CONCENTRADOR")) + QStringLiteral(" ") +
                QStringLiteral("EI ") + FloatToStr(F(&q, "EI")->AsFloat()) + QStringLiteral(" ") +
                QStringLiteral("EF ") + FloatToStr(F(&q, "EF")->AsFloat()) + QStringLiteral(" ") +
                QStringLiteral("VP ") + FloatToStr(F(&q, "QUANTIDADE")->AsFloat()) + QStringLiteral(" ") +
                F(&q, "DESCRICAO")->AsString() + QStringLiteral(" ") +
                FormatDateTime(QStringLiteral("hh:nn:ss"), F(&q, "HORA_ZELIMO")->AsDateTime()) +
                QStringLiteral(" Hrs"));
        ecf.FechaRelatorio();
        return true;
    } catch (const std::exception &) {
        // The cause is dropped here, so the caller learns only that the report failed.
        return false;
    }
}

// Prints each nozzle's opening and closing totaliser and its volume for one day. Tank and pump
// come from the nozzle's present record, not from the item as in AbastecimentosPendentes, so a
// nozzle moved since then appears under its new tank.
void TDmVarnel::EmiteControleEncerranteReducaoZ(TDateTime DataMovimento) {
    TSQLQuery q;
    Consulta(q,
             {QStringLiteral("select t.tanque_numero,bo.bomba_numero,bi.bico_concentrador,"),
              QStringLiteral("i.descricao,min(i.ei) as ei, max(i.ef) as ef,"),
              QStringLiteral("sum(i.quantidade) as quant"),
              QStringLiteral(
                  "from zelimo p, zelimo_itens i, bicos_abastec bi, tanques_abastec t, bombas_abastec bo"),
              QStringLiteral("where p.id = i.idzelimo"), QStringLiteral("and bi.id = i.id_bico"),
              QStringLiteral("and t.id = bi.id_tanque"), QStringLiteral("and bo.id = bi.id_bomba"),
              QStringLiteral("and cast(p.data_zelimo as date) = :pData"),
              QStringLiteral("group by t.tanque_numero,bo.bomba_numero,bi.bico_concentrador,i.descricao")});
    q.ParamByName(QStringLiteral("pData"))->SetAsDate(DateOf(DataMovimento));
    q.Open();
    // A day without fuel items ends quietly before the printer is asked for, so a till that sells
    // no fuel needs none here.
    if (q.IsEmpty()) return;
    FiscalPrinter &ecf = ECF(PAFECF.get());
    ecf.AbreRelatorioGerencial();
    ecf.LinhaRelatorioGerencial(QStringLiteral("Controle de Encerrantes"));
    for (q.First(); !q.Eof(); q.Next())
        ecf.LinhaRelatorioGerencial(
            QStringLiteral("Tanque: ") + F(&q, "TANQUE_NUMERO")->AsString() + QStringLiteral("  ") +
            QStringLiteral("Bomba: ") + F(&q, "BOMBA_NUMERO")->AsString() + QStringLiteral("  ") +
            QStringLiteral("Bico: ") + Trim(F(&q, "BICO_CONCENTRADOR")->AsString()) + QStringLiteral("  ") +
            F(&q, "DESCRICAO")->AsString() + QStringLiteral("  ") + QStringLiteral("EI: ") +
            StrZero(FloatToStr(F(&q, "EI")->AsFloat()), 8) + QStringLiteral("EF: ") +
            StrZero(FloatToStr(F(&q, "EF")->AsFloat()), 8) + QStringLiteral("Vol.: ") +
            FormatFloat(QStringLiteral("0.000"), F(&q, "QUANT")->AsFloat()));
    ecf.FechaRelatorio();
}

namespace {

// The head and tail lines of both fuel files, from the current company row.
QString Cabecalho(const char *registro, TClientDataSet *empresa) {
    // With a two-character record code the line has 94 characters: 2, 14, 14, 14 blanks and 50.
    // Only the digits of the state registration are kept, so a company with ISENTO gets a blank
    // field.
    return QLatin1String(registro) + N(F(empresa, "CNPJ_CPF")->AsString(), 14) +
           X(SomenteNumeros(F(empresa, "INSCRICAO_RG")->AsString()), 14) + QString(14, QLatin1Char(' ')) +
           X(F(empresa, "RAZAO_SOCIAL")->AsString(), 50);
}
// The count covers the detail lines alone, without the head and this tail.
QString Rodape(const char *registro, TClientDataSet *empresa, int linhas) {
    return QLatin1String(registro) + N(F(empresa, "CNPJ_CPF")->AsString(), 14) +
           X(SomenteNumeros(F(empresa, "INSCRICAO_RG")->AsString()), 14) +
           StrZero(QString::number(linhas), 6);
}

} // namespace

// Writes the company's fuel items of a period to a text file, one C2 line for each, between a C1
// head and a C9 tail. CdsEmpresa must already stand on the company's row.
bool TDmVarnel::Encerrantes(TDateTime pDatai, TDateTime pDataf, const QString &pArquivo) {
    try {
        TSQLQuery q;
        Consulta(q, {QStringLiteral("select p.id,i.id as id1,i.idproduto,t.tanque_numero,bo.bomba_numero,"),
                     QStringLiteral("bi.bico_concentrador,i.descricao,p.data_zelimo,p.zelimo_num,"),
                     QStringLiteral("p.hora_zelimo,i.ei,i.ef,p.status_abastec,p.numserieecf,"),
                     QStringLiteral("p.data_entrega,p.hora_entrega,p.coo,i.quantidade"),
                     QStringLiteral("from zelimo p, zelimo_itens i, tanques_abastec t, bombas_abastec bo, "
                                    "bicos_abastec bi"),
                     QStringLiteral("where p.id = i.idzelimo"), QStringLiteral("and t.id = i.id_tanque"),
                     QStringLiteral("and bo.id = i.id_bomba"), QStringLiteral("and bi.id = i.id_bico"),
                     QStringLiteral("and cast(p.data_zelimo as date) between :pDatai and :pDataf"),
                     QStringLiteral("and p.idempresa = :pID"), QStringLiteral("and p.abastecimento = 'S'")});
        // Both days are included, and the time of day is removed on either side of the comparison.
        q.ParamByName(QStringLiteral("pDatai"))->SetAsDate(DateOf(pDatai));
        q.ParamByName(QStringLiteral("pDataf"))->SetAsDate(DateOf(pDataf));
        q.ParamByName(QStringLiteral("pID"))->SetAsInteger(gIDEmpresa);
        q.Open();
        // A period without deliveries answers false before the file object is created, so the
        // caller cannot tell it from an error.
        if (q.IsEmpty()) return false;
        const QString cnpj = N(F(CdsEmpresa, "CNPJ_CPF")->AsString(), 14);
        TArquivoTexto arquivo(pArquivo);
        arquivo.Linha(Cabecalho("C1", CdsEmpresa));
        int linhas = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            const int idZelimo = F(&q, "ID")->AsInteger();
            Dados_Zelimo(idZelimo, 0);
            // An item whose digest check fails shows a question mark in place of its description.
            // The cut at 19 in a field of 20 keeps a blank before the date that follows.
            const QString descricao = VerificaMD5Registro(1, idZelimo, F(&q, "ID1")->AsInteger())
                                          ? F(&q, "DESCRICAO")->AsString().left(19)
                                          : QStringLiteral("?");
            const int status = F(&q, "STATUS_ABASTEC")->AsInteger();
            // The fields add up to 160 characters, and a changed width shifts every column after
            // it. A reading of 1460.5 is written as 000000001460500. The zelimo number is given
            // only for status 3; the others carry a 0 followed by five blanks.
            arquivo.Linha(QStringLiteral("C2") + cnpj + X(F(&q, "IDPRODUTO")->AsString(), 15) +
                          X(F(&q, "TANQUE_NUMERO")->AsString(), 3) + X(F(&q, "BOMBA_NUMERO")->AsString(), 3) +
                          X(Trim(F(&q, "BICO_CONCENTRADOR")->AsString()), 3) + X(descricao, 20) +
                          Data8(F(&q, "DATA_ZELIMO")->AsDateTime()) +
                          Hora6(F(&q, "HORA_ZELIMO")->AsDateTime()) + N3(F(&q, "EI")->AsFloat(), 15) +
                          N3(F(&q, "EF")->AsFloat(), 15) + X(StatusAbastecimento(status), 10) +
                          X(F(&q, "NUMSERIEECF")->AsString(), 10) +
                          Data8(F(&q, "DATA_ENTREGA")->AsDateTime()) +
                          Hora6(F(&q, "HORA_ENTREGA")->AsDateTime()) + XNumero(F(&q, "COO")->AsString(), 6) +
                          XNumero(status == 3 ? F(&q, "ZELIMO_NUM")->AsString() : QStringLiteral("0"), 6) +
                          N3(F(&q, "QUANTIDADE")->AsFloat(), 10));
            ++linhas;
        }
        arquivo.Linha(Rodape("C9", CdsEmpresa, linhas));
        // The file is concluded only after its tail line; an exception on the way goes to the
        // catch without reaching this call.
        arquivo.Conclui();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Writes the pump interventions of a period, one B2 line for each, in the same head, detail and
// tail form as Encerrantes and with the same meaning of the answer.
bool TDmVarnel::ManutencaoBombas(TDateTime pDatai, TDateTime pDataf, const QString &pArquivo) {
    try {
        TSQLQuery q;
        Consulta(q, {QStringLiteral("select bo.bomba_numero,bi.bico_concentrador, p.data,"),
                     QStringLiteral("p.hora,p.motivo,p.cnpj,p.cpf,p.num_lacre_out,"),
                     QStringLiteral("p.num_lacre_in,p.encerrante_out,p.encerrante_in"),
                     QStringLiteral("from placas_abastec p, bombas_abastec bo, bicos_abastec bi"),
                     QStringLiteral("where p.id_bico = bi.id"), QStringLiteral("and bi.id_bomba = bo.id"),
                     QStringLiteral("and cast(p.data as date) between :pDatai and :pDataf")});
        q.ParamByName(QStringLiteral("pDatai"))->SetAsDate(DateOf(pDatai));
        q.ParamByName(QStringLiteral("pDataf"))->SetAsDate(DateOf(pDataf));
        q.Open();
        if (q.IsEmpty()) return false;
        // The company's number is the same on each detail line, so it is formatted once before the
        // loop.
        const QString cnpj = N(F(CdsEmpresa, "CNPJ_CPF")->AsString(), 14);
        TArquivoTexto arquivo(pArquivo);
        arquivo.Linha(Cabecalho("B1", CdsEmpresa));
        int linhas = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            // The fields add up to 171 characters. The reason is cut at 49 so that its field of 50
            // ends in a blank, and a missing CNPJ or CPF comes out as zeros. For both the seals
            // and the totaliser, the OUT value goes before the IN value.
            arquivo.Linha(
                QStringLiteral("B2") + cnpj + X(F(&q, "BOMBA_NUMERO")->AsString(), 3) +
                X(Trim(F(&q, "BICO_CONCENTRADOR")->AsString()), 3) + Data8(F(&q, "DATA")->AsDateTime()) +
                Hora6(F(&q, "HORA")->AsDateTime()) + X(F(&q, "MOTIVO")->AsString().left(49), 50) +
                N(F(&q, "CNPJ")->AsString(), 14) + N(F(&q, "CPF")->AsString(), 11) +
                X(F(&q, "NUM_LACRE_OUT")->AsString(), 15) + X(F(&q, "NUM_LACRE_IN")->AsString(), 15) +
                N3(F(&q, "ENCERRANTE_OUT")->AsFloat(), 15) + N3(F(&q, "ENCERRANTE_IN")->AsFloat(), 15));
            ++linhas;
        }
        // The tail needs the final count, so it can only be written once the loop has ended.
        arquivo.Linha(Rodape("B9", CdsEmpresa, linhas));
        arquivo.Conclui();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
