// The grid title click and the enabling of the record-editing buttons by the dataset's state.
#include "uLibrary.h"

#include "DBClient.h"
#include "DBGrids.h"
#include "uFrameBotoes.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QTableView>

namespace {

// $FFBB77 of the system: blue FF, green BB, red 77.
const QColor cCorTituloOrdenado(0x77, 0xBB, 0xFF);

// The field a grid column shows: the grid model's own column field; for other models the user role of the
// title when it gives one, else the title text.
QString CampoDaColuna(const QAbstractItemModel &modelo, int coluna) {
    if (const auto *grade = qobject_cast<const TDBGridModel *>(&modelo)) {
        const TField *campo = grade->ColumnField(coluna);
        return campo ? campo->FieldName() : QString();
    }
    const QVariant campo = modelo.headerData(coluna, Qt::Horizontal, Qt::UserRole);
    if (campo.isValid() && !campo.toString().isEmpty()) return campo.toString();
    return modelo.headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString();
}

} // namespace

// The title colours: the grid model keeps its own, other models take them as header data.
static void PintaTitulo(QAbstractItemModel &modelo, int coluna, const QColor &cor) {
    if (auto *grade = qobject_cast<TDBGridModel *>(&modelo))
        grade->SetTitleColor(coluna, cor);
    else
        modelo.setHeaderData(coluna, Qt::Horizontal, cor, Qt::BackgroundRole);
}

void OrdenaGridColuna(TClientDataSet *dataset, QTableView *grade, int coluna) {
    if (!dataset || !grade || !grade->model() || !dataset->Active()) return;
    QAbstractItemModel &modelo = *grade->model();
    const QColor corBotao = QApplication::palette().color(QPalette::Button);
    for (int i = 0; i < modelo.columnCount(); ++i)
        PintaTitulo(modelo, i, corBotao);
    const TField *campo = dataset->FindField(CampoDaColuna(modelo, coluna));
    if (!campo || IsBlobType(campo->DataType()) || campo->Calculated()) return;
    dataset->SetIndexFieldNames(campo->FieldName());
    PintaTitulo(modelo, coluna, cCorTituloOrdenado);
}

void HabilitaBotoesFrame(TFrameBotoes *frame, TDataSet *dataset) {
    if (!frame || !dataset || !dataset->Active()) return;
    const bool editando = dataset->IsEditing();
    const auto habilita = [](TBitBtn *botao, bool ligado) {
        if (botao->Tag == 0) botao->setEnabled(ligado);
    };
    habilita(frame->BtnExcluir, !dataset->IsEmpty());
    frame->BtnCancelar->setEnabled(editando); // follows the state whatever its Tag
    habilita(frame->BtnConfirmar, editando);
    habilita(frame->BtnIncluir, !editando);
}
