/*
 * Keeps a dataset's rows in memory and serves them through fields, a filtered and sorted view, a
 * cursor and a change log. Fields hold no values: their reads and writes go to the dataset, which
 * picks the probe row of a running calc or filter handler, the edit buffer, or the row under the
 * cursor. Post copies the buffer into a row, marks its status and rebuilds the view. Delta lists
 * marked and deleted rows in log order until MergeChangeLog or RevertChangeLog ends the log. Field
 * reads, cursor moves and edits raise on a closed dataset, so Open must come first.
 */
#include "DB.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

struct KindName {
    TFieldType type;
    const char *name;
};

// FieldTypeName searches this table, and a kind without an entry reads as "Unknown".
constexpr KindName kKindNames[] = {
    {ftUnknown, "Unknown"},
    {ftString, "String"},
    {ftFixedChar, "FixedChar"},
    {ftWideString, "WideString"},
    {ftSmallint, "Smallint"},
    {ftInteger, "Integer"},
    {ftWord, "Word"},
    {ftLargeint, "Largeint"},
    {ftBoolean, "Boolean"},
    {ftFloat, "Float"},
    {ftSingle, "Single"},
    {ftCurrency, "Currency"},
    {ftBCD, "BCD"},
    {ftFMTBcd, "FMTBcd"},
    {ftDate, "Date"},
    {ftTime, "Time"},
    {ftDateTime, "DateTime"},
    {ftTimeStamp, "TimeStamp"},
    {ftMemo, "Memo"},
    {ftWideMemo, "WideMemo"},
    {ftBlob, "Blob"},
};

// An invalid variant and a typed variant without a value both count as null; an empty string does
// not.
bool IsNullValue(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

// Scales, rounds to a whole number and scales back: 1.23456 becomes 12345.6, then 12346, then
// 1.2346.
double RoundTo4(double v) {
    return std::nearbyint(v * 10000.0) / 10000.0;
}

// Brings Qt date types, text and numbers to one form, a day count whose fraction is the time of
// day. What is neither a Qt date type nor text is taken to be that number already.
TDateTime VariantToDateTime(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QDateToDateTime(v.toDate());
    case QMetaType::QTime:
        return QTimeToDateTime(v.toTime());
    case QMetaType::QDateTime:
        return QDateTimeToDateTime(v.toDateTime());
    case QMetaType::QString:
        return StrToDateTime(v.toString());
    default:
        return v.toDouble();
    }
}

// Sort and locate comparison: nulls first, numbers by value, everything else by text.
int CompareValues(const QVariant &a, const QVariant &b) {
    const bool na = IsNullValue(a), nb = IsNullValue(b);
    // Two nulls are equal, so the stable sort in RebuildView leaves them in their natural order.
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    // Text on either side makes the whole comparison textual: "10" against the number 9 sorts
    // first, as "1" comes before "9".
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString());
    if (a.typeId() == QMetaType::QByteArray) return a.toByteArray().compare(b.toByteArray());
    // Booleans compare as 0 and 1 and dates as day counts, the forms Normalize gives them.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

QString FieldTypeName(TFieldType type) {
    for (const auto &k : kKindNames)
        if (k.type == type) return QString::fromLatin1(k.name);
    return QStringLiteral("Unknown");
}

bool IsStringType(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString;
}
bool IsIntegerType(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint;
}
bool IsFloatType(TFieldType t) {
    return t == ftFloat || t == ftSingle || t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}
bool IsDateTimeType(TFieldType t) {
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}
// Memo kinds are blobs here and not strings, so the size cut in SetFieldValue, which asks
// IsStringType, leaves memo text whole.
bool IsBlobType(TFieldType t) {
    return t == ftMemo || t == ftWideMemo || t == ftBlob;
}

// ---- TField ---------------------------------------------------------------------------------------------

TField::TField(TDataSet *dataSet, int index, TFieldDef def)
    : FDataSet(dataSet), FIndex(index), FDef(std::move(def)) {}

// The change lasts until CreateFields or ResetFieldDefs gives the field its definition again,
// since both overwrite FDef as a whole.
void TField::SetRequired(bool v) {
    FDef.Flags = v ? (FDef.Flags | fdRequired) : (FDef.Flags & ~unsigned(fdRequired));
}

