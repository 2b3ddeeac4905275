/*
 * Serves a dataset to Qt's table views without keeping a copy: each cell is read from the dataset
 * row when the view asks for it. Both cells and headers go through ColumnField, which turns a
 * column position into a field, either from the listed columns or from the dataset's own order.
 * Dataset signals drive the refresh, a layout change resetting the model and a data change
 * repainting the cells. Title colours are held here by column position and reach the view through
 * headerData.
 */
#include "DBGrids.h"

#include <QColor>

TDBGridModel::TDBGridModel(TDataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent), FDataSet(dataSet) {
    if (!dataSet) return;
    connect(dataSet, &TDataSet::LayoutChanged, this, &TDBGridModel::Reset);
    // The whole grid is repainted whichever field changed. With no rows or columns the last index
    // would be -1, so nothing is emitted.
    connect(dataSet, &TDataSet::DataChanged, this, [this](TField *) {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
}

void TDBGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

void TDBGridModel::SetColumns(QVector<TDBGridColumn> columns) {
    beginResetModel();
    FColumns = std::move(columns);
    endResetModel();
}

TField *TDBGridModel::ColumnField(int column) const {
    if (!FDataSet || column < 0) return nullptr;
    if (FColumns.isEmpty()) return column < FDataSet->FieldCount() ? FDataSet->Fields(column) : nullptr;
    if (column >= FColumns.size()) return nullptr;
    // Looked up by name at each call, so a listed column whose field is absent shows empty cells.
    return FDataSet->FindField(FColumns[column].FieldName);
}

int TDBGridModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !FDataSet || !FDataSet->Active()) return 0;
    // The record being inserted is not yet counted, so 5 records show as 6 rows during an insert.
    return FDataSet->RecordCount() + (FDataSet->State() == dsInsert ? 1 : 0);
}

int TDBGridModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid() || !FDataSet) return 0;
    return FColumns.isEmpty() ? FDataSet->FieldCount() : int(FColumns.size());
}

// Callers must have checked FDataSet. A dataset without the field has no cancelled rows, and
// padding around the S is ignored.
bool TDBGridModel::RowCancelled(int row) const {
    TField *f = FDataSet->FindField(QStringLiteral("CANCELADO"));
    return f && FDataSet->RowValue(row, f->Index()).toString().trimmed() == QLatin1String("S");
}

QVariant TDBGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !FDataSet || !FDataSet->Active()) return {};
    TField *f = ColumnField(index.column());
    if (!f) return {};
    switch (role) {
    case Qt::DisplayRole:
        return f->DisplayTextOf(FDataSet->RowValue(index.row(), f->Index()));
    case Qt::ForegroundRole:
        // A valid colour from the handler wins even over the red of a cancelled row.
        if (OnCellColor) {
            const QColor c = OnCellColor(index.row(), f, FDataSet->RowValue(index.row(), f->Index()));
            if (c.isValid()) return c;
        }
        if (RowCancelled(index.row())) return QColor(Qt::red);
        return {};
    case Qt::TextAlignmentRole:
        if (IsIntegerType(f->DataType()) || IsFloatType(f->DataType()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

void TDBGridModel::SetTitleColor(int column, const QColor &color) {
    FTitleColors.insert(column, color);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void TDBGridModel::ResetTitleColors(const QColor &color) {
    FTitleColors.clear();
    FDefaultTitleColor = color;
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::BackgroundRole && orientation == Qt::Horizontal) {
        // The column's own colour comes first, then the default; if both are invalid, the style
        // paints the title.
        const QColor c = FTitleColors.value(section, FDefaultTitleColor);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    if (!FColumns.isEmpty() && section >= 0 && section < FColumns.size() &&
        !FColumns[section].Title.isEmpty())
        return FColumns[section].Title;
    TField *f = ColumnField(section);
    return f ? f->FieldName() : QVariant();
}
