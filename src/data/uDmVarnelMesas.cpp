// Restaurant tables and tabs: the register (till database), the open tables and their lines (tables
// database, shared with the programs that keep the tables), the copy of a table into a zelimo, the table
// status, and the records of prepaid top-ups.
#include "DBClient.h"
#include "SqlExpr.h"
#include "uDmVarnel.h"
#include "uDmVarnelPendencias.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"

namespace {

using D = TDmVarnel;

// Filled by the line's calc-fields event; never read from or written to the database.
const D::TDefCampo kCalculadosMesasItens[] = {
    {"TRANSFERIDA", ftString, 30, fdCalculated},
    {"INFORMA", ftString, 50, fdCalculated},
};

const D::TDeclaracao kMesas[] = {
    {.Cds = &D::CdsMesas,
     .Qry = &D::QryMesas,
     .Dsp = &D::DspMesas,
     .Nome = "CdsMesas",
     .Base = D::TBase::Caixa,
     .Tabela = "MESAS",
     .Sql = "select * from mesas",
     .Campos = D::Layout("MESAS"),
     .OnNewRecord = &D::CdsMesasNewRecord},
    {.Cds = &D::CdsMesasAbertas,
     .Qry = &D::QryMesasAbertas,
     .Dsp = &D::DspMesasAbertas,
     .Nome = "CdsMesasAbertas",
     .Base = D::TBase::Retaguarda,
     .Tabela = "MESAS_ABERTAS",
     .Sql = "select * from mesas_abertas\nwhere mesas_abertas.status = 0",
     .Campos = D::Layout("MESAS_ABERTAS"),
     .OnNewRecord = &D::CdsMesasAbertasNewRecord,
     .AfterScroll = &D::CdsMesasAbertasAfterScroll},
    {.Cds = &D::CdsMesasItens,
     .Qry = &D::QryMesasItens,
     .Dsp = &D::DspMesasItens,
     .Nome = "CdsMesasItens",
     .Base = D::TBase::Retaguarda,
     .Tabela = "MESAS_ITENS",
     .Sql = "select * from mesas_itens\nwhere mesas_itens.id_mesa = :pID",
     .Campos = {"MESAS_ITENS", nullptr, kCalculadosMesasItens},
     .OnNewRecord = &D::CdsMesasItensNewRecord,
     .OnCalcFields = &D::CdsMesasItensCalcFields},
    {.Cds = &D::CdsRecargas,
     .Qry = &D::QryRecargas,
     .Dsp = &D::DspRecargas,
     .Nome = "CdsRecargas",
     .Base = D::TBase::Caixa,
     .Tabela = "RECARGAS",
     .Sql = "select * from recargas r\nwhere r.caixa = :pCaixa\nand r.data = :pData",
     .Campos = D::Layout("RECARGAS"),
     .OnNewRecord = &D::CdsRecargasNewRecord},
};

// The status this till gives a table it took into a zelimo.
constexpr int cMesaFechada = 3;

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

bool TemRegistro(const TClientDataSet *cds) {
    return cds && cds->Active() && !cds->IsEmpty();
}

// A table number typed or stored, without blanks and leading zeros ("007" is tab 7), as the lookup's
// statement trims the stored one.
QString NumeroSemZeros(const QString &numero) {
    const QString n = Trim(numero);
    int i = 0;
    while (i < n.size() && n.at(i) == QLatin1Char('0'))
        ++i;
    return n.mid(i);
}

// Next value of a generator of the tables database: its rows are numbered where they live, beside the rows
// the other programs append (the till's own generator numbers another database when the two are apart).
int ProximoIDMesas(const QString &tabela) {
    TSQLQuery q;
    q.SQLConnection = gConexaoRetaguarda;
    q.SetParamCheck(false);
    q.SQL().Add(QStringLiteral("SELECT GEN_ID(%1_ID,1) FROM RDB$DATABASE").arg(tabela));
    q.Open();
    return q.Fields(0)->AsInteger();
}

// The product code of a server sale's item: a weighed-item label (13 characters, the prefix of the scale
// labels, no quantity "x") carries it in its characters 3 to 7.
QString CodigoItemComanda(const QString &codBarra, const QString &prefixo) {
    if (codBarra.size() == 13 && !codBarra.contains(QLatin1Char('X'), Qt::CaseInsensitive) &&
        !prefixo.isEmpty() && codBarra.startsWith(prefixo))
        return codBarra.mid(2, 5);
    return codBarra;
}

} // namespace