// Brings a value to the one type its field kind stores: QString for text, int or qlonglong for
// whole numbers, double for floats and dates. Sorting, Locate and the change test in Post compare
// stored values and count on a column holding a single type.
QVariant TField::Normalize(const QVariant &v) const {
    if (IsNullValue(v)) return {};
    const TFieldType t = FDef.DataType;
    if (IsStringType(t) || t == ftMemo || t == ftWideMemo) {
        // Text blobs come from the Firebird client as UTF-8 bytes.
        if (v.typeId() == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
        return v.toString();
    }
    if (t == ftBlob) return v.toByteArray();
    if (t == ftBoolean) return v.toBool();
    if (t == ftLargeint) {
        if (v.typeId() == QMetaType::Double) return qlonglong(std::nearbyint(v.toDouble()));
        if (v.typeId() == QMetaType::QString) return qlonglong(StrToInt64(v.toString()));
        return v.toLongLong();
    }
    if (IsIntegerType(t)) {
        // A double goes to the nearest whole number, and in the default rounding mode ties go to
        // the even one: 2.5 gives 2 and 3.5 gives 4.
        if (v.typeId() == QMetaType::Double) return int(std::nearbyint(v.toDouble()));
        if (v.typeId() == QMetaType::QString) return StrToInt(v.toString());
        return v.toInt();
    }
    if (IsFloatType(t)) {
        double d = v.typeId() == QMetaType::QString ? StrToFloat(v.toString()) : v.toDouble();
        // These two kinds hold four decimals, so 0.30000000000000004 is stored as 0.3 and Post
        // sees no change against an earlier 0.3.
        if (t == ftCurrency || t == ftBCD) d = RoundTo4(d);
        return d;
    }
    if (IsDateTimeType(t)) {
        const TDateTime dt = VariantToDateTime(v);
        // Day 45000.75 is stored as 45000 by a Date field and as 0.75 by a Time field.
        if (t == ftDate) return std::trunc(dt);
        // The absolute value keeps the time positive for days below zero: -1.25 gives 0.25.
        if (t == ftTime) return std::fabs(dt - std::trunc(dt));
        return dt;
    }
    // ftUnknown is the only kind that gets this far, and it keeps the value as given.
    return v;
}

bool TField::IsNull() const {
    return IsNullValue(FDataSet->FieldValue(FIndex));
}
QVariant TField::Value() const {
    return FDataSet->FieldValue(FIndex);
}
QVariant TField::OldValue() const {
    return FDataSet->FieldOldValue(FIndex);
}

QString TField::AsString() const {
    return TextOf(Value());
}

// Works on the value passed in and not on the current record, so it can format a row the cursor is
// not on.
QString TField::TextOf(const QVariant &v) const {
    if (IsNullValue(v)) return QString();
    const TFieldType t = FDef.DataType;
    if (IsFloatType(t)) return FloatToStr(v.toDouble());
    if (t == ftDate) return DateToStr(v.toDouble());
    if (t == ftTime) return TimeToStr(v.toDouble());
    if (IsDateTimeType(t)) return DateTimeToStr(v.toDouble());
    if (t == ftBoolean) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Each byte becomes the Latin-1 character of the same code, so no byte sequence can fail to
    // decode.
    if (t == ftBlob) return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

int TField::AsInteger() const {
    const QVariant v = Value();
    if (IsNullValue(v)) return 0;
    if (IsStringType(FDef.DataType)) return StrToInt(v.toString());
    // Float and date kinds are held as doubles and round to the nearest whole number: 7.6 reads as
    // 8.
    if (IsFloatType(FDef.DataType) || IsDateTimeType(FDef.DataType)) return int(std::nearbyint(v.toDouble()));
    return v.toInt();
}

qint64 TField::AsLargeInt() const {
    const QVariant v = Value();
    if (IsNullValue(v)) return 0;
    if (IsStringType(FDef.DataType)) return StrToInt64(v.toString());
    if (IsFloatType(FDef.DataType) || IsDateTimeType(FDef.DataType))
        return qint64(std::nearbyint(v.toDouble()));
    return v.toLongLong();
}

double TField::AsFloat() const {
    const QVariant v = Value();
    if (IsNullValue(v)) return 0.0;
    if (IsStringType(FDef.DataType)) return StrToFloat(v.toString());
    return v.toDouble();
}

// Builds the scaled integer directly: 12.34 becomes the raw value 123400. Rounding matters because
// a product just below the whole number would lose one unit in a plain cast.
Currency TField::AsCurrency() const {
    return Currency::FromRaw(std::int64_t(std::nearbyint(AsFloat() * 10000.0)));
}

TDateTime TField::AsDateTime() const {
    const QVariant v = Value();
    if (IsNullValue(v)) return 0.0;
    if (IsStringType(FDef.DataType)) return StrToDateTime(v.toString());
    return v.toDouble();
}

bool TField::AsBoolean() const {
    const QVariant v = Value();
    if (IsNullValue(v)) return false;
    // In a text field TRUE, T and S count as true, in either case and with blanks around them;
    // other text reads as false.
    if (IsStringType(FDef.DataType)) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S");
    }
    return v.toBool();
}

QByteArray TField::AsBytes() const {
    const QVariant v = Value();
    if (IsNullValue(v)) return {};
    // Text gives its UTF-8 bytes, the encoding Normalize decodes, so text written from these bytes
    // comes back the same.
    if (v.typeId() == QMetaType::QString) return v.toString().toUtf8();
    return v.toByteArray();
}

QString TField::DisplayText() const {
    return DisplayTextOf(Value());
}

QString TField::DisplayTextOf(const QVariant &v) const {
    if (IsNullValue(v)) return QString();
    // Formats apply to number and date kinds only; the other kinds fall through to TextOf even
    // when a format is set.
    if (!FDef.DisplayFormat.isEmpty()) {
        if (IsFloatType(FDef.DataType) || IsIntegerType(FDef.DataType))
            return FormatFloat(FDef.DisplayFormat, v.toDouble());
        if (IsDateTimeType(FDef.DataType)) return FormatDateTime(FDef.DisplayFormat, v.toDouble());
    }
    return TextOf(v);
}

// The setters below all end here, so the state check, the conversion, the size cut and the
// notifications in SetFieldValue hold for each of them.
void TField::SetValue(const QVariant &v) {
    FDataSet->SetFieldValue(FIndex, v);
}

void TField::SetAsString(const QString &v) {
    const TFieldType t = FDef.DataType;
    // Text and blob kinds take the string as it is, so an empty text is stored as empty and not as
    // null.
    if (IsStringType(t) || IsBlobType(t)) return SetValue(v);
    // For the remaining kinds blank text means null, and it is caught before a parser sees it.
    if (v.trimmed().isEmpty()) return Clear();
    if (t == ftLargeint) return SetValue(qlonglong(StrToInt64(v)));
    if (IsIntegerType(t)) return SetValue(StrToInt(v));
    if (IsFloatType(t)) return SetValue(StrToFloat(v));
    if (t == ftDate) return SetValue(StrToDate(v));
    if (t == ftTime) return SetValue(StrToTime(v));
    if (IsDateTimeType(t)) return SetValue(StrToDateTime(v));
    if (t == ftBoolean) {
        const QString s = v.trimmed().toUpper();
        return SetValue(s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S"));
    }
    SetValue(v);
}

void TField::SetAsInteger(int v) {
    SetValue(v);
}
void TField::SetAsLargeInt(qint64 v) {
    SetValue(qlonglong(v));
}
void TField::SetAsFloat(double v) {
    SetValue(v);
}
void TField::SetAsCurrency(Currency v) {
    SetValue(v.ToDouble());
}
void TField::SetAsDateTime(TDateTime v) {
    SetValue(v);
}
void TField::SetAsBoolean(bool v) {
    SetValue(v);
}
void TField::Clear() {
    SetValue(QVariant());
}

// ---- TDataSet -------------------------------------------------------------------------------------------

TDataSet::TDataSet(QObject *parent) : QObject(parent) {}
TDataSet::~TDataSet() = default;

QString TDataSet::Prefix() const {
    return Name().isEmpty() ? QString() : Name() + QStringLiteral(": ");
}

void TDataSet::CheckActive() const {
    if (FState == dsInactive)
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Não é possível executar esta operação em um dataset fechado"));
}

void TDataSet::SetFieldDefs(TFieldDefs defs) {
    // Rows are indexed by field position, so the field list may change only while no rows are
    // loaded.
    if (Active())
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Não é possível executar esta operação em um dataset aberto"));
    FDeclared = std::move(defs);
    CreateFields(FDeclared);
}

namespace {
// One counter serves all datasets, and both field and row stamps draw from it, so no two drawn
// stamps are equal. The first one is 1, which leaves 0 for a dataset that has drawn none.
std::atomic<quint64> gStamps{0};
} // namespace

// Writes to the edit buffer do not move the stamp; Post moves it when the buffer reaches a row.
void TDataSet::TouchRows() {
    FRowsStamp = ++gStamps;
}

void TDataSet::CreateFields(const TFieldDefs &defs) {
    // The stamp moves even when the field objects are kept, because only the names are compared
    // below and a kind, size or flag may still differ.
    FFieldsStamp = ++gStamps;
    // Reopening with the same columns keeps the field objects, so pointers taken earlier stay good.
    const bool same =
        defs.size() == FFields.size() &&
        std::equal(defs.begin(), defs.end(), FFields.begin(), [](const TFieldDef &d, const auto &f) {
            return d.Name.compare(f->FieldName(), Qt::CaseInsensitive) == 0;
        });
    if (same) {
        for (size_t i = 0; i < defs.size(); ++i)
            FFields[i]->FDef = defs[i];
        return;
    }
    // A different list destroys the old fields: TField pointers taken earlier dangle, and OnChange
    // handlers set on them are gone.
    FFields.clear();
    FFields.reserve(defs.size());
    // The index is the list's size before the push, so it equals the field's position in FFields
    // and in a row's Values.
    for (const auto &d : defs)
        FFields.push_back(std::make_unique<TField>(this, int(FFields.size()), d));
}

// Definitions are copied by position without comparing names, so the caller must know the columns
// are the same. A different count falls back to CreateFields, which draws a new stamp.
void TDataSet::ResetFieldDefs(const TFieldDefs &defs) {
    if (defs.size() != FFields.size()) return CreateFields(defs);
    for (size_t i = 0; i < defs.size(); ++i)
        FFields[i]->FDef = defs[i];
}

void TDataSet::ResetFieldDefs(const TDataSet &from) {
    if (from.FFields.size() != FFields.size()) {
        TFieldDefs defs;
        for (const auto &f : from.FFields)
            defs.push_back(f->FDef);
        return CreateFields(defs);
    }
    for (size_t i = 0; i < FFields.size(); ++i)
        FFields[i]->FDef = from.FFields[i]->FDef;
}

TField *TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount())
        throw EDatabaseError(Prefix() + QStringLiteral("Índice da lista fora dos limites (%1)").arg(index));
    return FFields[size_t(index)].get();
}

