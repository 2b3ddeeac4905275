// The field-bound edit controls of the screens: a data source links a dataset to its controls; each control
// shows one field of the dataset's current record, follows it as the cursor moves or the state changes, puts
// the dataset into Edit when the operator changes it (AutoEdit) and writes the field back: a choice at once,
// a typed text when the control loses the focus or when the record is posted (the dataset's UpdateRecord).
#pragma once

#include "DB.h"

#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

// ---- Data source -----------------------------------------------------------------------------------------

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    explicit TDataSource(TDataSet *dataSet, QObject *parent = nullptr);

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *dataSet);
    TDataSetState State() const { return FDataSet ? FDataSet->State() : dsInactive; }

    // A change in a bound control puts the browsing dataset into Edit.
    bool AutoEdit = true;
    // Puts the dataset into Edit when AutoEdit allows it; True when the dataset is then editing.
    bool Edit();

    // The system's handlers: the record or a field changed (nullptr: the whole record), the state changed.
    std::function<void(TDataSource *, TField *)> OnDataChange;
    std::function<void(TDataSource *)> OnStateChange;

signals:
    void DataSetChanged();          // another dataset (or none) was linked
    void DataChange(TField *field); // nullptr: the record, the cursor or the whole dataset changed
    void StateChange();             // the dataset's state changed
    // Controls with a pending text write it now; a failed write stores its error in *failure.
    void UpdateData(std::exception_ptr *failure);

private:
    QPointer<TDataSet> FDataSet;
    QList<QMetaObject::Connection> FLinks;
};

// ---- The link of one control to one field ----------------------------------------------------------------

// What every bound control shares: the data source, the field name, read-only, and the calls back into the
// control when the field's value must be shown again or a pending text written.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject *parent = nullptr);

    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *source);
    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &name);

    // The bound field, nullptr while the dataset is closed or lacks it.
    TField *Field() const;
    TDataSet *DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
    bool Editing() const; // the dataset is in Edit or Insert
    bool ReadOnly = false;
    bool CanModify() const; // a field that is not read-only, on an open dataset that can be modified
    // Puts the dataset into Edit (AutoEdit); False when the control may not change the field.
    bool Edit();

    // Set by the control when the operator changed it and the field does not have the change yet.
    bool Modified = false;

    std::function<void()> OnShow;  // show the field's value
    std::function<void()> OnWrite; // write the pending change into the field

    // Writes a pending change (once), then shows the field again.
    void UpdateRecord();
    // Shows the field again unless the control itself is writing.
    void Reload();

private:
    QPointer<TDataSource> FDataSource;
    QString FFieldName;
    QList<QMetaObject::Connection> FLinks;
    bool FWriting = false;
};

// ---- Controls --------------------------------------------------------------------------------------------

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// A plain edit that turns what the operator types to the given case, keeping the cursor where it was.
void SetCharCase(QLineEdit *edit, TEditCharCase charCase);

// A line edit on a field. Shows the field's display text, and its edit text while it has the focus; a typed
// text is written on leaving or on posting; a text that does not convert to the field's kind raises the
// platform's error and keeps the focus. Password mode shows "#" for every character.
class TDBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBEdit(QWidget *parent = nullptr);

    TFieldDataLink DataLink;
    void SetDataSource(TDataSource *source) { DataLink.SetDataSource(source); }
    void SetDataField(const QString &field) { DataLink.SetFieldName(field); }
    TField *Field() const { return DataLink.Field(); }
    void SetReadOnly(bool readOnly);
    void SetPasswordChar(bool on); // "#" for every character
    TEditCharCase CharCase = ecNormal;

    // The field's text as the control shows it, and how a typed text is written (the field's own
    // conversions when unset); a sealed credential is opened for the masked edit and sealed again here.
    std::function<QString(TField *)> OnGetText;
    std::function<void(TField *, const QString &)> OnSetText;
    // The longest text the control takes when above 0 (a sealed credential takes fewer characters than its
    // column holds); else the field's size, or no bound when OnSetText writes the field.
    int MaxLength = 0;
    // After a write on leaving (the system's OnExit handlers), under the guard.
    std::function<void()> OnExit;

    void ShowField();
    void WriteField();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void TextEdited(const QString &text);
};

// A check box on a field: checked when the field holds ValueChecked; a click writes ValueChecked or
// ValueUnchecked at once.
class TDBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    TDBCheckBox(const QString &caption, QWidget *parent = nullptr);

    TFieldDataLink DataLink;
    void SetDataSource(TDataSource *source) { DataLink.SetDataSource(source); }
    void SetDataField(const QString &field) { DataLink.SetFieldName(field); }
    TField *Field() const { return DataLink.Field(); }
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    void SetValues(const QString &checked, const QString &unchecked);

    std::function<void()> OnClick;

    void ShowField();

