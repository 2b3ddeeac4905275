// A read-only table model over a dataset for the grids: one column per field (or the listed ones), texts in
// the fields' display formats, rows of a cancelled record (CANCELADO 'S') in red, or the colours a screen's
// cell-colour handler gives.
#pragma once

#include "DB.h"

#include <QAbstractTableModel>
#include <functional>
#include <QColor>
#include <QHash>
#include <QPointer>

struct TDBGridColumn {
    QString FieldName;
    QString Title; // empty: the field name
};

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBGridModel(TDataSet *dataSet, QObject *parent = nullptr);

    TDataSet *DataSet() const { return FDataSet; }
    void SetColumns(QVector<TDBGridColumn> columns); // empty: every field in order
    TField *ColumnField(int column) const;           // nullptr when the dataset lacks it
    // Title colours (the sorted column's title is marked by the grid-title routine); invalid: the style's.
    void SetTitleColor(int column, const QColor &color);
    void ResetTitleColors(const QColor &color = QColor());
    QColor TitleColor(int column) const { return FTitleColors.value(column); }
    // The text colour of a cell (its row 0-based in the visible order, its field and stored value); an invalid
    // colour leaves the cell as the model draws it.
    std::function<QColor(int row, const TField *field, const QVariant &value)> OnCellColor;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void Reset();
    bool RowCancelled(int row) const;

    QPointer<TDataSet> FDataSet;
    QVector<TDBGridColumn> FColumns;
    QHash<int, QColor> FTitleColors;
    QColor FDefaultTitleColor;
};