// Comparing lengths first skips the costlier case-insensitive comparison. With duplicate names the
// first field in order wins.
TField *TDataSet::FindField(const QString &name) const {
    for (const auto &f : FFields)
        if (f->FieldName().size() == name.size() && f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const {
    if (TField *f = FindField(name)) return f;
    throw EDatabaseError(Prefix() + QStringLiteral("Campo '%1' não encontrado").arg(name));
}

QStringList TDataSet::FieldNames() const {
    QStringList names;
    for (const auto &f : FFields)
        names << f->FieldName();
    return names;
}

// Signals only on a real change. Open, Close, Post and Delete set FState themselves, so that
// StateChanged goes out once rows and cursor agree with the new state.
void TDataSet::SetState(TDataSetState state) {
    if (FState == state) return;
    FState = state;
    emit StateChanged();
}

void TDataSet::SetActive(bool active) {
    active ? Open() : Close();
}

void TDataSet::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(this);
    ClearRows();
    // FState is moved to dsBrowse only after the load, so a failed load leaves the dataset closed
    // and without partly loaded rows.
    try {
        InternalOpen();
    } catch (...) {
        ClearRows();
        throw;
    }
    // Calculated values must be in place before RebuildView, since the filter and the sort may
    // read them.
    for (const auto &row : FRows)
        RecalcRow(row.get());
    FState = dsBrowse;
    RebuildView(nullptr);
    FCursor = FView.empty() ? -1 : 0;
    FBofFlag = true;
    FEofFlag = FView.empty();
    emit StateChanged();
    NotifyLayout();
    if (AfterOpen) AfterOpen(this);
    if (!IsEmpty()) DoAfterScroll();
}

void TDataSet::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(this);
    ClearRows();
    // The state changes before the signals go out, so their listeners already find the dataset
    // closed.
    FState = dsInactive;
    InternalClose();
    emit StateChanged();
    NotifyLayout();
    if (AfterClose) AfterClose(this);
}

