// Fields, field kinds and the in-memory dataset the query and the client dataset share.
// Every dataset keeps its rows in memory: a query fetches all its rows on Open, a client dataset adds
// editing, the change log and the events the data module binds.
#pragma once

#include "SysUtils.h"

#include <exception>
#include <functional>
#include <memory>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

// ---- Field kinds ----------------------------------------------------------------------------------------

// The platform's field data types; the record digest counts String, Integer, Float, Currency, Date, Time and
// DateTime and skips every other kind, so the kind of each declared field matters.
enum TFieldType {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftWideString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftSingle,
    ftCurrency,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftMemo,
    ftWideMemo,
    ftBlob,
};

// The platform's name of a kind without its prefix: "String", "Integer", "FMTBcd", "TimeStamp"...
QString FieldTypeName(TFieldType type);

bool IsStringType(TFieldType type);   // String, FixedChar, WideString
bool IsIntegerType(TFieldType type);  // Smallint, Integer, Word, Largeint
bool IsFloatType(TFieldType type);    // Float, Single, Currency, BCD, FMTBcd
bool IsDateTimeType(TFieldType type); // Date, Time, DateTime, TimeStamp
bool IsBlobType(TFieldType type);     // Memo, WideMemo, Blob

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields, dsFilter };

// Errors of the data-access layer: the driver's text, or the platform's text for a misuse.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// A statement that failed because the database server went away or ended the attachment (the client says
// "Error writing data to the connection." and the like): the operator is told in our words, and the
// connection attaches again on its next operation.
class EConexaoPerdida : public EDatabaseError {
public:
    EConexaoPerdida() : EDatabaseError(Texto()) {}
    explicit EConexaoPerdida(const QString &texto) : EDatabaseError(texto) {}
    static QString Texto() {
        return QStringLiteral("O servidor do banco de dados não respondeu. Tente novamente.");
    }
};

// ---- Declared fields ------------------------------------------------------------------------------------

enum TFieldDefFlag : unsigned {
    fdRequired = 1,   // must hold a value before post
    fdKey = 2,        // locates the row for UPDATE and DELETE
    fdCalculated = 4, // filled by OnCalcFields; never fetched, applied or digested
    fdReadOnly = 8,   // fetched, but never written to the table (a joined column)
};

// One declared field. A dataset is declared as a table of these:
//   { {"ID", ftInteger, 0, fdRequired | fdKey}, {"DESCRICAO", ftString, 60}, {"VALOR", ftFloat, 0, 0,
//   "##,##0.00"} }
struct TFieldDef {
    TFieldDef() = default;
    TFieldDef(QString name, TFieldType type, int size = 0, unsigned flags = 0, QString displayFormat = {},
              QString editFormat = {}, QString editMask = {})
        : Name(std::move(name)), DataType(type), Size(size), Flags(flags),
          DisplayFormat(std::move(displayFormat)), EditFormat(std::move(editFormat)),
          EditMask(std::move(editMask)) {}
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    unsigned Flags = 0;
    QString DisplayFormat;
    QString EditFormat;
    QString EditMask;
};
using TFieldDefs = std::vector<TFieldDef>;

class TDataSet;
class TField;
using TFieldNotifyEvent = std::function<void(TField *)>;

// A field of a dataset. Values live in the dataset's records; the field reads and writes the current one.
class TField {
public:
    TField(TDataSet *dataSet, int index, TFieldDef def);

    TDataSet *DataSet() const { return FDataSet; }
    int Index() const { return FIndex; }
    const QString &FieldName() const { return FDef.Name; }
    TFieldType DataType() const { return FDef.DataType; }
    QString DataTypeName() const { return FieldTypeName(FDef.DataType); }
    int Size() const { return FDef.Size; }
    bool Required() const { return FDef.Flags & fdRequired; }
    void SetRequired(bool v);
    bool IsKey() const { return FDef.Flags & fdKey; }
    bool Calculated() const { return FDef.Flags & fdCalculated; }
    bool ReadOnly() const { return FDef.Flags & fdReadOnly; }
    const QString &DisplayFormat() const { return FDef.DisplayFormat; }
    void SetDisplayFormat(const QString &f) { FDef.DisplayFormat = f; }
    const QString &EditFormat() const { return FDef.EditFormat; }
    const QString &EditMask() const { return FDef.EditMask; }
    const TFieldDef &Def() const { return FDef; }

