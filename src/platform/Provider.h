// The provider: applies a client dataset's change log to its table, locating rows by key only.
#pragma once

#include "SqlExpr.h"

#include <QHash>
#include <QSet>

class TClientDataSet;

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

class TDataSetProvider : public QObject {
    Q_OBJECT
public:
    explicit TDataSetProvider(QObject *parent = nullptr) : QObject(parent) {}

    TSQLQuery *DataSet = nullptr;
    // The table the changes go to: the name the table-name event gives, or, when empty, the first table
    // after FROM in the query's SQL.
    QString TableName;
    TUpdateMode UpdateMode = upWhereKeyOnly;

    QString ResolveTableName() const;

    // Applies every pending entry in log order inside one transaction of the query's connection: its own
    // when none is open (the first failure undoes them all and raises), else the open one, whose owner
    // undoes it on the failure that raises. A modified row writes only the columns whose values differ as
    // the table holds them; a row with none writes nothing.
    void ApplyUpdates(TClientDataSet *dataSet);

    // The dataset's current row as its table holds it now, found by its key: (field index, value) for each
    // field the table holds. Raises when the table no longer holds the row.
    std::vector<std::pair<int, QVariant>> ReadCurrentRow(TClientDataSet *dataSet);

private:
    struct Statement {
        QString Text;
        QVector<QVariant> Binds;
    };
    QString ColumnName(const QString &table, const QString &field);
    void LoadColumns(const QString &table);
    bool Writable(const QString &table, const TField *field);
    static QVariant BindValue(const TField *field, const QVariant &value);
    std::vector<bool> KeyFields(TClientDataSet *dataSet, const QString &table);

    bool FixedChar(const QString &table, const TField *field) const;
    bool Win1252(const QString &table, const TField *field) const;
    QHash<QString, QHash<QString, QString>> FColumns; // table -> upper-case field name -> column name
    QHash<QString, QSet<QString>> FFixedChar;         // table -> its CHAR columns, upper case
    QHash<QString, QSet<QString>> FWin1252;           // table -> its text columns in WIN1252, upper case
    QHash<QString, QSet<QString>> FNotInTable;        // table -> fields still not in it after a new read
};
