/*
 * Turns the pending changes of a client dataset into parameterised INSERT, UPDATE and DELETE
 * statements for one table, and reads a single row back by its key. ApplyUpdates and
 * ReadCurrentRow follow the same path: resolve the table, find the key fields, ask Writable which
 * fields the table holds, then build the SQL with ColumnName and BindValue. Writable loads the
 * names through LoadColumns, which also fills the CHAR and WIN1252 sets, so it has to run before
 * FixedChar, Win1252 and ColumnName can answer from the catalogue. What was read stays cached in
 * the provider under the table name.
 */
#include "Provider.h"

#include "DBClient.h"
#include "EsperaComando.h"
#include "Win1252.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool IsNullValue(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

// The driver binds a null text or byte array as NULL.
bool StoredAsNull(const QVariant &v) {
    // A null QString inside a valid QVariant does not count as null for the variant in Qt 6, so
    // text and byte arrays are unwrapped and asked themselves.
    if (IsNullValue(v)) return true;
    if (v.typeId() == QMetaType::QString) return v.toString().isNull();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().isNull();
    return false;
}

QStringView WithoutTrailingBlanks(const QString &s) {
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == QLatin1Char(' '))
        --end;
    return QStringView(s).left(end);
}

// Two values compared as the table will hold them: a null text is NULL, a CHAR column pads with blanks,
// a single-precision column keeps a float.
bool SameStored(const TField *field, bool fixedChar, const QVariant &a, const QVariant &b) {
    // Nulls are settled first: two nulls are equal whatever their types, and a null differs from
    // an empty text, so changing one into the other is still written.
    const bool na = StoredAsNull(a), nb = StoredAsNull(b);
    if (na || nb) return na == nb;
    // "AB" and "AB   " are the same value in a CHAR column; in other columns the blanks count and
    // the field is written.
    if (fixedChar && a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return WithoutTrailingBlanks(a.toString()) == WithoutTrailingBlanks(b.toString());
    // Both sides are narrowed to float, so 0.1 typed as a double equals the 0.1 that came back
    // from a single-precision column.
    if (field->DataType() == ftSingle) return float(a.toDouble()) == float(b.toDouble());
    return a == b;
}

} // namespace