void TDataSet::ClearRows() {
    TouchRows();
    // The view holds plain pointers to rows that FRows and FDeleted own, so all three are emptied
    // together. FState is left to the caller.
    FView.clear();
    FRows.clear();
    FDeleted.clear();
    FBuffer.clear();
    FCursor = -1;
    FModified = false;
    FInsertAt = -1;
    FLogCounter = 0;
}

void TDataSet::AddRow(QVector<QVariant> values) {
    auto row = std::make_unique<TDataRow>();
    // Short rows are padded with nulls and long ones cut, because other methods index Values by
    // field position without a check. The values are not normalized here, so the caller must pass
    // them in each field's form.
    values.resize(FieldCount());
    TouchRows();
    row->Values = values;
    row->Original = std::move(values);
    FRows.push_back(std::move(row));
}

void TDataSet::RefreshCurrentRow(const std::vector<std::pair<int, QVariant>> &values) {
    CheckActive();
    TDataRow *row = CurrentRowPtr();
    // A row with a log entry is refused because overwriting Original would lose the values its
    // update or delete is matched by.
    if (!row || IsEditing() || row->Status != usUnmodified)
        throw EDatabaseError(Prefix() + QStringLiteral("O registro tem alterações pendentes"));
    TouchRows();
    for (const auto &[index, value] : values) {
        const QVariant v = Fields(index)->Normalize(value);
        row->Values[index] = v;
        row->Original[index] = v;
    }
    // The calculated fields come first, as the new values may change the row's place in the sort;
    // RebuildView then follows the row there.
    RecalcRow(row);
    RebuildView(row);
    emit DataChanged(nullptr);
}

QVector<QVariant> TDataSet::BlankValues() const {
    return QVector<QVariant>(FieldCount());
}

bool TDataSet::HasCalcFields() const {
    if (!OnCalcFields) return false;
    return std::any_of(FFields.begin(), FFields.end(), [](const auto &f) { return f->Calculated(); });
}

// Points FProbe at the row, so that the handler's reads and writes land there and not on the
// cursor's record. Calculated values are blanked first, so a field the handler does not set ends
// up null instead of keeping a stale value.
void TDataSet::RecalcRow(TDataRow *row) {
    if (!row || !HasCalcFields()) return;
    for (const auto &f : FFields)
        if (f->Calculated()) row->Values[f->Index()] = QVariant();
    TDataRow *previous = FProbe;
    FProbe = row;
    try {
        OnCalcFields(this);
    } catch (...) {
        // A probe left set after a throw would send later reads to this row, which may be the
        // temporary one made by SetFieldValue.
        FProbe = previous;
        throw;
    }
    FProbe = previous;
}

// ---- View, cursor ---------------------------------------------------------------------------------------