    // Reads of the current record. A null reads as "", 0, 0.0 or day 0; a closed dataset raises.
    bool IsNull() const;
    QVariant
    Value() const; // invalid QVariant for null; else QString, int, qlonglong, double, bool or QByteArray
    QVariant OldValue() const; // the value since load or since the last apply
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    QString DisplayText() const;                        // with the display format
    QString TextOf(const QVariant &value) const;        // AsString of a stored value
    QString DisplayTextOf(const QVariant &value) const; // DisplayText of a stored value (grids)
    QString Text() const { return DisplayText(); }

    // Writes: only in Edit or Insert state. Texts longer than the field are cut to its size.
    void SetValue(const QVariant &v);
    void SetAsString(const QString &v);
    void SetAsInteger(int v);
    void SetAsLargeInt(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(Currency v);
    void SetAsDateTime(TDateTime v);
    void SetAsBoolean(bool v);
    void Clear();

    // Converts any stored-or-driver value to this field's form (null stays invalid).
    QVariant Normalize(const QVariant &v) const;

    TFieldNotifyEvent OnChange;

private:
    friend class TDataSet;
    TDataSet *FDataSet;
    int FIndex;
    TFieldDef FDef;
};

// ---- Records and the change log -------------------------------------------------------------------------

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

struct TDataRow {
    QVector<QVariant> Values;   // current values
    QVector<QVariant> Original; // values since load or since the last apply
    TUpdateStatus Status = usUnmodified;
    quint64 LogOrder = 0; // position of the row's entry in the change log
};

// ---- The dataset ----------------------------------------------------------------------------------------

using TDataSetNotifyEvent = std::function<void(TDataSet *)>;
using TFilterPredicate = std::function<bool(TDataSet *)>;

// Fields, rows, states, cursor, editing and events. No iterator or lock is held across an event handler:
// handlers may open, close and save other datasets.
class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }

    // Declared field list: its order and kinds win over the query's columns. Empty: fields from the query.
    void SetFieldDefs(TFieldDefs defs);
    const TFieldDefs &DeclaredFields() const { return FDeclared; }
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField *Fields(int index) const;
    TField *FieldByName(const QString &name) const; // raises "Campo 'X' não encontrado"
    TField *FindField(const QString &name) const;   // nullptr when absent
    QStringList FieldNames() const;
    // Changes whenever the field list is made again or takes new definitions (process-wide, never reused):
    // a mapping of result columns to fields worked out under one stamp holds while the stamp stays.
    quint64 FieldsStamp() const { return FFieldsStamp; }
    // Changes whenever a row's stored values may have changed (a post, a delete, a load or a close, an undone
    // change log, a row refreshed; process-wide, never reused): what was worked out from the rows under one
    // stamp holds while the stamp stays.
    quint64 RowsStamp() const { return FRowsStamp; }

    // State
    bool Active() const { return FState != dsInactive; }
    void SetActive(bool active);
    void Open();  // nothing when already open
    void Close(); // drops rows, changes and any pending edit
    TDataSetState State() const { return FState; }
    bool IsEditing() const { return FState == dsEdit || FState == dsInsert; }
    bool Modified() const { return FModified; }

    // Cursor
    bool Eof() const;
    bool Bof() const;
    void First();
    void Last();
    void Next();
    void Prior();
    int RecNo() const; // 1-based; 0 on an empty dataset
    void SetRecNo(int recNo);
    int RecordCount() const;
    bool IsEmpty() const;
    bool Locate(const QString &fieldName, const QVariant &value, bool caseInsensitive = false);

    // Editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // Post when modified, else Cancel
    // Asks the bound edit controls to write their pending text into the record (Post and CheckBrowseMode
    // do it first, so a value typed in a control that still has the focus is not lost).
    void UpdateRecord();
    virtual bool CanModify() const { return true; }

    // Filter (a predicate reading the fields of the record it is asked about) and a one-field sort.
    void SetOnFilterRecord(TFilterPredicate predicate);
    void SetFiltered(bool filtered);
    bool Filtered() const { return FFiltered; }
    void SetIndexFieldNames(const QString &fieldName);
    const QString &IndexFieldNames() const { return FIndexFieldNames; }

    // Change log
    int ChangeCount() const;

    // Events (the system's handlers)
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent OnNewRecord, BeforePost, AfterPost, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent AfterScroll, OnCalcFields, AfterEdit, AfterInsert;

    // Value access for the fields and the grid model.
    QVariant FieldValue(int index) const;
    QVariant FieldOldValue(int index) const;
    void SetFieldValue(int index, const QVariant &value);
    QVariant RowValue(int row, int index) const; // row of the visible order, 0-based
    int CurrentRow() const;                      // visible row of the cursor, -1 when none