std::span<const D::TDeclaracao> TDmVarnel::DeclaracoesMesas() {
    return kMesas;
}

// ---- Dataset events -------------------------------------------------------------------------------------

void TDmVarnel::CdsMesasNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("MESAS")));
}

void TDmVarnel::CdsMesasAbertasNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(ProximoIDMesas(QStringLiteral("MESAS_ABERTAS")));
    F(DataSet, "DATA")->SetAsDateTime(DataAtual());
    F(DataSet, "HORA")->SetAsDateTime(HoraAtual());
    F(DataSet, "STATUS")->SetAsInteger(0);
}

void TDmVarnel::CdsMesasItensNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(ProximoIDMesas(QStringLiteral("MESAS_ITENS")));
    F(DataSet, "ID_MESA")
        ->SetAsInteger(TemRegistro(CdsMesasAbertas) ? F(CdsMesasAbertas, "ID")->AsInteger() : 0);
    F(DataSet, "CANCELADO")->SetAsString(QStringLiteral("N"));
}

void TDmVarnel::CdsMesasAbertasAfterScroll(TDataSet *DataSet) {
    Dados_MesasItens(F(DataSet, "ID")->AsInteger());
}

void TDmVarnel::CdsMesasItensCalcFields(TDataSet *DataSet) {
    F(DataSet, "TRANSFERIDA")
        ->SetAsString(F(DataSet, "ID_MESA_ORIGEM")->AsInteger() > 0
                          ? QStringLiteral("Mesa Transf. ") + F(DataSet, "NUMERO_MESA_ORIG")->AsString()
                          : QString());
}

void TDmVarnel::CdsRecargasNewRecord(TDataSet *DataSet) {
    F(DataSet, "ID")->SetAsInteger(RetornaProximoID(QStringLiteral("RECARGAS")));
}

// ---- Loaders --------------------------------------------------------------------------------------------

bool TDmVarnel::Dados_Mesa() {
    return Carrega(CdsMesas, {QStringLiteral("select * from mesas")});
}

bool TDmVarnel::Dados_MesasAbertas() {
    return Carrega(CdsMesasAbertas, {QStringLiteral("select * from mesas_abertas"),
                                     QStringLiteral("where mesas_abertas.status = 0")});
}

bool TDmVarnel::Dados_MesasAbertas(const QString &Comanda) {
    // Compared as text: the other programs may store a table number that is no number, and one such row
    // must not make every tab lookup fail.
    return Carrega(
        CdsMesasAbertas,
        {QStringLiteral("select * from mesas_abertas"),
         QStringLiteral("where trim(leading '0' from trim(mesas_abertas.numero_mesa)) = :pComanda"),
         QStringLiteral("and mesas_abertas.status = 0")},
        {{"pComanda", NumeroSemZeros(Comanda)}});
}

bool TDmVarnel::Dados_MesasItens(int pID) {
    return Carrega(CdsMesasItens, TParametros{{"pID", pID}});
}

bool TDmVarnel::Dados_Recargas(TDateTime pData) {
    return Carrega(CdsRecargas,
                   {QStringLiteral("select * from recargas r"), QStringLiteral("where r.caixa = :pCaixa"),
                    QStringLiteral("and r.data = :pData")},
                   {{"pCaixa", PAFECF->gCaixa}, {"pData", DateTimeToQDateTime(DateOf(pData))}});
}

// ---- Table status ---------------------------------------------------------------------------------------

