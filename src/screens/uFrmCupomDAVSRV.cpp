/*
 * Lists the DAVs that are closed but unprinted on the integration server and copies the chosen one
 * into a new local zelimo. Abre builds the list query, and Conecta must have reached the server
 * before it runs. CopiaDAVServidor marks the document on the server first, then writes header,
 * items and payments in one local transaction through the helper functions. Those helpers share
 * the data module's datasets and rely on the order header, items, payments. The server mark lies
 * outside the local transaction, so DesfazCopiaDAV has to take it back when the copy fails.
 */
#include "uFrmCupomDAVSRV.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "EventGuard.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uDmConexao.h"
#include "uDmVarnel.h"
#include "uFuncoesPAFECF.h"
#include "uGradeLista.h"
#include "uLibrary.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QVector<TDBGridColumn> kColunas = {
    {QStringLiteral("cod_dav"), QStringLiteral("DAV")},
    {QStringLiteral("data"), QStringLiteral("Data")},
    {QStringLiteral("cliente"), QStringLiteral("Cliente")},
    {QStringLiteral("valor"), QStringLiteral("Valor")},
    {QStringLiteral("desconto"), QStringLiteral("Desconto")},
    {QStringLiteral("valor_total"), QStringLiteral("Valor Total")},
};

// Each 9 demands a digit and the slashes are fixed, so the field's text still holds the slashes
// when nothing was typed; BtnLocalizarClick allows for that.
const QString cMascaraData = QStringLiteral("99/99/9999;_");

TField *F(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QLatin1String(nome));
}

bool TemRegistro(const TClientDataSet *cds) {
    // The order matters: the pointer is tested first, and a closed dataset is not asked for its
    // rows.
    return cds && cds->Active() && !cds->IsEmpty();
}

// One server statement on the document, its number bound.
void Prepara(TSQLQuery &q, const QString &sql, int numero) {
    // The statement runs on the server connection, so it takes no part in the till's transaction.
    // The query must be a fresh one, since the text is added to whatever SQL it already holds, and
    // the text must contain :pDAV.
    q.SQLConnection = gConexaoServidor;
    q.SQL().Add(sql);
    q.ParamByName(QStringLiteral("pDAV"))->SetAsInteger(numero);
}

} // namespace

TFrmCupomDAVSRV::TFrmCupomDAVSRV(QWidget *parent) : TFrmPadrao(parent) {
    setObjectName(QStringLiteral("FrmCupomDAVSRV"));
    setWindowTitle(QStringLiteral("Impressão de DAV do Servidor"));
    QryDAV = new TSQLQuery(this);
    QryDAV->SQLConnection = gConexaoServidor;
    // Rows travel from QryDAV through the provider into CdsDAV, which is what the grid shows; Abre
    // changes the SQL at one end and opens the other.
    DspDAV = new TDataSetProvider(this);
    DspDAV->DataSet = QryDAV;
    CdsDAV = new TClientDataSet(this);
    CdsDAV->SetName(QStringLiteral("CdsDAV"));
    CdsDAV->Provider = DspDAV;

    CbxTipoPesq = new QComboBox(this);
    CbxTipoPesq->addItems({QStringLiteral("Sem filtro de dados"), QStringLiteral("Data de emissão"),
                           QStringLiteral("Número do DAV")});
    // Chosen before the change signal is connected, so CbxTipoPesqChange does not run here and the
    // date mask is set by hand below.
    CbxTipoPesq->setCurrentIndex(tpData);
    EdtLocalizar = new QLineEdit(this);
    EdtLocalizar->setObjectName(QStringLiteral("EdtLocalizar"));
    EdtLocalizar->setInputMask(cMascaraData);
    BtnLocalizar = new QPushButton(QStringLiteral("Localizar"), this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Localizar por"), this));
    topo->addWidget(CbxTipoPesq);
    topo->addWidget(EdtLocalizar);
    topo->addWidget(BtnLocalizar);
    FModelo = new TDBGridModel(CdsDAV, this);
    FModelo->SetColumns(kColunas);
    GrdDAV = NovaGradeLista(this, FModelo, CdsDAV, [this] { BtnImprimirClick(); });
    GrdDAV->setObjectName(QStringLiteral("GrdDAV"));
    BtnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(BtnImprimir);
    botoes->addWidget(BtnFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(new QLabel(QStringLiteral(" DAV's emitidos no servidor "), this));
    layout->addWidget(GrdDAV);
    layout->addLayout(botoes);
    resize(760, 440);
    GuardedConnect(CbxTipoPesq, &QComboBox::currentIndexChanged, this, [this](int) { CbxTipoPesqChange(); });
    GuardedConnect(BtnLocalizar, &QPushButton::clicked, this, [this] { BtnLocalizarClick(); });
    GuardedConnect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    GuardedConnect(BtnFechar, &QPushButton::clicked, this, [this] { SetModalResult(*this, mrCancel); });
}

TFrmCupomDAVSRV::~TFrmCupomDAVSRV() = default;

void TFrmCupomDAVSRV::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    if (event->spontaneous()) return;
    Guard([this] {
        // The date is only offered for a later search: the first list is opened without a filter
        // and shows the pending documents of all dates.
        EdtLocalizar->setText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), DataAtual()));
        if (Conecta()) Abre(QString(), QVariant());
    });
}