void TDataSet::RebuildView(const TDataRow *keep) {
    // The cursor follows a row and not a position: the one in keep, else the one it stands on now.
    // The pointer is only compared, not read, so it may name a row that Delete has just taken out.
    const TDataRow *current = keep ? keep : CurrentRowPtr();
    const int oldCursor = FCursor;
    std::vector<TDataRow *> rows;
    rows.reserve(FRows.size());
    for (const auto &r : FRows)
        rows.push_back(r.get());
    if (FFiltered && FFilter) {
        std::vector<TDataRow *> kept;
        for (TDataRow *r : rows) {
            TDataRow *previous = FProbe;
            // The predicate reads fields of the dataset, and the probe makes those reads return
            // this row whatever the cursor stands on.
            FProbe = r;
            bool accept = false;
            try {
                accept = FFilter(this);
            } catch (...) {
                FProbe = previous;
                // FView is swapped only at the end, so a predicate that throws leaves the former
                // view and cursor in place.
                throw;
            }
            FProbe = previous;
            if (accept) kept.push_back(r);
        }
        rows.swap(kept);
    }
    if (!FIndexFieldNames.isEmpty()) {
        // The sort name can be set while the dataset is closed and its fields unknown; one that
        // matches no field leaves the rows in natural order.
        if (TField *f = FindField(FIndexFieldNames)) {
            const int idx = f->Index();
            // A stable sort keeps rows with equal keys in natural order, so a rebuild does not
            // shuffle them.
            std::stable_sort(rows.begin(), rows.end(), [idx](const TDataRow *a, const TDataRow *b) {
                return CompareValues(a->Values[idx], b->Values[idx]) < 0;
            });
        }
    }
    FView.swap(rows);
    auto it = std::find(FView.begin(), FView.end(), current);
    // When the row is no longer in the view, the cursor stays at its old position within range:
    // position 4 with three rows left becomes 2.
    if (current && it != FView.end())
        FCursor = int(it - FView.begin());
    else if (FView.empty())
        FCursor = -1;
    else
        FCursor = std::clamp(oldCursor, 0, int(FView.size()) - 1);
}

void TDataSet::NotifyLayout() {
    emit LayoutChanged();
    emit DataChanged(nullptr);
}

// During an insert this is still the row that was current before, because the new record exists
// only in FBuffer.
TDataRow *TDataSet::CurrentRowPtr() const {
    if (FCursor < 0 || FCursor >= int(FView.size())) return nullptr;
    return FView[size_t(FCursor)];
}

int TDataSet::CurrentRow() const {
    return Active() ? FCursor : -1;
}

void TDataSet::DoAfterScroll() {
    emit DataChanged(nullptr);
    if (AfterScroll) AfterScroll(this);
}

// The flag is set by a Next that finds no further row, or by Last, and not by standing on the last
// row. A loop that runs until Eof thus sees every row: with three rows, the third Next stays on
// the last one and sets the flag.
bool TDataSet::Eof() const {
    CheckActive();
    if (FState == dsInsert) return false;
    return FView.empty() || FEofFlag;
}

bool TDataSet::Bof() const {
    CheckActive();
    if (FState == dsInsert) return false;
    return FView.empty() || FBofFlag;
}

void TDataSet::First() {
    CheckActive();
    // A pending edit is posted or cancelled before the cursor moves, and a Post that raises stops
    // the move.
    CheckBrowseMode();
    FCursor = FView.empty() ? -1 : 0;
    FBofFlag = true;
    FEofFlag = FView.empty();
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    // An empty view gives -1, the position that stands for no row.
    FCursor = int(FView.size()) - 1;
    FEofFlag = true;
    FBofFlag = FView.empty();
    DoAfterScroll();
}

void TDataSet::Next() {
    CheckActive();
    // Posting can re-sort the view and shift the cursor, so FCursor is looked at only after this
    // call.
    CheckBrowseMode();
    if (FCursor + 1 < int(FView.size())) {
        ++FCursor;
        FBofFlag = FEofFlag = false;
        DoAfterScroll();
    } else {
        FEofFlag = true;
    }
}

void TDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    if (FCursor > 0) {
        --FCursor;
        FBofFlag = FEofFlag = false;
        DoAfterScroll();
    } else {
        FBofFlag = true;
    }
}

int TDataSet::RecNo() const {
    CheckActive();
    return FCursor + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    // A number out of range is ignored without an error, but by then a pending edit has already
    // been posted or cancelled.
    if (recNo < 1 || recNo > int(FView.size())) return;
    FCursor = recNo - 1;
    FBofFlag = FEofFlag = false;
    DoAfterScroll();
}

int TDataSet::RecordCount() const {
    CheckActive();
    return int(FView.size());
}

// A record being inserted counts here although it is not in the view yet; RecordCount leaves it
// out.
bool TDataSet::IsEmpty() const {
    CheckActive();
    return FView.empty() && FState != dsInsert;
}