bool TDmVarnel::ReservaMesa(int pIDMesa, int pStatusLido) {
    TSQLQuery q;
    q.SQLConnection = gConexaoRetaguarda;
    q.SQL().Add(QStringLiteral("update mesas_abertas set mesas_abertas.status = :pStatus"));
    q.SQL().Add(QStringLiteral("where mesas_abertas.id = :pID and mesas_abertas.status = :pLido"));
    q.ParamByName(QStringLiteral("pStatus"))->SetAsInteger(cMesaFechada);
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDMesa);
    q.ParamByName(QStringLiteral("pLido"))->SetAsInteger(pStatusLido);
    return q.ExecSQL() == 1;
}

void TDmVarnel::AlteraStatusMesa(int pIDCupom, int pStatus) {
    TSQLQuery q;
    q.SQLConnection = gConexaoRetaguarda;
    q.SQL().Add(QStringLiteral("update mesas_abertas set"));
    q.SQL().Add(QStringLiteral("mesas_abertas.STATUS = :pStatus"));
    q.SQL().Add(QStringLiteral("where mesas_abertas.id = :pID"));
    q.ParamByName(QStringLiteral("pStatus"))->SetAsInteger(pStatus);
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDCupom);
    q.ExecSQL();
}

// ---- Copying a table into a zelimo ----------------------------------------------------------------------

int TDmVarnel::RegistraFechamentoMesa(int pIDMesa) {
    return CopiaMesa(pIDMesa, true);
}

int TDmVarnel::RegistraFechamentoMultiMesas(int pIDMesa) {
    return CopiaMesa(pIDMesa, false);
}