bool TFrmCupomDAVSRV::Conecta() {
    try {
        ReconectaServidor();
        // Taken from the global again after the reconnection, so the query does not stay on an
        // earlier connection object.
        QryDAV->SQLConnection = gConexaoServidor;
        return true;
    } catch (const std::exception &e) {
        ShowMessage(QStringLiteral("Falha ao tentar conectar com banco de dados do \"SERVIDOR\". Falha: ") +
                    TextoFalhaServidor(e));
        return false;
    }
}

void TFrmCupomDAVSRV::hideEvent(QHideEvent *event) {
    CdsDAV->Close();
    TFrmPadrao::hideEvent(event);
}

// filtro is empty or a condition that starts with "and", because it is appended to the where
// clause. A valid valor requires :pValor in filtro; an invalid QVariant means there is no
// parameter. For example "and cod_dav = :pValor" with 120 narrows the pending documents to number
// 120.
void TFrmCupomDAVSRV::Abre(const QString &filtro, const QVariant &valor) {
    CdsDAV->Close();
    QryDAV->Close();
    QryDAV->SQL().Clear();
    QryDAV->SQL().Add(QStringLiteral("SELECT * FROM dav "));
    QryDAV->SQL().Add(QStringLiteral("where fechado = true and impresso = false"));
    if (!filtro.isEmpty()) QryDAV->SQL().Add(filtro);
    // Must follow the complete SQL text: it brings the query's parameters into CdsDAV, and without
    // it ParamByName would not find the pValor of the new filter.
    CdsDAV->FetchParams();
    if (valor.isValid()) {
        TParam *p = CdsDAV->ParamByName(QStringLiteral("pValor"));
        // An int is bound as a number and anything else as a date, so a filter on another type
        // needs its own branch.
        if (valor.typeId() == QMetaType::Int)
            p->SetAsInteger(valor.toInt());
        else
            p->SetAsDateTime(QDateTimeToDateTime(valor.toDateTime()));
    }
    CdsDAV->Open();
    MostraGradeLista(GrdDAV, FModelo);
}

void TFrmCupomDAVSRV::CbxTipoPesqChange() {
    switch (CbxTipoPesq->currentIndex()) {
    case tpSemFiltro:
        EdtLocalizar->setVisible(false);
        break;
    case tpData:
        EdtLocalizar->setVisible(true);
        EdtLocalizar->setInputMask(cMascaraData);
        break;
    default:
        EdtLocalizar->setVisible(true);
        EdtLocalizar->setInputMask(QString());
        // Cleared once the mask is gone, because a date left over from the other search would not
        // be a document number.
        EdtLocalizar->clear();
        break;
    }
}