bool TDataSet::Locate(const QString &fieldName, const QVariant &value, bool caseInsensitive) {
    CheckActive();
    // The field is looked up before CheckBrowseMode, so an unknown name raises without posting the
    // pending edit.
    TField *f = FieldByName(fieldName);
    CheckBrowseMode();
    // The value takes the stored type, so the text "12" finds 12 in an Integer field.
    const QVariant wanted = f->Normalize(value);
    const int idx = f->Index();
    // Searches the visible order from the top: filtered-out rows are not found, the first match
    // wins, and without a match the cursor stays.
    for (int i = 0; i < int(FView.size()); ++i) {
        const QVariant &have = FView[size_t(i)]->Values[idx];
        bool same;
        if (caseInsensitive && have.typeId() == QMetaType::QString && wanted.typeId() == QMetaType::QString)
            same = have.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0;
        else
            same = IsNullValue(have) == IsNullValue(wanted) && CompareValues(have, wanted) == 0;
        if (same) {
            FCursor = i;
            FBofFlag = FEofFlag = false;
            DoAfterScroll();
            return true;
        }
    }
    return false;
}

void TDataSet::SetOnFilterRecord(TFilterPredicate predicate) {
    FFilter = std::move(predicate);
    // While filtering is off the predicate is only stored, and SetFiltered applies it later.
    if (Active() && FFiltered) {
        CheckBrowseMode();
        RebuildView(nullptr);
        NotifyLayout();
        First();
    }
}

void TDataSet::SetFiltered(bool filtered) {
    if (FFiltered == filtered) return;
    FFiltered = filtered;
    if (Active()) {
        CheckBrowseMode();
        RebuildView(nullptr);
        NotifyLayout();
        First();
    }
}

void TDataSet::SetIndexFieldNames(const QString &fieldName) {
    // Called only for its error, which comes before the old sort name is replaced.
    if (!fieldName.isEmpty() && Active()) FieldByName(fieldName);
    FIndexFieldNames = fieldName;
    if (Active()) {
        CheckBrowseMode();
        RebuildView(nullptr);
        NotifyLayout();
    }
}

// ---- Values ---------------------------------------------------------------------------------------------

const QVector<QVariant> *TDataSet::CurrentValues() const {
    // The order of these tests matters: the probe wins even during an edit, because a handler must
    // see the row it is asked about. With no row at all the result is nullptr, which FieldValue
    // turns into a null.
    if (FProbe) return &FProbe->Values;
    if (FState == dsEdit || FState == dsInsert) return &FBuffer;
    if (TDataRow *row = CurrentRowPtr()) return &row->Values;
    return nullptr;
}

QVariant TDataSet::FieldValue(int index) const {
    // A probe can be read while the dataset is closed, and Open needs this, since it fills the
    // calculated fields before it sets dsBrowse.
    if (!FProbe) CheckActive();
    const QVector<QVariant> *values = CurrentValues();
    if (!values || index < 0 || index >= values->size()) return {};
    return (*values)[index];
}

QVariant TDataSet::FieldOldValue(int index) const {
    if (!FProbe) CheckActive();
    // A new record has no old values, although the cursor still stands on another row during the
    // insert.
    const TDataRow *row = FProbe ? FProbe : (FState == dsInsert ? nullptr : CurrentRowPtr());
    if (!row || index < 0 || index >= row->Original.size()) return {};
    return row->Original[index];
}

void TDataSet::SetFieldValue(int index, const QVariant &value) {
    if (!FProbe) CheckActive();
    TField *f = Fields(index);
    // The two kinds of field are opposites: a calculated one takes writes only while a probe is
    // set, as in OnCalcFields, and a stored one only while none is.
    if (f->Calculated()) {
        if (!FProbe)
            throw EDatabaseError(Prefix() +
                                 QStringLiteral("O campo '%1' não pode ser modificado").arg(f->FieldName()));
        FProbe->Values[index] = f->Normalize(value);
        return;
    }
    if (FProbe)
        throw EDatabaseError(Prefix() +
                             QStringLiteral("O campo '%1' não pode ser modificado").arg(f->FieldName()));
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(Prefix() + QStringLiteral("Dataset não está em modo de edição ou inserção"));
    QVariant v = f->Normalize(value);
    // The limit counts QString characters, and a size of 0 means no limit. A size of 5 turns
    // "ABCDEFG" into "ABCDE".
    if (IsStringType(f->DataType()) && f->Size() > 0 && v.toString().size() > f->Size())
        v = v.toString().left(f->Size());
    FBuffer[index] = v;
    FModified = true;
    if (HasCalcFields()) {
        // RecalcRow works on a row and the edit has none, so a temporary row carries a copy of the
        // buffer and only its calculated values are copied back.
        TDataRow probe;
        probe.Values = FBuffer;
        RecalcRow(&probe);
        // The handler may have ended the edit, which empties FBuffer, so the state is checked
        // again before indexing it.
        if (FState == dsEdit || FState == dsInsert)
            for (const auto &cf : FFields)
                if (cf->Calculated()) FBuffer[cf->Index()] = probe.Values[cf->Index()];
    }
    emit DataChanged(f);
    // Runs on each write, even of an equal value, and finds the calculated fields up to date. A
    // handler that sets its own field is called again.
    if (f->OnChange) f->OnChange(f);
}

QVariant TDataSet::RowValue(int row, int index) const {
    if (!Active() || index < 0 || index >= FieldCount()) return {};
    // A pending insert shows as one extra row after the visible ones, wherever Post will put it:
    // with three rows, row 3 reads the buffer.
    if ((FState == dsEdit && row == FCursor) || (FState == dsInsert && row == int(FView.size())))
        return FBuffer[index];
    if (row < 0 || row >= int(FView.size())) return {};
    return FView[size_t(row)]->Values[index];
}