int TDmVarnel::CopiaMesa(int pIDMesa, bool pNovoZelimo) {
    TSQLQuery mesa;
    mesa.SQLConnection = gConexaoRetaguarda;
    mesa.SQL().Add(QStringLiteral("select * from mesas_abertas"));
    mesa.SQL().Add(QStringLiteral("where mesas_abertas.id = :pID"));
    mesa.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDMesa);
    mesa.Open();
    if (mesa.IsEmpty()) return 0;
    const int statusLido = F(&mesa, "STATUS")->AsInteger();
    const TDateTime data = F(&mesa, "DATA")->AsDateTime();
    const TDateTime hora = F(&mesa, "HORA")->AsDateTime();
    const double valor = F(&mesa, "VALOR")->AsFloat();
    const int cer = F(&mesa, "CER_CONFERENCIA")->AsInteger();
    mesa.Close();

    if (!pNovoZelimo && !TemRegistro(CdsZelimos))
        throw Exception(QStringLiteral("Não há zelimo aberto para incluir a comanda!"));
    // Taken before anything is written, so two tills never copy the same table.
    if (statusLido == cMesaFechada || !ReservaMesa(pIDMesa, statusLido))
        throw Exception(QStringLiteral("Esta mesa já foi fechada por outro caixa. Verifique!"));
    // Noted until the copy commits: a stop in between leaves the table to be given back at the next start.
    AnotaMesaReservada(pIDMesa, true);

    const int idAnterior = pNovoZelimo ? 0 : F(CdsZelimos, "ID")->AsInteger();
    const int numItemAnterior = sNumItem;
    try {
        // The zelimo, its lines and its tax burden commit together or not at all: a failed save stops the
        // copy and undoes the whole, so the saves are steps of this transaction, with no savepoints.
        TTransacao transacao;
        if (pNovoZelimo) {
            Dados_Zelimo(0, 0);
            CdsZelimos->Append();
            if (Dados_Contato(F(CdsZelimos, "IDCLIENTE")->AsInteger())) PreencheDadosCliente(0);
            // The other programs may stamp the date with a time of day: the zelimo keeps the day only, so
            // it stays in the lists of that day.
            F(CdsZelimos, "DATA_ZELIMO")->SetAsDateTime(DateOf(data));
            F(CdsZelimos, "DATA_ENTREGA")->SetAsDateTime(DateOf(data));
            F(CdsZelimos, "HORA_ZELIMO")->SetAsDateTime(TimeOf(hora));
            F(CdsZelimos, "HORA_ENTREGA")->SetAsDateTime(TimeOf(hora));
            F(CdsZelimos, "VALOR")->SetAsFloat(valor);
            F(CdsZelimos, "VALOR_TOTAL")->SetAsFloat(valor);
            F(CdsZelimos, "CER")->SetAsInteger(cer);
        } else {
            CdsZelimos->Edit();
        }
        F(CdsZelimos, "ID_MESA")->SetAsInteger(pIDMesa);
        if (!GravaNaTransacao(CdsZelimos))
            throw Exception(QStringLiteral("Erro ao gravar o zelimo da mesa!"));
        const int idZelimo = F(CdsZelimos, "ID")->AsInteger();
        Dados_ZelimoItens(idZelimo);
        // A tab added to the open zelimo numbers on from its lines, whatever road brought them.
        ContinuaNumeroItem();
        CopiaItensMesa(pIDMesa);
        transacao.Confirma();
        AnotaMesaReservada(pIDMesa, false);
        return idZelimo;
    } catch (...) {
        // Nothing of the copy stays: the zelimo as it was, and the table back to the status it had.
        if (CdsZelimos->IsEditing()) CdsZelimos->Cancel();
        if (CdsZelimoItens->IsEditing()) CdsZelimoItens->Cancel();
        sNumItem = numItemAnterior;
        try {
            Dados_Zelimo(idAnterior, 0);
            Dados_ZelimoItens(idAnterior);
            TSQLQuery volta;
            volta.SQLConnection = gConexaoRetaguarda;
            volta.SQL().Add(QStringLiteral("update mesas_abertas set mesas_abertas.status = :pLido"));
            volta.SQL().Add(
                QStringLiteral("where mesas_abertas.id = :pID and mesas_abertas.status = :pStatus"));
            volta.ParamByName(QStringLiteral("pLido"))->SetAsInteger(statusLido);
            volta.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDMesa);
            volta.ParamByName(QStringLiteral("pStatus"))->SetAsInteger(cMesaFechada);
            volta.ExecSQL();
            AnotaMesaReservada(pIDMesa, false);
        } catch (...) {
            // The failure of the copy is the one the caller sees.
        }
        throw;
    }
}

void TDmVarnel::CopiaItensMesa(int pIDMesa) {
    TSQLQuery linhas;
    linhas.SQLConnection = gConexaoRetaguarda;
    linhas.SQL().Add(QStringLiteral("select * from mesas_itens"));
    linhas.SQL().Add(QStringLiteral("where mesas_itens.id_mesa = :pID"));
    linhas.SQL().Add(QStringLiteral("order by mesas_itens.id"));
    linhas.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDMesa);
    linhas.Open();
    const int decimais = PAFECF->gDecimais;
    for (; !linhas.Eof(); linhas.Next()) {
        const int idProduto = F(&linhas, "ID_PRODUTO")->AsInteger();
        // A line that cannot become an item stops the copy: no later line may land on another one.
        if (!Dados_Produto(idProduto))
            throw Exception(QStringLiteral("Produto %1 da mesa não encontrado no cadastro!").arg(idProduto));
        Dados_NCM(F(CdsProdutos, "CODIGO_NCM")->AsString(), F(CdsProdutos, "EXCECAO_NCM")->AsInteger());
        const double aliquota = TemRegistro(CdsNCM) ? F(CdsNCM, "ALIQ_NACIONAL")->AsFloat() : 0.0;
        if (!InsereItemCupom(F(&linhas, "QUANT")->AsFloat(), 0, 0, 0))
            throw Exception(
                QStringLiteral("O produto %1 da mesa não pôde ser incluído no zelimo!").arg(idProduto));

        TClientDataSet *itens = CdsZelimoItens;
        if (!itens->Locate(QStringLiteral("NUM_ITEM"), sNumItem)) itens->Last();
        itens->Edit();
        F(itens, "VALOR")->SetAsFloat(F(&linhas, "PRECO_UNIT")->AsFloat());
        F(itens, "VALOR_TOTAL")->SetAsFloat(F(&linhas, "PRECO_TOTAL")->AsFloat());
        F(itens, "CANCELADO")->SetAsString(F(&linhas, "CANCELADO")->AsString());
        F(itens, "SINCRONIZADO")->SetAsString(QStringLiteral("S"));
        if (!GravaNaTransacao(itens)) throw Exception(QStringLiteral("Erro ao gravar o item da mesa!"));

        const double total =
            ArredondaABNT(decimais, F(itens, "VALOR")->AsFloat() * F(itens, "QUANTIDADE")->AsFloat() -
                                        F(itens, "DESCONTO")->AsFloat() + F(itens, "ACRESCIMO")->AsFloat());
        CdsZelimos->Edit();
        TField *carga = F(CdsZelimos, "VALOR_CARGA_TRIB");
        carga->SetAsFloat(carga->AsFloat() + aliquota * total / 100);
        if (!GravaNaTransacao(CdsZelimos))
            throw Exception(QStringLiteral("Erro ao gravar o zelimo da mesa!"));
    }
}