// The server is contacted again unless the connection exists, is open and is the one QryDAV uses.
// If that fails, Conecta has already told the operator and the search ends.
void TFrmCupomDAVSRV::BtnLocalizarClick() {
    // A list shown without the server tries to reach it again first.
    if (!(gConexaoServidor && gConexaoServidor->Connected() && QryDAV->SQLConnection == gConexaoServidor) &&
        !Conecta())
        return;
    switch (CbxTipoPesq->currentIndex()) {
    case tpSemFiltro:
        Abre(QString(), QVariant());
        return;
    case tpData: {
        const QString texto = EdtLocalizar->text();
        QString digitos;
        // The digits are collected because an untouched field is not an empty text: the mask's
        // slashes remain. A date with some digits missing gets past this test and is judged by
        // StrToDate.
        for (const QChar ch : texto)
            if (ch.isDigit()) digitos += ch;
        if (digitos.isEmpty()) {
            MessageDlg(QStringLiteral("É necessário informar uma data!"), mtWarning, mbOK);
            return;
        }
        Abre(QStringLiteral("and data = :pValor"), DateTimeToQDateTime(StrToDate(Trim(texto))));
        return;
    }
    default: {
        // The typed number travels as a value; a text that is no number finds nothing.
        bool ok = false;
        // ok is false for an empty text, for "12a" and for a number too large for int. The list is
        // then reopened with "and false", so it becomes empty instead of keeping the previous
        // result.
        const int numero = Trim(EdtLocalizar->text()).toInt(&ok);
        if (ok)
            Abre(QStringLiteral("and cod_dav = :pValor"), numero);
        else
            Abre(QStringLiteral("and false"), QVariant());
        return;
    }
    }
}

void TFrmCupomDAVSRV::BtnImprimirClick() {
    if (!LinhaAtualLista(GrdDAV, CdsDAV)) return;
    // If the copy throws, the screen is not closed and sIDZelimo keeps its value. The copy may
    // also return 0 for a document no longer on the server, so the caller must look at sIDZelimo
    // even after mrOk.
    sIDZelimo = CopiaDAVServidor(CdsDAV->FieldByName(QStringLiteral("cod_dav"))->AsInteger());
    SetModalResult(*this, mrOk);
}

void TFrmCupomDAVSRV::FormKeyDown(int &key, Qt::KeyboardModifiers) {
    // Enter counts as printing only while the grid has the focus; in the search field it must not
    // start a copy.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && GrdDAV->hasFocus()) {
        key = 0;
        Guard([this] { BtnImprimirClick(); });
    }
}

namespace {

// The document's header as a new zelimo, saved in the copy's transaction: its id.
int CopiaCabecalhoDAV(TDataSet &dav, int pNumDAV) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    dm.Dados_Zelimo(0, 0);
    z->Append();
    F(z, "IDCLIENTE")->SetAsInteger(F(&dav, "cod_cliente")->AsInteger());
    // When the contact is not found the zelimo keeps the customer's code alone, and the copy goes
    // on.
    if (dm.Dados_Contato(F(&dav, "cod_cliente")->AsInteger())) dm.PreencheDadosCliente(0);
    // Filled after PreencheDadosCliente, so the delivery address of the document is the one that
    // stays.
    const std::pair<const char *, const char *> entrega[] = {
        {"END_ENTREGA", "endereco"},      {"NUM_END_ENTREGA", "numero"}, {"COMPL_END_ENTREGA", "complemento"},
        {"BAIRRO_END_ENTREGA", "bairro"}, {"CID_END_ENTREGA", "cidade"}, {"UF_END_ENTREGA", "uf"},
        {"CEP_END_ENTREGA", "cep"}};
    for (const auto &[local, servidor] : entrega)
        F(z, local)->SetAsString(F(&dav, servidor)->AsString());
    // One reading of the clock serves all four columns, so date and time cannot fall on different
    // sides of midnight.
    const TDateTime agora = Now();
    for (const char *campo : {"DATA_ZELIMO", "HORA_ZELIMO", "DATA_ENTREGA", "HORA_ENTREGA"})
        F(z, campo)->SetAsDateTime(agora);
    F(z, "VALOR")->SetAsFloat(F(&dav, "valor")->AsFloat());
    F(z, "DESCONTO_PROD")->SetAsFloat(F(&dav, "desconto")->AsFloat());
    F(z, "VALOR_TOTAL")->SetAsFloat(F(&dav, "valor_total")->AsFloat());
    // The document's number in its own column: ID_MESA marks a restaurant table, whose cancel would reopen a
    // table of that id.
    F(z, "NUMDAV")->SetAsString(QString::number(pNumDAV));
    F(z, "ID_VENDEDOR")->SetAsInteger(F(&dav, "cod_funcionario")->AsInteger());
    F(z, "CONFIRMADA")->SetAsString(QStringLiteral("S"));
    if (!GravaNaTransacao(z)) throw Exception(QStringLiteral("Erro ao gravar o zelimo do DAV!"));
    const int id = F(z, "ID")->AsInteger();
    // The item dataset is opened on the new zelimo here, because CopiaItemDAV adds its lines to it
    // next.
    dm.Dados_ZelimoItens(id);
    return id;
}