private:
    void Clicked();
};

// A multi-line edit on a text or memo field; MaxLength 0 takes the field's size (none for a memo).
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget *parent = nullptr);

    TFieldDataLink DataLink;
    void SetDataSource(TDataSource *source) { DataLink.SetDataSource(source); }
    void SetDataField(const QString &field) { DataLink.SetFieldName(field); }
    TField *Field() const { return DataLink.Field(); }
    int MaxLength = 0;
    int EffectiveMaxLength() const;

    void ShowField();
    void WriteField();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void TextChanged();
    bool FShowing = false;
};

// A group of radio buttons on a field: the item at the position of the field's value in Values (the item
// captions themselves when Values is empty); a click writes its value at once.
class TDBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TDBRadioGroup(QWidget *parent = nullptr);
    TDBRadioGroup(const QString &caption, const QStringList &items, const QStringList &values = {},
                  QWidget *parent = nullptr);

    TFieldDataLink DataLink;
    void SetDataSource(TDataSource *source) { DataLink.SetDataSource(source); }
    void SetDataField(const QString &field) { DataLink.SetFieldName(field); }
    TField *Field() const { return DataLink.Field(); }

    void SetItems(const QStringList &items, const QStringList &values = {});
    const QStringList &Items() const { return FItems; }
    const QStringList &Values() const { return FValues; }
    void SetColumns(int columns);
    int ItemIndex() const; // -1 when none is chosen
    QString Value() const; // value of the chosen item, "" when none
    QRadioButton *Button(int index) const;
    void SetItemIndex(int index); // as a click: writes the item's value

    // After the chosen item changed, by a click or by the record.
    std::function<void()> OnChange;

    void ShowField();

private:
    void Rebuild();
    void Clicked(int index);
    QString ValueOf(int index) const;
    QStringList FItems, FValues;
    int FPending = -1;
    QList<QRadioButton *> FButtons;
    int FColumns = 1;
    int FShown = -2;
};

// A combo box on a text field: a fixed list to choose from or (editable) any text; the chosen or typed text
// is stored as it is.
class TDBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget *parent = nullptr);

    TFieldDataLink DataLink;
    void SetDataSource(TDataSource *source) { DataLink.SetDataSource(source); }
    void SetDataField(const QString &field) { DataLink.SetFieldName(field); }
    TField *Field() const { return DataLink.Field(); }

    void SetItems(const QStringList &items); // keeps the field's text shown
    std::function<void()> OnChange;

    void ShowField();
    void WriteField();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool FShowing = false;
};

// A list of the rows of another dataset (ListSource) on a key field: shows the ListField of the row whose
// KeyField equals the bound field, and writes the key of the chosen row. The list follows its dataset.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget *parent = nullptr);

    TFieldDataLink DataLink;
    void SetDataSource(TDataSource *source) { DataLink.SetDataSource(source); }
    void SetDataField(const QString &field) { DataLink.SetFieldName(field); }
    TField *Field() const { return DataLink.Field(); }

    void SetListSource(TDataSource *source);
    TDataSource *ListSource() const { return FListSource; }
    QString KeyField, ListField;
    void SetLookup(TDataSource *listSource, const QString &keyField, const QString &listField);

    QVariant KeyValue() const; // key of the chosen row; invalid when none
    QString Text() const { return currentText(); }
    void SelectKey(const QVariant &key); // as a choice: writes the key

    std::function<void()> OnChange;

    void ShowField();
    void FillList();

private:
    void Chosen(int index);
    QVariant FPending;
    QPointer<TDataSource> FListSource;
    QList<QMetaObject::Connection> FListLinks;
    bool FShowing = false;
};

// A read-only text of a field (its display text).
class TDBText : public QLabel {
    Q_OBJECT
public:
    explicit TDBText(QWidget *parent = nullptr);
    TFieldDataLink DataLink;
    void SetDataSource(TDataSource *source) { DataLink.SetDataSource(source); }
    void SetDataField(const QString &field) { DataLink.SetFieldName(field); }
    void ShowField();
};

// A record navigator: first, prior, next, last; each button enabled only where the cursor can go.
class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget *parent = nullptr);
    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const { return FDataSource; }

    enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };
    QToolButton *Button(TNavigateBtn button) const { return FButtons[button]; }
    void BtnClick(TNavigateBtn button);
    void UpdateButtons();

private:
    QPointer<TDataSource> FDataSource;
    QList<QMetaObject::Connection> FLinks;
    QToolButton *FButtons[4] = {};
};