// ---- Editing --------------------------------------------------------------------------------------------

void TDataSet::UpdateRecord() {
    if (FState != dsEdit && FState != dsInsert) return;
    std::exception_ptr failure;
    emit RecordUpdating(&failure);
    if (failure) std::rethrow_exception(failure);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) return;
    // The controls write first because that can set FModified, which decides below between posting
    // and cancelling.
    UpdateRecord();
    if (FModified)
        Post();
    else
        Cancel();
}

void TDataSet::BeginInsert(bool append) {
    CheckActive();
    if (!CanModify())
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Não é possível modificar um dataset somente leitura"));
    CheckBrowseMode();
    TDataRow *current = CurrentRowPtr();
    if (append || !current) {
        FInsertAt = int(FRows.size());
    } else {
        // The new row goes before the current one in natural order, so its place is searched in
        // FRows; the cursor's own index counts in the filtered and sorted view.
        auto it =
            std::find_if(FRows.begin(), FRows.end(), [current](const auto &r) { return r.get() == current; });
        FInsertAt = int(it - FRows.begin());
    }
    FBuffer = BlankValues();
    FModified = false;
    // The state changes before OnNewRecord runs, because SetFieldValue refuses the handler's
    // default values in any other state.
    SetState(dsInsert);
    emit DataChanged(nullptr);
    try {
        if (OnNewRecord) OnNewRecord(this);
    } catch (...) {
        // The refused new record never existed: back to browsing, the caller gets the error.
        if (FState == dsInsert) {
            FBuffer.clear();
            FInsertAt = -1;
            FModified = false;
            SetState(dsBrowse);
            NotifyLayout();
        }
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes, so CheckBrowseMode drops a new record
    // that nobody has filled in.
    FModified = false;
    NotifyLayout();
    if (AfterInsert) AfterInsert(this);
    DoAfterScroll();
}

void TDataSet::Append() {
    BeginInsert(true);
}
void TDataSet::Insert() {
    BeginInsert(false);
}

void TDataSet::Edit() {
    CheckActive();
    if (FState == dsEdit || FState == dsInsert) return;
    if (!CanModify())
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Não é possível modificar um dataset somente leitura"));
    TDataRow *row = CurrentRowPtr();
    if (!row) {
        // As the platform does: editing an empty dataset starts a new record.
        Append();
        return;
    }
    // The edit works on a copy and the row keeps its values until Post, so Cancel only has to drop
    // the buffer.
    FBuffer = row->Values;
    FModified = false;
    SetState(dsEdit);
    emit DataChanged(nullptr);
    if (AfterEdit) AfterEdit(this);
}

void TDataSet::Post() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) return;
    UpdateRecord();
    // Writing the controls' text runs OnChange handlers, which may have ended the edit and emptied
    // the buffer.
    if (FState != dsEdit && FState != dsInsert) return;
    if (BeforePost) BeforePost(this);
    if (FState != dsEdit && FState != dsInsert) return; // the handler cancelled or closed
    // Checked after BeforePost so that the handler can still fill in a missing value. A failure
    // leaves the edit open with the buffer intact.
    for (const auto &f : FFields)
        if (f->Required() && !f->Calculated() && IsNullValue(FBuffer[f->Index()]))
            throw EDatabaseError(QStringLiteral("O campo '%1' deve ter um valor").arg(f->FieldName()));
    TouchRows();
    TDataRow *posted;
    if (FState == dsInsert) {
        auto row = std::make_unique<TDataRow>();
        row->Values = FBuffer;
        // A new row has no loaded values, so OldValue reads as null until MergeChangeLog takes its
        // values as the originals.
        row->Original = BlankValues();
        row->Status = usInserted;
        row->LogOrder = ++FLogCounter;
        posted = row.get();
        // The position dates from BeginInsert; the clamp keeps it valid should FRows have become
        // shorter since.
        const int at = std::clamp(FInsertAt, 0, int(FRows.size()));
        FRows.insert(FRows.begin() + at, std::move(row));
    } else {
        posted = CurrentRowPtr();
        bool changed = false;
        // Two nulls count as equal whatever their form, since an invalid variant and a typed null
        // may differ under QVariant's own comparison.
        for (const auto &f : FFields)
            if (!f->Calculated() &&
                !(IsNullValue(posted->Values[f->Index()]) && IsNullValue(FBuffer[f->Index()])) &&
                posted->Values[f->Index()] != FBuffer[f->Index()])
                changed = true;
        posted->Values = FBuffer;
        // Only the first change gives a row its status and log position. Later edits keep both, so
        // an inserted row stays an insert, and a Post without a difference logs nothing.
        if (changed && posted->Status == usUnmodified) {
            posted->Status = usModified;
            posted->LogOrder = ++FLogCounter;
        }
    }
    FBuffer.clear();
    FInsertAt = -1;
    FModified = false;
    FState = dsBrowse;
    RecalcRow(posted);
    // The cursor goes with the posted row to its sorted place; if the filter now rejects the row,
    // it stays near its old position.
    RebuildView(posted);
    FBofFlag = FEofFlag = false;
    emit StateChanged();
    NotifyLayout();
    if (AfterPost) AfterPost(this);
}