// One document line as an item at the document's values, and the zelimo's tax burden grown by it.
void CopiaItemDAV(TDataSet &item) {
    TDmVarnel &dm = *DmVarnel;
    TClientDataSet *z = dm.CdsZelimos;
    // The server's line carries the product's key in the column contador.
    const int idProduto = F(&item, "contador")->AsInteger();
    // A line that cannot become an item stops the copy.
    if (!dm.Dados_Produto(idProduto))
        throw Exception(QStringLiteral("Produto %1 do DAV não encontrado no cadastro!").arg(idProduto));
    dm.Dados_NCM(F(dm.CdsProdutos, "CODIGO_NCM")->AsString(), F(dm.CdsProdutos, "EXCECAO_NCM")->AsInteger());
    // Without an NCM row the rate is 0: the item is still copied and adds nothing to the tax
    // burden.
    const double aliquota = TemRegistro(dm.CdsNCM) ? F(dm.CdsNCM, "ALIQ_NACIONAL")->AsFloat() : 0.0;
    if (!dm.InsereItemCupom(F(&item, "quantidade")->AsFloat(), 0, 0, 0))
        throw Exception(
            QStringLiteral("O produto %1 do DAV não pôde ser incluído no zelimo!").arg(idProduto));
    TClientDataSet *linhas = dm.CdsZelimoItens;
    // The line just inserted is found by the current item number; the last line is the fallback.
    if (!linhas->Locate(QStringLiteral("NUM_ITEM"), dm.sNumItem)) linhas->Last();
    linhas->Edit();
    // The document's price, discount and total replace what the insertion put there, so the
    // customer pays what the DAV says.
    F(linhas, "VALOR")->SetAsFloat(F(&item, "valor")->AsFloat());
    F(linhas, "DESCONTO")->SetAsFloat(F(&item, "desconto")->AsFloat());
    F(linhas, "VALOR_TOTAL")->SetAsFloat(F(&item, "valor_total")->AsFloat());
    F(linhas, "SINCRONIZADO")->SetAsString(QStringLiteral("S"));
    if (!GravaNaTransacao(linhas)) throw Exception(QStringLiteral("Erro ao gravar o item do DAV!"));
    // With VALOR 10, QUANTIDADE 3, DESCONTO 2 and ACRESCIMO 0 the total is 28; at a rate of 13.5
    // the zelimo's VALOR_CARGA_TRIB grows by 3.78.
    const double total = ArredondaABNT(
        dm.PAFECF->gDecimais, F(linhas, "VALOR")->AsFloat() * F(linhas, "QUANTIDADE")->AsFloat() -
                                  F(linhas, "DESCONTO")->AsFloat() + F(linhas, "ACRESCIMO")->AsFloat());
    z->Edit();
    TField *carga = F(z, "VALOR_CARGA_TRIB");
    // Added to the running value, so the zelimo must still be the current row of CdsZelimos while
    // the items are copied.
    carga->SetAsFloat(carga->AsFloat() + aliquota * total / 100);
    if (!GravaNaTransacao(z)) throw Exception(QStringLiteral("Erro ao gravar o zelimo do DAV!"));
}

// One document payment as a payment of the new zelimo, not yet confirmed; a card one goes to the manager.
void CopiaPagamentoDAV(TDataSet &pagamento) {
    TClientDataSet *fp = DmVarnel->CdsZelimoFP;
    // CdsZelimoFP must already be open; CopiaDAVServidor sees to that before the first payment.
    fp->Append();
    const int tipo = F(&pagamento, "tipo_documento")->AsInteger();
    F(fp, "VALOR")->SetAsFloat(F(&pagamento, "valor")->AsFloat());
    F(fp, "TROCO")->SetAsFloat(F(&pagamento, "troco")->AsFloat());
    F(fp, "TIPO_DOCUMENTO")->SetAsInteger(tipo);
    F(fp, "DESCRICAO")->SetAsString(F(&pagamento, "descricao")->AsString());
    F(fp, "CONFIRMADO")->SetAsString(QStringLiteral("N"));
    F(fp, "DESCONTO")->SetAsFloat(0);
    for (const char *campo : {"COO", "CCF", "GNF"})
        F(fp, campo)->SetAsInteger(0);
    F(fp, "NUMSERIEECF")->SetAsString(QString());
    // Type 2 is the one marked "S"; every other type gets "N".
    F(fp, "VINCULAR")->SetAsString(tipo == 2 ? QStringLiteral("S") : QStringLiteral("N"));
    if (!GravaNaTransacao(fp)) throw Exception(QStringLiteral("Erro ao gravar o pagamento do DAV!"));
}