// An explicit TableName wins and keeps its case. A name taken from the SQL is folded to upper case
// unless quoted, as Firebird does with plain identifiers: "from vendas v" gives VENDAS, while a
// quoted name keeps its case and its quotes. An empty result tells the caller that no table was
// found.
QString TDataSetProvider::ResolveTableName() const {
    if (!TableName.trimmed().isEmpty()) return TableName.trimmed();
    if (!DataSet) return QString();
    static const QRegularExpression from(QStringLiteral(R"(\bfrom\s+("[^"]+"|[A-Za-z_][A-Za-z0-9_$]*))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = from.match(DataSet->SQL().Text());
    if (!m.hasMatch()) return QString();
    const QString name = m.captured(1);
    return name.startsWith(QLatin1Char('"')) ? name : name.toUpper();
}

// Reads the table's description and replaces what was cached for it. The names come from the Qt
// driver; the CHAR and WIN1252 sets come from Firebird's own catalogue and stay empty on other
// databases. Raises before touching the cache when the wait reports that it ended the call.
void TDataSetProvider::LoadColumns(const QString &table) {
    QHash<QString, QString> columns;
    TSQLConnection *conn = DataSet->SQLConnection;
    TEsperaComando prazo(conn->Handle(), EsperaComandoMs(conn));
    const QSqlRecord rec = conn->Handle().driver()->record(table);
    if (prazo.Encerra()) throw EDatabaseError(prazo.Mensagem());
    // Keyed by the upper-case name for lookups, while the value keeps the exact case that
    // ColumnName must put between quotes.
    for (int i = 0; i < rec.count(); ++i)
        columns.insert(rec.fieldName(i).toUpper(), rec.fieldName(i));
    FColumns.insert(table, columns);
    // Firebird's CHAR columns (field type 14) and its text columns in WIN1252 (character set 53).
    constexpr int cTipoChar = 14, cConjuntoWin1252 = 53;
    QSet<QString> fixed, win1252;
    if (conn->IsFirebird() && !columns.isEmpty()) {
        QSqlQuery q(conn->Handle());
        q.setForwardOnly(true);
        // The catalogue pads its names with blanks, hence the trim; without it no field name would
        // match.
        q.prepare(QStringLiteral("select trim(r.rdb$field_name), f.rdb$field_type, f.rdb$character_set_id "
                                 "from rdb$relation_fields r "
                                 "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                 "where r.rdb$relation_name = ?"));
        // The catalogue holds bare names, so the quotes of a quoted table name are cut off before
        // it is bound.
        q.addBindValue(table.startsWith(QLatin1Char('"')) ? table.mid(1, table.size() - 2) : table);
        // A failed query leaves both sets empty: the columns are then compared without the blank
        // rule and texts go out without the character check.
        if (q.exec())
            while (q.next()) {
                const QString nome = q.value(0).toString().toUpper();
                if (q.value(1).toInt() == cTipoChar) fixed.insert(nome);
                // Columns that are not text have no character set, and the null is tested so that
                // it is not read as the number 0.
                if (!q.isNull(2) && q.value(2).toInt() == cConjuntoWin1252) win1252.insert(nome);
            }
    }
    FFixedChar.insert(table, fixed);
    FWin1252.insert(table, win1252);
}

// Answers from the cache and reads nothing itself; a table not loaded yet gives false.
bool TDataSetProvider::FixedChar(const QString &table, const TField *field) const {
    const auto it = FFixedChar.constFind(table);
    return it != FFixedChar.constEnd() && it->contains(field->FieldName().toUpper());
}

bool TDataSetProvider::Win1252(const QString &table, const TField *field) const {
    const auto it = FWin1252.constFind(table);
    return it != FWin1252.constEnd() && it->contains(field->FieldName().toUpper());
}

// Decides whether a field may appear in a statement. Calculated and read-only fields are out at
// once; the others are looked up by upper-case name, with at most one new read of the catalogue
// for a name that is missing.
bool TDataSetProvider::Writable(const QString &table, const TField *field) {
    if (field->Calculated() || field->ReadOnly()) return false;
    // No names yet, or none read (the connection had lost its server): asked again.
    if (FColumns.value(table).isEmpty()) LoadColumns(table);
    const auto &columns = FColumns[table];
    const QString name = field->FieldName().toUpper();
    // A field the table does not hold (a joined column) is never written; an unreadable table writes all.
    if (columns.isEmpty() || columns.contains(name)) return true;
    // The schema may have grown since the names were read: they are read again, once for each such field
    // (a joined column of a dataset saved at every sale would otherwise read the catalogue at every save).
    QSet<QString> &ausentes = FNotInTable[table];
    // LoadColumns does not touch FNotInTable, so this reference stays valid across the call below.
    if (ausentes.contains(name)) return false;
    LoadColumns(table);
    const bool tem = FColumns[table].contains(name);
    if (!tem) ausentes.insert(name);
    return tem;
}

// Gives the column in quotes with the case the table uses, which makes mixed-case and reserved
// names work. With no cached entry the field name goes out as it stands, without quotes.
QString TDataSetProvider::ColumnName(const QString &table, const QString &field) {
    const auto &columns = FColumns[table];
    const auto it = columns.constFind(field.toUpper());
    if (it == columns.constEnd()) return field;
    return QLatin1Char('"') + *it + QLatin1Char('"');
}

// Date and time fields hold their value as a number of days, so it is converted to the Qt type
// that the driver binds as a date, a time or both. Any null becomes a null text, which the driver
// sends as NULL.
QVariant TDataSetProvider::BindValue(const TField *field, const QVariant &value) {
    if (IsNullValue(value)) return QVariant(QMetaType::fromType<QString>());
    switch (field->DataType()) {
    case ftDate:
        return DateTimeToQDate(value.toDouble());
    case ftTime:
        return DateTimeToQTime(value.toDouble());
    case ftDateTime:
    case ftTimeStamp:
        return DateTimeToQDateTime(value.toDouble());
    default:
        return value;
    }
}

// The key fields: those flagged so; with none flagged, the table's primary key (as the platform asks the
// table for its key fields). A table without either cannot locate a row.
std::vector<bool> TDataSetProvider::KeyFields(TClientDataSet *dataSet, const QString &table) {
    const int fieldCount = dataSet->FieldCount();
    std::vector<bool> isKey(size_t(fieldCount), false);
    bool anyKey = false;
    // The assignment inside the expression records the flag of this field while anyKey gathers
    // whether one was found at all.
    for (int i = 0; i < fieldCount; ++i)
        anyKey |= (isKey[size_t(i)] = dataSet->Fields(i)->IsKey());
    if (!anyKey) {
        TSQLConnection *conn = DataSet->SQLConnection;
        TEsperaComando prazo(conn->Handle(), EsperaComandoMs(conn));
        const QSqlIndex primary = conn->Handle().driver()->primaryIndex(table);
        if (prazo.Encerra()) throw EDatabaseError(prazo.Mensagem());
        // Key columns are matched to dataset fields by name; the result is indexed by field
        // position, not by position in the key.
        for (int k = 0; k < primary.count(); ++k)
            if (TField *f = dataSet->FindField(primary.fieldName(k))) isKey[size_t(f->Index())] = true;
    }
    return isKey;
}

// Builds one SELECT over the writable fields with the key in the WHERE clause, and pairs its
// columns with the field indexes. The key is taken from the values the dataset shows now, not from
// the original ones that ApplyUpdates uses.
std::vector<std::pair<int, QVariant>> TDataSetProvider::ReadCurrentRow(TClientDataSet *dataSet) {
    if (!DataSet || !DataSet->SQLConnection)
        throw EDatabaseError(QStringLiteral("%1: Propriedade SQLConnection ausente").arg(objectName()));
    const QString table = ResolveTableName();
    if (table.isEmpty()) throw EDatabaseError(QStringLiteral("Não é possível determinar o nome da tabela"));
    const std::vector<bool> isKey = KeyFields(dataSet, table);
    TSQLQuery q;
    q.SQLConnection = DataSet->SQLConnection;
    QStringList columns, where;
    std::vector<int> fields;
    QVector<QVariant> keys;
    std::vector<const TField *> keyFields;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField *f = dataSet->Fields(i);
        // Skipped fields make the query's columns and the dataset's fields run on different
        // numbers; the vector of indexes filled below keeps the link.
        if (!Writable(table, f)) continue;
        columns << ColumnName(table, f->FieldName());
        fields.push_back(i);
        if (!isKey[size_t(i)]) continue;
        // "= NULL" matches no row in SQL, so a null key part needs IS NULL and takes no parameter.
        // For keys A = 5, B null and C = 7 the clause is A = :k0 AND B IS NULL AND C = :k1.
        if (f->IsNull()) {
            where << ColumnName(table, f->FieldName()) + QStringLiteral(" IS NULL");
        } else {
            where << ColumnName(table, f->FieldName()) + QStringLiteral(" = :k%1").arg(keys.size());
            keys << f->Value();
            keyFields.push_back(f);
        }
    }
    if (where.isEmpty())
        throw EDatabaseError(
            QStringLiteral("Não é possível localizar o registro. Nenhuma chave especificada"));
    q.SQL().Add(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                    .arg(columns.join(QStringLiteral(", ")), table, where.join(QStringLiteral(" AND "))));
    // The names k0, k1 and so on were numbered by the size of this list before each append, so
    // position k is the parameter of the same number.
    for (int k = 0; k < keys.size(); ++k)
        q.ParamByName(QStringLiteral("k%1").arg(k))->SetValue(BindValue(keyFields[size_t(k)], keys[k]));
    q.Open();
    if (q.IsEmpty())
        throw EDatabaseError(QStringLiteral("Registro não encontrado ou alterado por outro usuário"));
    std::vector<std::pair<int, QVariant>> values;
    for (size_t c = 0; c < fields.size(); ++c)
        values.emplace_back(fields[c], q.Fields(int(c))->Value());
    return values;
}

// Works in two stages: the whole log becomes statements first, then these run in one transaction.
// An error in building, such as a missing key or a character the column cannot hold, therefore
// leaves the database untouched.
void TDataSetProvider::ApplyUpdates(TClientDataSet *dataSet) {
    if (!DataSet || !DataSet->SQLConnection)
        throw EDatabaseError(QStringLiteral("%1: Propriedade SQLConnection ausente").arg(objectName()));
    const QString table = ResolveTableName();
    if (table.isEmpty()) throw EDatabaseError(QStringLiteral("Não é possível determinar o nome da tabela"));
    TSQLConnection *conn = DataSet->SQLConnection;

    // Build every statement first: no handler runs while the statements go out.
    std::vector<Statement> statements;
    const std::vector<TDataRow *> delta = dataSet->Delta();
    const int fieldCount = dataSet->FieldCount();
    const std::vector<bool> isKey = KeyFields(dataSet, table);
    // Appends the WHERE clause built from the original key values, since the row in the table
    // still has the old key. Changing key 5 to 6 gives SET "ID" = ? WHERE "ID" = ? with the binds
    // 6 and 5. It must be called after the SET part, because the binds are positional.
    auto keyWhere = [&](const TDataRow *row, Statement &st) {
        QStringList parts;
        for (int i = 0; i < fieldCount; ++i) {
            TField *f = dataSet->Fields(i);
            if (!isKey[size_t(i)] || f->Calculated()) continue;
            const QVariant &orig = row->Original[i];
            if (IsNullValue(orig)) {
                parts << ColumnName(table, f->FieldName()) + QStringLiteral(" IS NULL");
            } else {
                parts << ColumnName(table, f->FieldName()) + QStringLiteral(" = ?");
                st.Binds << BindValue(f, orig);
            }
        }
        // Without this stop an UPDATE or DELETE would go out with no condition and hit the whole
        // table.
        if (parts.isEmpty())
            throw EDatabaseError(
                QStringLiteral("Não é possível localizar o registro. Nenhuma chave especificada"));
        st.Text += QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
    };
    // What each field is to the table, asked once for the whole log.
    std::vector<bool> writable(static_cast<size_t>(fieldCount)), fixedChar(static_cast<size_t>(fieldCount)),
        win1252(static_cast<size_t>(fieldCount));
    if (!delta.empty())
        for (int i = 0; i < fieldCount; ++i) {
            // Writable goes first because it may load the sets that the next two calls look into.
            writable[size_t(i)] = Writable(table, dataSet->Fields(i));
            fixedChar[size_t(i)] = FixedChar(table, dataSet->Fields(i));
            win1252[size_t(i)] = Win1252(table, dataSet->Fields(i));
        }
    // A typed text the column's character set cannot hold is told in the terminal's words before anything
    // is written (the engine's own answer is English and names no field).
    const auto guarda = [&](int i, const QVariant &valor) {
        if (!win1252[size_t(i)] || valor.typeId() != QMetaType::QString) return;
        const QString texto = valor.toString();
        if (const QString c = PrimeiroForaDoAnsi(texto); !c.isEmpty())
            throw EDatabaseError(
                QStringLiteral("Não foi possível gravar \"%1\": o caractere \"%2\" não existe no "
                               "conjunto de caracteres do banco de dados (WIN1252). Corrija o texto.")
                    .arg(texto, c));
    };
    for (const TDataRow *row : delta) {
        Statement st;
        if (row->Status == usInserted) {
            QStringList names, marks;
            for (int i = 0; i < fieldCount; ++i) {
                TField *f = dataSet->Fields(i);
                // The column is left out rather than bound as NULL, since an explicit NULL would
                // override the column's default.
                if (!writable[size_t(i)] || IsNullValue(row->Values[i])) continue; // so defaults apply
                guarda(i, row->Values[i]);
                names << ColumnName(table, f->FieldName());
                marks << QStringLiteral("?");
                st.Binds << BindValue(f, row->Values[i]);
            }
            // A row with nothing to write is still a new row, and an empty column list would not
            // be valid SQL.
            st.Text = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(table, names.join(QStringLiteral(", ")),
                                                 marks.join(QStringLiteral(", ")));
        } else if (row->Status == usModified) {
            QStringList sets;
            for (int i = 0; i < fieldCount; ++i) {
                TField *f = dataSet->Fields(i);
                if (!writable[size_t(i)] ||
                    SameStored(f, fixedChar[size_t(i)], row->Values[i], row->Original[i]))
                    continue;
                guarda(i, row->Values[i]);
                sets << ColumnName(table, f->FieldName()) + QStringLiteral(" = ?");
                st.Binds << BindValue(f, row->Values[i]);
            }
            // Without this the text would end in an empty SET. The row then also skips the check
            // for a lost record.
            if (sets.isEmpty()) continue;
            st.Text = QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", ")));
            keyWhere(row, st);
        } else if (row->Status == usDeleted) {
            st.Text = QStringLiteral("DELETE FROM %1").arg(table);
            keyWhere(row, st);
        } else {
            continue;
        }
        statements.push_back(std::move(st));
    }

    auto run = [&] {
        for (const Statement &st : statements) {
            const int affected = conn->Executa(st.Text, st.Binds);
            // The texts built above start with INSERT, UPDATE or DELETE. For the last two, zero
            // affected rows means that no row has the original key any more, which is raised as a
            // conflict.
            const bool keyed = !st.Text.startsWith(QLatin1String("INSERT"));
            if (keyed && affected == 0)
                throw EDatabaseError(QStringLiteral("Registro não encontrado ou alterado por outro usuário"));
        }
    };
    // Leaving here avoids opening a transaction when there is nothing to send.
    if (statements.empty()) return;
    // Inside an open transaction the caller's transaction is the unit: it undoes the whole on a failure.
    if (conn->InTransaction()) {
        run();
        return;
    }
    const TTransactionDesc desc;
    conn->StartTransaction(desc);
    try {
        run();
        // Commit is inside the try, so a failure of the commit is rolled back too.
        conn->Commit(desc);
    } catch (...) {
        // An error from the rollback itself is swallowed, so the caller receives the first
        // exception, which tells why the update failed.
        try {
            conn->Rollback(desc);
        } catch (...) {
        }
        throw;
    }
}