// ---- Tab numbers ----------------------------------------------------------------------------------------

bool TDmVarnel::VerificaComandaEmitida(int pIDMesa) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select p.id from zelimo p"));
    q.SQL().Add(QStringLiteral("where p.id_mesa = :pID"));
    q.SQL().Add(QStringLiteral("and p.confirmada = 'S'"));
    q.SQL().Add(QStringLiteral("and p.cancelado = 'N'"));
    q.ParamByName(QStringLiteral("pID"))->SetAsInteger(pIDMesa);
    q.Open();
    return !q.IsEmpty();
}

int TDmVarnel::LocalizaIDMesa(const QString &pNumMesa) {
    TSQLQuery q;
    q.SQLConnection = gConexaoRetaguarda;
    q.SQL().Add(QStringLiteral("select m.id from mesas_abertas m"));
    q.SQL().Add(QStringLiteral("where m.numero_mesa = :pNumMesa"));
    q.SQL().Add(QStringLiteral("and m.status = 0"));
    q.ParamByName(QStringLiteral("pNumMesa"))->SetAsString(pNumMesa);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
}

int TDmVarnel::RetornaUltimaSeqComanda() {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("select coalesce(max(m.numero_mesa),0) as numero"));
    q.SQL().Add(QStringLiteral("from mesas m"));
    q.Open();
    bool ok = false;
    const int numero = q.IsEmpty() ? 0 : Trim(q.Fields(0)->AsString()).toInt(&ok);
    return (ok ? numero : 0) + 1;
}

// ---- Top-ups --------------------------------------------------------------------------------------------

bool TDmVarnel::GravaDadosRecarga(const QString &pDDD, const QString &pCelular) {
    return GravaDadosRecarga(PAFECF->DadosRecarga(pDDD, pCelular));
}

bool TDmVarnel::GravaDadosRecarga(const TDadosRecarga &pRecarga) {
    try {
        const TDateTime agora = Now();
        Dados_Recargas(agora);
        CdsRecargas->Append();
        F(CdsRecargas, "DATA")->SetAsDateTime(DateOf(agora));
        F(CdsRecargas, "HORA")->SetAsDateTime(TimeOf(agora));
        F(CdsRecargas, "DDD")->SetAsString(pRecarga.DDD);
        F(CdsRecargas, "CELULAR")->SetAsString(pRecarga.Celular);
        F(CdsRecargas, "VALOR")->SetAsFloat(pRecarga.Valor);
        F(CdsRecargas, "NSU")->SetAsString(pRecarga.NSU);
        F(CdsRecargas, "NOME_REDE")->SetAsString(pRecarga.NomeRede);
        F(CdsRecargas, "CAIXA")->SetAsString(pRecarga.Caixa);
        F(CdsRecargas, "TIPO_DOCUMENTO")->SetAsInteger(pRecarga.TipoDocumento);
        if (GravaTransacao(CdsRecargas)) return true;
    } catch (const std::exception &e) {
        ShowMessage(TextoErro(e));
    }
    if (CdsRecargas->IsEditing()) CdsRecargas->Cancel();
    CdsRecargas->CancelUpdates();
    return false;
}

