#include "uFrmAltItemZelimo.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "EventGuard.h"
#include "SysUtils.h"
#include "uDmVarnel.h"
#include "uLibrary.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The values of a line the operator may change. Keys, the digest, the cancel flag, taxes and totals stay
// as the item rules set them: the rules recompute them from these on every post.
const char *const kColunasEditaveis[] = {"QUANTIDADE", "VALOR", "DESCONTO", "ACRESCIMO"};

// The item grid: every column shown, the value columns editable; each edit posts the line through the
// item rules (totals, taxes, digest), a refused line goes back to what it held.
class TItensModel : public TDBGridModel {
public:
    using TDBGridModel::TDBGridModel;

    Qt::ItemFlags flags(const QModelIndex &index) const override {
        Qt::ItemFlags f = TDBGridModel::flags(index);
        const TField *campo = ColumnField(index.column());
        if (campo && TFrmAltItemZelimo::ColunaEditavel(campo->FieldName())) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::EditRole) return TDBGridModel::data(index, role);
        const TField *campo = ColumnField(index.column());
        if (!campo || !DataSet()->Active()) return {};
        return campo->TextOf(DataSet()->RowValue(index.row(), campo->Index()));
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
        TDataSet *itens = DataSet();
        TField *campo = ColumnField(index.column());
        const bool gravou = Guard([&] {
            itens->SetRecNo(index.row() + 1);
            // Before the edit starts; the amounts as the cashier types them (thousand points where they
            // group), a quantity as any other typed number.
            const QString texto = value.toString();
            const double valor =
                campo->FieldName().compare(QLatin1String("QUANTIDADE"), Qt::CaseInsensitive) == 0
                    ? StrToFloat(texto.trimmed())
                    : StrToValor(texto);
            itens->Edit();
            campo->SetAsFloat(valor);
            itens->Post();
        });
        if (!gravou && itens->IsEditing()) itens->Cancel();
        return gravou;
    }
};

} // namespace

TFrmAltItemZelimo::TFrmAltItemZelimo(QWidget *parent) : TFrmPadrao(parent) {
    setWindowTitle(QStringLiteral("Alterar valor do item do zelimo"));
    GrdItens = new QTableView(this);
    GrdItens->setSelectionBehavior(QAbstractItemView::SelectItems);
    GrdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    GrdItens->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    if (DmVarnel) GrdItens->setModel(new TItensModel(DmVarnel->CdsZelimoItens, this));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnFechar->setAutoDefault(false);
    auto *layBotoes = new QHBoxLayout;
    layBotoes->addStretch();
    layBotoes->addWidget(BtnFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GrdItens, 1);
    layout->addLayout(layBotoes);
    resize(800, 400);
    GuardedConnect(BtnFechar, &QPushButton::clicked, this, [this] { close(); });
}

TFrmAltItemZelimo::~TFrmAltItemZelimo() = default;

bool TFrmAltItemZelimo::ColunaEditavel(const QString &campo) {
    for (const char *coluna : kColunasEditaveis)
        if (campo.compare(QLatin1String(coluna), Qt::CaseInsensitive) == 0) return true;
    return false;
}

void TFrmAltItemZelimo::showEvent(QShowEvent *event) {
    TFrmPadrao::showEvent(event);
    Guard([this] { DmVarnel->Dados_ZelimoItens(sIDZelimo); });
}

void TFrmAltItemZelimo::done(int resultado) {
    // Closing saves the lines as edited. A failed save was shown and rolled back; the caller reloads the
    // zelimo from the till database afterwards.
    Guard([this] {
        if (GrdItens->model()) GrdItens->setCurrentIndex(QModelIndex()); // ends an open cell edit
        TClientDataSet *itens = DmVarnel->CdsZelimoItens;
        if (itens->Active()) GravaTransacao(itens);
    });
    TFrmPadrao::done(resultado);
}