void TDataSet::Cancel() {
    CheckActive();
    if (FState != dsEdit && FState != dsInsert) return;
    const bool wasInsert = FState == dsInsert;
    FBuffer.clear();
    FInsertAt = -1;
    FModified = false;
    SetState(dsBrowse);
    NotifyLayout();
    if (AfterCancel) AfterCancel(this);
    // Dropping a new record brings the former row back as the current one, which counts as a
    // scroll; a cancelled edit stays on its record.
    if (wasInsert) DoAfterScroll();
}

void TDataSet::Delete() {
    CheckActive();
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Não é possível modificar um dataset somente leitura"));
    TDataRow *row = CurrentRowPtr();
    if (!row)
        throw EDatabaseError(Prefix() +
                             QStringLiteral("Não é possível executar esta operação em um dataset vazio"));
    if (BeforeDelete) BeforeDelete(this);
    // BeforeDelete may have moved the cursor or removed the row, so the row is looked up again.
    row = CurrentRowPtr();
    if (!row) return;
    const int cursor = FCursor;
    TouchRows();
    FBuffer.clear();
    FModified = false;
    auto it = std::find_if(FRows.begin(), FRows.end(), [row](const auto &r) { return r.get() == row; });
    // Ownership moves out before the erase, so the row lives on for the log and while the old view
    // still points to it.
    std::unique_ptr<TDataRow> owned = std::move(*it);
    FRows.erase(it);
    // A row inserted since the last apply vanishes without an entry, as there is nothing to delete
    // at apply. A modified row keeps its log position, so the delete takes the place of its
    // update.
    if (owned->Status != usInserted) {
        // The delete entry locates the row by its original values.
        if (owned->Status == usUnmodified) owned->LogOrder = ++FLogCounter;
        owned->Status = usDeleted;
        FDeleted.push_back(std::move(owned));
    }
    const bool stateChanged = FState != dsBrowse;
    FState = dsBrowse;
    FCursor = cursor;
    RebuildView(nullptr);
    // The following row moves up into the deleted one's place, and deleting the last row steps
    // back: position 2 of three rows becomes 1.
    if (!FView.empty()) FCursor = std::min(cursor, int(FView.size()) - 1);
    FBofFlag = FEofFlag = false;
    if (stateChanged) emit StateChanged();
    NotifyLayout();
    if (AfterDelete) AfterDelete(this);
    DoAfterScroll();
}

// ---- Change log -----------------------------------------------------------------------------------------

int TDataSet::ChangeCount() const {
    // An edit still in the buffer is not counted until Post.
    if (!Active()) return 0;
    int n = int(FDeleted.size());
    for (const auto &r : FRows)
        if (r->Status != usUnmodified) ++n;
    return n;
}

// A row has a single entry, at the position of its first logged change and with its latest values.
// The dataset still owns the rows, so the pointers are good only until the log is merged or
// reverted or the rows are dropped.
std::vector<TDataRow *> TDataSet::Delta() const {
    std::vector<TDataRow *> entries;
    for (const auto &r : FRows)
        if (r->Status != usUnmodified) entries.push_back(r.get());
    for (const auto &r : FDeleted)
        entries.push_back(r.get());
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TDataRow *a, const TDataRow *b) { return a->LogOrder < b->LogOrder; });
    return entries;
}

void TDataSet::MergeChangeLog() {
    for (const auto &r : FRows) {
        // The current values become the base that OldValue and the next revert go back to. Values
        // itself does not change, so the row stamp stays.
        r->Original = r->Values;
        r->Status = usUnmodified;
        r->LogOrder = 0;
    }
    FDeleted.clear();
}

void TDataSet::RevertChangeLog() {
    CheckActive();
    // Cancel is called directly because CheckBrowseMode would post the edit that is being thrown
    // away.
    if (FState == dsEdit || FState == dsInsert) Cancel();
    TouchRows();
    std::vector<std::unique_ptr<TDataRow>> rows;
    for (auto &r : FRows) {
        if (r->Status == usInserted) continue;
        rows.push_back(std::move(r));
    }
    // Deleted rows come back at the end of the natural order, since their former position is not
    // kept.
    for (auto &r : FDeleted)
        rows.push_back(std::move(r));
    FDeleted.clear();
    FRows.swap(rows);
    for (const auto &r : FRows) {
        r->Values = r->Original;
        r->Status = usUnmodified;
        r->LogOrder = 0;
        // RecalcRow writes only to Values, so the calculated fields have to be worked out again
        // over the restored originals.
        RecalcRow(r.get());
    }
    RebuildView(nullptr);
    NotifyLayout();
}

void TDataSet::DropAllRows() {
    CheckActive();
    ClearRows();
    // ClearRows does not touch the state, so an edit in progress is ended here; StateChanged goes
    // out only if there was one.
    SetState(dsBrowse);
    NotifyLayout();
}