bool TDmVarnel::GravaRecargaConfirmada(const TDadosRecarga &pRecarga) {
    // A top-up is told by its NSU on its till and phone; one without an NSU cannot be told and is recorded.
    if (!Trim(pRecarga.NSU).isEmpty()) {
        try {
            TSQLQuery q;
            q.SQLConnection = gConexaoPrincipal;
            for (const char *linha : {"select first 1 r.id from recargas r", "where r.caixa = :pCaixa",
                                      "and r.nsu = :pNSU", "and r.ddd = :pDDD", "and r.celular = :pCelular"})
                q.SQL().Add(QString::fromLatin1(linha));
            q.ParamByName(QStringLiteral("pCaixa"))->SetAsString(pRecarga.Caixa);
            q.ParamByName(QStringLiteral("pNSU"))->SetAsString(pRecarga.NSU);
            q.ParamByName(QStringLiteral("pDDD"))->SetAsString(pRecarga.DDD);
            q.ParamByName(QStringLiteral("pCelular"))->SetAsString(pRecarga.Celular);
            q.Open();
            if (!q.IsEmpty()) return true;
        } catch (const std::exception &e) {
            ShowMessage(TextoErro(e));
            return false;
        }
    }
    return GravaDadosRecarga(pRecarga);
}

// ---- Tabs from the integration server and tab numbering -------------------------------------------------

void TDmVarnel::RegistraSequenciaComandas(int pQuantComandas, int pPriNumero) {
    TSQLQuery q;
    q.SQLConnection = gConexaoPrincipal;
    q.SQL().Add(QStringLiteral("execute procedure registra_comandas(:pNumComando,:pPriNumero)"));
    q.ParamByName(QStringLiteral("pNumComando"))->SetAsInteger(pQuantComandas);
    q.ParamByName(QStringLiteral("pPriNumero"))->SetAsInteger(pPriNumero);
    q.ExecSQL();
}

int TDmVarnel::ImportaDadosTabelasMesa(const QString &pNumComanda, bool pConferencia) {
    if (!gConexaoServidor) throw EDatabaseError(QStringLiteral("Sem conexão com o servidor"));
    TSQLQuery venda;
    venda.SQLConnection = gConexaoServidor;
    venda.SQL().Add(QStringLiteral("SELECT cod_venda, data, desconto, cod_cliente, cod_funcionario, "
                                   "cod_operador_caixa, total_venda, comanda"));
    venda.SQL().Add(QStringLiteral("FROM venda"));
    venda.SQL().Add(QStringLiteral("WHERE comanda = :pComanda"));
    venda.SQL().Add(QStringLiteral("AND fechado = 'FALSE'"));
    venda.SQL().Add(QStringLiteral("AND cancelado = 'FALSE'"));
    venda.SQL().Add(QStringLiteral("AND coo is null"));
    venda.ParamByName(QStringLiteral("pComanda"))->SetAsString(pNumComanda);
    venda.Open();
    if (venda.IsEmpty()) return 0;
    if (VerificaComandaEmitida(F(&venda, "COD_VENDA")->AsInteger())) {
        Aviso(QStringLiteral("Atenção"), QStringLiteral("Esta comanda já foi emitida. Verifique!"));
        Abort();
    }
    try {
        TTransacao transacao(gConexaoRetaguarda);
        const int id = GravaComandaImportada(venda, pNumComanda, pConferencia);
        transacao.Confirma();
        return id;
    } catch (...) {
        // Nothing of the import stays, neither in the tables database nor in the datasets.
        for (TClientDataSet *cds : {CdsMesasItens, CdsMesasAbertas}) {
            if (cds->IsEditing()) cds->Cancel();
            cds->CancelUpdates();
        }
        throw;
    }
}