signals:
    void StateChanged();
    // UpdateRecord: controls with a pending edit write it now. A write that fails stores its error in
    // *failure (no exception crosses the signal); UpdateRecord raises the first one after every control ran.
    void RecordUpdating(std::exception_ptr *failure);
    void DataChanged(TField *field); // nullptr: the record or the whole dataset changed
    void LayoutChanged();            // rows added, removed, reordered, opened or closed

protected:
    // Fills the rows (and the fields when none are declared). Called by Open.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}

    void CreateFields(const TFieldDefs &defs);
    // The fields, unchanged in names and order, take these definitions again (as CreateFields gives
    // them) without a new stamp: a reopen of the same columns.
    void ResetFieldDefs(const TFieldDefs &defs);
    void ResetFieldDefs(const TDataSet &from); // the definitions of that dataset's fields
    void AddRow(QVector<QVariant> values);     // a loaded row, unmodified
    QString Prefix() const;                    // "Name: " for the platform's messages
    void CheckActive() const;
    void SetState(TDataSetState state);
    void RecalcRow(TDataRow *row);
    void DoAfterScroll();

    // Change log access for the provider.
    std::vector<TDataRow *> Delta() const; // pending entries in log order
    void MergeChangeLog();                 // applied: originals := values, log cleared
    void RevertChangeLog();                // back to the originals, log cleared
    void DropAllRows();                    // an open dataset without rows nor log
    // The current row takes the values given (field index, value) as loaded: values and originals both, no
    // change logged. Only for a row without a pending change.
    void RefreshCurrentRow(const std::vector<std::pair<int, QVariant>> &values);
    void ClearRows();

    bool FFetchedFromQuery = false;

private:
    friend class TField;
    void RebuildView(const TDataRow *keep);
    void NotifyLayout();
    QVector<QVariant> BlankValues() const;
    void BeginInsert(bool append);
    bool HasCalcFields() const;
    const QVector<QVariant> *CurrentValues() const;
    TDataRow *CurrentRowPtr() const;

    TFieldDefs FDeclared;
    std::vector<std::unique_ptr<TField>> FFields;
    quint64 FFieldsStamp = 0;
    quint64 FRowsStamp = 0;
    void TouchRows();
    std::vector<std::unique_ptr<TDataRow>> FRows;    // natural order
    std::vector<std::unique_ptr<TDataRow>> FDeleted; // deleted rows awaiting apply
    std::vector<TDataRow *> FView;                   // filtered and sorted
    int FCursor = -1;
    bool FEofFlag = true;
    bool FBofFlag = true;
    TDataSetState FState = dsInactive;
    bool FModified = false;
    QVector<QVariant> FBuffer;  // the record in Edit or Insert
    int FInsertAt = -1;         // natural position of the pending insert
    TDataRow *FProbe = nullptr; // the record a calc or filter handler is asked about
    quint64 FLogCounter = 0;
    bool FFiltered = false;
    TFilterPredicate FFilter;
    QString FIndexFieldNames;
};