// Each row of a statement on the document, in the server's order, through one step of the copy.
void CopiaLinhasDAV(const QString &sql, int pNumDAV, void (*copia)(TDataSet &)) {
    TSQLQuery linhas;
    Prepara(linhas, sql, pNumDAV);
    linhas.Open();
    // An exception from a step leaves the loop at once and reaches the catch in CopiaDAVServidor,
    // so the remaining rows are not copied.
    for (; !linhas.Eof(); linhas.Next())
        copia(linhas);
}

// A copy that failed leaves nothing in memory, and the document unprinted for the till that took it.
void DesfazCopiaDAV(int pNumDAV, int numItemAnterior) noexcept {
    TDmVarnel &dm = *DmVarnel;
    // Pending edits are dropped first, so that the datasets are not still in edit state when they
    // are loaded again below.
    for (TClientDataSet *cds : {dm.CdsZelimos, dm.CdsZelimoItens, dm.CdsZelimoFP})
        if (cds->IsEditing()) cds->Cancel();
    // The item counter lives in the data module and outlasts the copy, so it goes back to the
    // value taken before the first insertion.
    dm.sNumItem = numItemAnterior;
    // An exception leaving a noexcept function ends the program, so a failed reload or server
    // update is swallowed here.
    try {
        dm.Dados_Zelimo(0, 0);
        dm.Dados_ZelimoItens(0);
        dm.Dados_ZelimoFP(0);
        TSQLQuery solta;
        Prepara(solta, QStringLiteral("update dav set impresso = false where cod_dav = :pDAV"), pNumDAV);
        solta.ExecSQL();
    } catch (...) {
        // The failure of the copy is the one the caller sees.
    }
}

} // namespace

int TFrmCupomDAVSRV::CopiaDAVServidor(int pNumDAV) {
    TSQLQuery dav;
    Prepara(dav, QStringLiteral("select * from dav where cod_dav = :pDAV"), pNumDAV);
    dav.Open();
    // Nothing has been marked or written yet, so there is nothing to undo.
    if (dav.IsEmpty()) return 0;

    // Marked first, so two tills never sell the same document.
    TSQLQuery marca;
    Prepara(marca,
            QStringLiteral("update dav set impresso = true where cod_dav = :pDAV and impresso = false"),
            pNumDAV);
    // Test and mark are one statement, and the row count tells who won. If two tills read document
    // 120 together, the first update changes 1 row and the second 0, which throws. The throw
    // stands before the try on purpose of order: the cleanup would otherwise remove the other
    // till's mark.
    if (marca.ExecSQL() != 1)
        throw Exception(QStringLiteral("Este DAV já foi impresso por outro caixa. Verifique!"));

    const int numItemAnterior = DmVarnel->sNumItem;
    try {
        // The zelimo, its lines and its payments commit together or not at all.
        TTransacao transacao;
        const int id = CopiaCabecalhoDAV(dav, pNumDAV);
        CopiaLinhasDAV(QStringLiteral("select * from dav_item where cod_dav = :pDAV order by cod_dav_item"),
                       pNumDAV, CopiaItemDAV);
        // Opened with id 0 before the payments, which are then appended to it.
        DmVarnel->Dados_ZelimoFP(0);
        CopiaLinhasDAV(QStringLiteral("select * from dav_fp where cod_dav = :pDAV order by cod_dav_fp"),
                       pNumDAV, CopiaPagamentoDAV);
        // Reached only when header, items and payments were all saved; an exception skips it, and
        // the transaction object goes out of scope unconfirmed.
        transacao.Confirma();
        return id;
    } catch (...) {
        // By now the transaction object has been destroyed, so the datasets are reloaded after the
        // till's transaction has ended. The original exception is then thrown on to the caller.
        DesfazCopiaDAV(pNumDAV, numItemAnterior);
        throw;
    }
}