int TDmVarnel::GravaComandaImportada(TSQLQuery &pVenda, const QString &pNumComanda, bool pConferencia) {
    const int decimais = PAFECF->gDecimais;
    const int codVenda = F(&pVenda, "COD_VENDA")->AsInteger();
    Carrega(CdsMesasAbertas,
            {QStringLiteral("select * from mesas_abertas"), QStringLiteral("where mesas_abertas.id = :pID")},
            {{"pID", 0}});
    CdsMesasAbertas->Append();
    F(CdsMesasAbertas, "ID_MESA")->SetAsInteger(1);
    F(CdsMesasAbertas, "VALOR")->SetAsFloat(ArredondaABNT(decimais, F(&pVenda, "TOTAL_VENDA")->AsFloat()));
    F(CdsMesasAbertas, "CER_CONFERENCIA")->SetAsInteger(pConferencia ? PAFECF->sContaCER : 0);
    F(CdsMesasAbertas, "ID_MESA_ORIGEM")->SetAsInteger(codVenda);
    F(CdsMesasAbertas, "NUMERO_MESA")->SetAsString(pNumComanda);
    if (!GravaNaTransacao(CdsMesasAbertas)) Abort(); // its box is shown
    const int idMesa = F(CdsMesasAbertas, "ID")->AsInteger();

    TSQLQuery itens;
    itens.SQLConnection = gConexaoServidor;
    itens.SQL().Add(QStringLiteral("SELECT cod_item_venda, quantidade, valor_produto, desconto, "
                                   "valor_total_produto, cod_barra_item"));
    itens.SQL().Add(QStringLiteral("FROM item_venda"));
    itens.SQL().Add(QStringLiteral("WHERE cod_venda = :pCodVenda"));
    itens.SQL().Add(QStringLiteral("ORDER BY cod_item_venda"));
    itens.ParamByName(QStringLiteral("pCodVenda"))->SetAsInteger(codVenda);
    itens.Open();
    Dados_MesasItens(idMesa);
    double total = 0;
    for (; !itens.Eof(); itens.Next()) {
        const QString codigo =
            CodigoItemComanda(Trim(F(&itens, "COD_BARRA_ITEM")->AsString()), PAFECF->gDigito);
        // A product the till does not know has no line here.
        if (!Dados_Produto(StrZero(codigo, 13))) continue;
        CdsMesasItens->Append();
        F(CdsMesasItens, "ID_PRODUTO")->SetAsInteger(F(CdsProdutos, "ID")->AsInteger());
        F(CdsMesasItens, "QUANT")->SetAsFloat(ArredondaABNT(3, F(&itens, "QUANTIDADE")->AsFloat()));
        F(CdsMesasItens, "PRECO_UNIT")
            ->SetAsFloat(ArredondaABNT(decimais, F(&itens, "VALOR_PRODUTO")->AsFloat()));
        const double totalLinha = ArredondaABNT(decimais, F(&itens, "VALOR_TOTAL_PRODUTO")->AsFloat());
        F(CdsMesasItens, "PRECO_TOTAL")->SetAsFloat(totalLinha);
        F(CdsMesasItens, "DESCRICAO")->SetAsString(F(CdsProdutos, "DESCRICAO")->AsString());
        if (!GravaNaTransacao(CdsMesasItens)) Abort();
        total += totalLinha;
    }

    CdsMesasAbertas->Edit();
    F(CdsMesasAbertas, "VALOR")->SetAsFloat(ArredondaABNT(decimais, total));
    if (!GravaNaTransacao(CdsMesasAbertas)) Abort();
    return idMesa;
}
