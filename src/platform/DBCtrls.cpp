/*
 * Binds Qt widgets to dataset fields. TDataSource relays a dataset's signals, and the
 * TFieldDataLink of a field control turns them into OnShow calls that draw the value. A user's
 * change runs the other way: the link's Edit, then Modified, then UpdateRecord, which calls
 * OnWrite to store it. Typed text waits for focus to leave or for the dataset's UpdateData, while
 * clicks and list choices are written at once. FWriting in the link and FShowing in some controls
 * stop a write or a redraw from being taken for a new change.
 */
#include "DBCtrls.h"

#include "EventGuard.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QTimer>

// ---- TDataSource -----------------------------------------------------------------------------------------

TDataSource::TDataSource(QObject *parent) : QObject(parent) {}

TDataSource::TDataSource(TDataSet *dataSet, QObject *parent) : QObject(parent) {
    SetDataSet(dataSet);
}

void TDataSource::SetDataSet(TDataSet *dataSet) {
    // Setting the same dataset again emits nothing, so the controls are not redrawn.
    if (FDataSet == dataSet) return;
    for (const auto &c : FLinks)
        disconnect(c);
    FLinks.clear();
    FDataSet = dataSet;
    if (dataSet) {
        // The signal goes out before the handler runs, so directly connected controls already show
        // the new value when OnDataChange is called.
        FLinks << connect(dataSet, &TDataSet::DataChanged, this, [this](TField *field) {
            emit DataChange(field);
            if (OnDataChange) Guard([&] { OnDataChange(this, field); });
        });
        FLinks << connect(dataSet, &TDataSet::StateChanged, this, [this] {
            emit StateChange();
            if (OnStateChange) Guard([&] { OnStateChange(this); });
        });
        // Passes the pointer on, so a control's failure can travel back to the dataset without an
        // exception crossing the signal.
        FLinks << connect(dataSet, &TDataSet::RecordUpdating, this,
                          [this](std::exception_ptr *failure) { emit UpdateData(failure); });
        FLinks << connect(dataSet, &QObject::destroyed, this, [this] {
            FLinks.clear();
            emit DataSetChanged();
        });
    }
    emit DataSetChanged();
}

// Tells whether the dataset is editing afterwards. With AutoEdit off, browsing stays browsing and
// the answer is false, but an edit begun elsewhere still gives true.
bool TDataSource::Edit() {
    if (!FDataSet || !FDataSet->Active()) return false;
    if (AutoEdit && FDataSet->State() == dsBrowse) FDataSet->Edit();
    return FDataSet->IsEditing();
}

// ---- TFieldDataLink --------------------------------------------------------------------------------------

TFieldDataLink::TFieldDataLink(QObject *parent) : QObject(parent) {}

// A null source is allowed: the old connections go and the final Reload makes the control show an
// empty field.
void TFieldDataLink::SetDataSource(TDataSource *source) {
    for (const auto &c : FLinks)
        disconnect(c);
    FLinks.clear();
    FDataSource = source;
    if (source) {
        FLinks << connect(source, &TDataSource::DataChange, this, [this](TField *field) {
            // A null field means that the whole record may have changed. A change to some other
            // field is ignored, which keeps the text being typed here.
            if (!field || field == Field()) Reload();
        });
        FLinks << connect(source, &TDataSource::DataSetChanged, this, [this] { Reload(); });
        FLinks << connect(source, &TDataSource::UpdateData, this, [this](std::exception_ptr *failure) {
            try {
                UpdateRecord();
            } catch (...) {
                // Keeps the first failure: if two controls fail on the same post, the second does
                // not replace the first one's exception. The failing link stays Modified.
                if (failure && !*failure) *failure = std::current_exception();
            }
        });
    }
    Reload();
}

void TFieldDataLink::SetFieldName(const QString &name) {
    FFieldName = name;
    Reload();
}

// Looked up by name at each call instead of being kept, so a dataset that rebuilds its fields
// leaves no stale pointer here. Callers must expect null.
TField *TFieldDataLink::Field() const {
    TDataSet *ds = DataSet();
    if (!ds || !ds->Active() || FFieldName.isEmpty()) return nullptr;
    return ds->FindField(FFieldName);
}

bool TFieldDataLink::Editing() const {
    TDataSet *ds = DataSet();
    return ds && ds->IsEditing();
}

bool TFieldDataLink::CanModify() const {
    const TField *f = Field();
    return !ReadOnly && f && !f->Calculated() && DataSet()->CanModify();
}

bool TFieldDataLink::Edit() {
    if (!CanModify()) return false;
    if (Editing()) return true;
    // The dataset's own notifications of entering Edit must not reset the control being changed.
    FWriting = true;
    try {
        FDataSource->Edit();
    } catch (...) {
        // Without this, a refused edit would leave Reload switched off and the control would stop
        // following the dataset.
        FWriting = false;
        throw;
    }
    FWriting = false;
    // Asks again rather than assuming success, since a source with AutoEdit off leaves the dataset
    // browsing.
    return Editing();
}

// Stores the control's value if the user changed it. When OnWrite throws, Modified stays true,
// which keeps the input pending and lets the focus handlers recognise a failed write.
void TFieldDataLink::UpdateRecord() {
    if (!Modified || !OnWrite) return;
    // The field has gone or the edit has ended, so there is nowhere to store the change and it is
    // dropped.
    if (!Field() || !Editing()) {
        Modified = false;
        return;
    }
    // Storing the value can make the dataset announce the change, which would come back as a
    // Reload and redraw the control in the middle of its own write.
    FWriting = true;
    try {
        OnWrite();
    } catch (...) {
        FWriting = false;
        throw;
    }
    FWriting = false;
    Modified = false;
}

// Redraws from the field and gives up input not yet written. Does nothing while this link is
// entering Edit or writing.
void TFieldDataLink::Reload() {
    if (FWriting) return;
    Modified = false;
    if (OnShow) OnShow();
}

// ---- Helpers ---------------------------------------------------------------------------------------------

namespace {

// The text a field is edited in: its edit format for numbers, else its plain text.
QString EditText(const TField *f) {
    // A null number is edited as an empty text, not as a formatted zero.
    if (f->IsNull()) return QString();
    if (!f->EditFormat().isEmpty() && (IsFloatType(f->DataType()) || IsIntegerType(f->DataType())))
        return FormatFloat(f->EditFormat(), f->AsFloat());
    return f->AsString();
}

QString ApplyCase(const QString &text, TEditCharCase charCase) {
    switch (charCase) {
    case ecUpperCase:
        return text.toUpper();
    case ecLowerCase:
        return text.toLower();
    default:
        return text;
    }
}

// The memo keeps line breaks as CR LF in the field, as the platform's memo does.
QString ToFieldLines(const QString &text) {
    QString t = text;
    // Existing pairs are reduced first. Otherwise the LF inside a CR LF would be expanded again,
    // giving CR CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

QString FromFieldLines(const QString &text) {
    QString t = text;
    // Pairs go before lone CRs; in the other order one CR LF would turn into two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Ignores case and outer blanks, so a stored "s  " matches "S" even in a column padded with
// spaces.
bool SameValueText(const QString &a, const QString &b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A control that failed to write on leaving takes the focus back once the focus change is over.
void RefocusLater(QWidget *w) {
    // A zero timer fires after the current event is finished. The widget is also the timer's
    // context, so nothing runs if it is destroyed first.
    QTimer::singleShot(0, w, [w] { w->setFocus(); });
}

} // namespace

// ---- TDBEdit ---------------------------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget *parent) : QLineEdit(parent) {
    DataLink.OnShow = [this] { ShowField(); };
    DataLink.OnWrite = [this] {
        TField *f = Field();
        // A handler replaces the default conversion altogether and has to store the value itself.
        if (OnSetText)
            OnSetText(f, text());
        else
            f->SetAsString(text());
    };
    // Qt emits textEdited for the user's typing but not for setText, so ShowField does not come
    // back here as an edit.
    connect(this, &QLineEdit::textEdited, this, Guarded([this](const QString &t) { TextEdited(t); }));
}

void TDBEdit::SetReadOnly(bool readOnly) {
    // Both settings are needed: the link refuses to enter Edit, and the widget refuses the keys.
    DataLink.ReadOnly = readOnly;
    setReadOnly(readOnly);
}

void TDBEdit::SetPasswordChar(bool on) {
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    setStyleSheet(on ? QStringLiteral("lineedit-password-character: 35") : QString());
}

// Picks the text in order: OnGetText, then the edit format while a modifiable field has focus,
// then the display text. Leaves Modified false.
void TDBEdit::ShowField() {
    TField *f = Field();
    QString t;
    int max = 32767;
    if (f) {
        if (OnGetText)
            t = OnGetText(f);
        else if (hasFocus() && DataLink.CanModify())
            t = EditText(f);
        else
            t = f->DisplayText();
        // With OnSetText the typed text may differ from what is stored, so the field's size sets
        // no limit.
        if (IsStringType(f->DataType()) && f->Size() > 0 && !OnSetText) max = f->Size();
    }
    // The control's own limit wins over the field's: size 40 with MaxLength 10 allows 10
    // characters.
    if (MaxLength > 0) max = MaxLength;
    // Set before the text, because setText cuts to the limit in force and the previous field's may
    // be shorter.
    setMaxLength(max);
    // Setting an equal text would still move the cursor to the end.
    if (t != text()) setText(t);
    DataLink.Modified = false;
}

void TDBEdit::WriteField() {
    DataLink.UpdateRecord();
}

// Gives a line edit without a data link the same case conversion as TDBEdit. The setText inside
// emits no textEdited, so it does not call itself.
void SetCharCase(QLineEdit *edit, TEditCharCase charCase) {
    if (charCase == ecNormal) return;
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, charCase](const QString &typed) {
        const QString cased = ApplyCase(typed, charCase);
        if (cased == typed) return;
        // setText puts the cursor at the end; restoring the position lets the user go on typing in
        // the middle of the text.
        const int pos = edit->cursorPosition();
        edit->setText(cased);
        edit->setCursorPosition(pos);
    });
}

void TDBEdit::TextEdited(const QString &typed) {
    if (CharCase != ecNormal) {
        const QString cased = ApplyCase(typed, CharCase);
        if (cased != typed) {
            const int pos = cursorPosition();
            setText(cased);
            setCursorPosition(pos);
        }
    }
    // Remembered before Edit, because entering the edit state may put the record's old value back
    // over the typed text.
    const QString kept = text();
    const int pos = cursorPosition();
    if (!DataLink.Edit()) {
        // The edit was refused, so the typed text gives way to the field's value.
        ShowField();
        return;
    }
    if (text() != kept) { // entering Edit showed the record again
        setText(kept);
        setCursorPosition(pos);
    }
    // Set last, as any ShowField on the way would have cleared it.
    DataLink.Modified = true;
}

void TDBEdit::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // Switches from display text to edit text. Input still pending after a failed write is left
    // alone, so the user can correct it.
    if (!DataLink.Modified && !OnGetText) ShowField();
}

void TDBEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    const bool ok = Guard([this] {
        // A failed write throws out of this block, so neither the redraw nor OnExit runs.
        WriteField();
        if (!DataLink.Modified) ShowField();
        if (OnExit) OnExit();
    });
    // Modified tells the two failures apart: a failed write leaves it true and takes the focus
    // back, while an error from OnExit comes after it was cleared and lets the focus go.
    if (!ok && DataLink.Modified) RefocusLater(this);
}

// ---- TDBCheckBox -----------------------------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget *parent) : TDBCheckBox(QString(), parent) {}

TDBCheckBox::TDBCheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent) {
    DataLink.OnShow = [this] { ShowField(); };
    DataLink.OnWrite = [this] { Field()->SetAsString(isChecked() ? ValueChecked : ValueUnchecked); };
    // clicked comes from the user, not from setChecked, so drawing the field does not write it.
    connect(this, &QCheckBox::clicked, this, Guarded([this] { Clicked(); }));
}

void TDBCheckBox::SetValues(const QString &checked, const QString &unchecked) {
    ValueChecked = checked;
    ValueUnchecked = unchecked;
    ShowField();
}

void TDBCheckBox::ShowField() {
    const TField *f = Field();
    // A null, a missing field and a value other than ValueChecked all appear unchecked.
    setChecked(f && !f->IsNull() && SameValueText(f->AsString(), ValueChecked));
}

void TDBCheckBox::Clicked() {
    if (!DataLink.Edit()) {
        // Qt has already toggled the box by now; drawing the field again undoes that.
        ShowField();
        return;
    }
    DataLink.Modified = true;
    // Written at once, so OnClick already finds the new value in the field.
    DataLink.UpdateRecord();
    if (OnClick) OnClick();
}

// ---- TDBMemo ---------------------------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget *parent) : QPlainTextEdit(parent) {
    DataLink.OnShow = [this] { ShowField(); };
    DataLink.OnWrite = [this] { Field()->SetAsString(ToFieldLines(toPlainText())); };
    connect(this, &QPlainTextEdit::textChanged, this, Guarded([this] { TextChanged(); }));
}

// The control's limit comes first, then the size of a string field. Zero means no limit.
int TDBMemo::EffectiveMaxLength() const {
    if (MaxLength > 0) return MaxLength;
    const TField *f = Field();
    if (f && IsStringType(f->DataType()) && f->Size() > 0) return f->Size();
    return 0;
}

void TDBMemo::ShowField() {
    const TField *f = Field();
    const QString t = f ? FromFieldLines(f->AsString()) : QString();
    if (t != toPlainText()) {
        // setPlainText emits textChanged, unlike a line edit's textEdited. The flag keeps a mere
        // redraw from putting the dataset into Edit.
        FShowing = true;
        setPlainText(t);
        FShowing = false;
    }
    DataLink.Modified = false;
}

void TDBMemo::WriteField() {
    DataLink.UpdateRecord();
}

void TDBMemo::TextChanged() {
    if (FShowing) return;
    const int max = EffectiveMaxLength();
    if (max > 0 && ToFieldLines(toPlainText()).size() > max) {
        // Cut the text to what the field holds, line breaks counted as two characters.
        QString t = ToFieldLines(toPlainText()).left(max);
        // The cut may fall inside a line break. With a limit of 4, "abc", a break and "d" count as
        // 6; the first 4 are "abc" and a CR, and that CR is dropped, leaving "abc".
        if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
        FShowing = true;
        setPlainText(FromFieldLines(t));
        // setPlainText leaves the cursor at the start, where further typing would land in front of
        // the text.
        moveCursor(QTextCursor::End);
        FShowing = false;
    }
    const QString kept = toPlainText();
    if (!DataLink.Edit()) {
        ShowField();
        return;
    }
    // Entering Edit may have redrawn the old value, so the typed text is put back without counting
    // as another change.
    if (toPlainText() != kept) {
        FShowing = true;
        setPlainText(kept);
        moveCursor(QTextCursor::End);
        FShowing = false;
    }
    DataLink.Modified = true;
}

void TDBMemo::focusOutEvent(QFocusEvent *event) {
    QPlainTextEdit::focusOutEvent(event);
    // The focus is taken back only while the text is still unwritten.
    if (!Guard([this] { WriteField(); }) && DataLink.Modified) RefocusLater(this);
}

// ---- TDBRadioGroup ---------------------------------------------------------------------------------------

TDBRadioGroup::TDBRadioGroup(QWidget *parent) : TDBRadioGroup(QString(), {}, {}, parent) {}

TDBRadioGroup::TDBRadioGroup(const QString &caption, const QStringList &items, const QStringList &values,
                             QWidget *parent)
    : QGroupBox(caption, parent) {
    DataLink.OnShow = [this] { ShowField(); };
    DataLink.OnWrite = [this] { Field()->SetAsString(ValueOf(FPending)); };
    // Must exist before SetItems, since Rebuild casts the group's layout to a grid and uses it.
    new QGridLayout(this);
    SetItems(items, values);
}

void TDBRadioGroup::SetItems(const QStringList &items, const QStringList &values) {
    FItems = items;
    FValues = values;
    Rebuild();
}

void TDBRadioGroup::SetColumns(int columns) {
    // At least one column, because Rebuild divides by this number.
    FColumns = qMax(1, columns);
    Rebuild();
}

void TDBRadioGroup::Rebuild() {
    qDeleteAll(FButtons);
    FButtons.clear();
    auto *grid = static_cast<QGridLayout *>(layout());
    // Rounds up and fills down the columns: 5 items in 2 columns give 3 per column, so item 4
    // lands in row 1, column 1.
    const int porColuna = (int(FItems.size()) + FColumns - 1) / FColumns;
    for (int i = 0; i < FItems.size(); ++i) {
        auto *b = new QRadioButton(FItems[i], this);
        // An exclusive group would not let its checked button be unchecked, yet a null or unlisted
        // value has to show none checked. ShowField keeps the buttons exclusive instead.
        b->setAutoExclusive(false);
        grid->addWidget(b, porColuna ? i % porColuna : 0, porColuna ? i / porColuna : 0);
        connect(b, &QRadioButton::clicked, this, Guarded([this, i] { Clicked(i); }));
        FButtons << b;
    }
    // -2 stands for nothing shown yet, as distinct from -1 for no match, so the redraw after a
    // rebuild does not fire OnChange.
    FShown = -2;
    ShowField();
}

QString TDBRadioGroup::ValueOf(int index) const {
    if (index < 0 || index >= FItems.size()) return QString();
    // Items without a value of their own store their caption: items A, B, C with values 1, 2 give
    // "C" for index 2.
    return index < FValues.size() ? FValues[index] : FItems[index];
}

QRadioButton *TDBRadioGroup::Button(int index) const {
    return index >= 0 && index < FButtons.size() ? FButtons[index] : nullptr;
}

int TDBRadioGroup::ItemIndex() const {
    for (int i = 0; i < FButtons.size(); ++i)
        if (FButtons[i]->isChecked()) return i;
    return -1;
}

QString TDBRadioGroup::Value() const {
    return ValueOf(ItemIndex());
}

// Takes the same path as a click, so it also writes the field. An index out of range changes
// nothing and redraws.
void TDBRadioGroup::SetItemIndex(int index) {
    Clicked(index);
}

void TDBRadioGroup::Clicked(int index) {
    if (index < 0 || index >= FItems.size() || !DataLink.Edit()) {
        ShowField();
        return;
    }
    // Set before UpdateRecord, because OnWrite takes the value from here and not from the buttons.
    FPending = index;
    DataLink.Modified = true;
    DataLink.UpdateRecord();
    // The link ignored notifications during the write, so this redraw is what unchecks the other
    // buttons and fires OnChange.
    ShowField();
}

void TDBRadioGroup::ShowField() {
    const TField *f = Field();
    int index = -1;
    if (f && !f->IsNull())
        for (int i = 0; i < FItems.size() && index < 0; ++i)
            if (SameValueText(f->AsString(), ValueOf(i))) index = i;
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons[i]->setChecked(i == index);
    DataLink.Modified = false;
    // OnChange follows the shown item, so moving to a record with another value fires it as well
    // as a click.
    if (index != FShown) {
        const bool first = FShown == -2;
        // Updated before the handler runs, so a redraw caused by the handler does not fire it
        // again for the same item.
        FShown = index;
        if (!first && OnChange) Guard([this] { OnChange(); });
    }
}

// ---- TDBComboBox -----------------------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    // Typed text goes to the field without being added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    DataLink.OnShow = [this] { ShowField(); };
    DataLink.OnWrite = [this] { Field()->SetAsString(currentText()); };
    // Qt emits activated for the user's choice, not for setCurrentIndex, so ShowField does not
    // trigger a write.
    connect(this, &QComboBox::activated, this, Guarded([this] {
                if (!DataLink.Edit()) {
                    ShowField();
                    return;
                }
                DataLink.Modified = true;
                DataLink.UpdateRecord();
                if (OnChange) OnChange();
            }));
    connect(lineEdit(), &QLineEdit::textEdited, this, Guarded([this] {
                if (FShowing) return;
                const QString kept = currentText();
                if (!DataLink.Edit()) {
                    ShowField();
                    return;
                }
                if (currentText() != kept) setEditText(kept);
                // Typing just marks the change; it is written when focus leaves or the dataset
                // asks for it.
                DataLink.Modified = true;
            }));
}

void TDBComboBox::SetItems(const QStringList &items) {
    FShowing = true;
    clear();
    addItems(items);
    FShowing = false;
    // Refilling changes the current item, so the field's value has to be shown again.
    ShowField();
}

void TDBComboBox::ShowField() {
    const TField *f = Field();
    const QString t = f ? f->AsString() : QString();
    FShowing = true;
    const int i = findText(t);
    setCurrentIndex(i);
    // After setCurrentIndex, which replaces the edit text. A value missing from the list gives
    // index -1 but still appears as text.
    if (isEditable()) setEditText(t);
    FShowing = false;
    DataLink.Modified = false;
}

void TDBComboBox::WriteField() {
    DataLink.UpdateRecord();
}

void TDBComboBox::focusOutEvent(QFocusEvent *event) {
    QComboBox::focusOutEvent(event);
    Guard([this] { WriteField(); });
}

// ---- TDBLookupComboBox -----------------------------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    DataLink.OnShow = [this] { ShowField(); };
    DataLink.OnWrite = [this] { Field()->SetValue(FPending); };
    connect(this, &QComboBox::activated, this, Guarded([this](int index) { Chosen(index); }));
}

void TDBLookupComboBox::SetListSource(TDataSource *source) {
    for (const auto &c : FListLinks)
        disconnect(c);
    FListLinks.clear();
    FListSource = source;
    if (source) {
        FListLinks << connect(source, &TDataSource::DataChange, this, [this](TField *field) {
            // A change to a single field of the list dataset does not refill the list.
            if (!field) FillList();
        });
        FListLinks << connect(source, &TDataSource::DataSetChanged, this, [this] { FillList(); });
    }
    FillList();
}

void TDBLookupComboBox::SetLookup(TDataSource *listSource, const QString &keyField,
                                  const QString &listField) {
    // The field names go first, because SetListSource fills the list at once and looks them up.
    KeyField = keyField;
    ListField = listField;
    SetListSource(listSource);
}

// Builds the items from the list dataset: display text as caption, key value as item data. Rows
// are read by number, without moving its current record. A closed dataset or an unknown field
// leaves the list empty.
void TDBLookupComboBox::FillList() {
    FShowing = true;
    clear();
    TDataSet *ds = FListSource ? FListSource->DataSet() : nullptr;
    if (ds && ds->Active()) {
        const TField *key = ds->FindField(KeyField);
        const TField *list = ds->FindField(ListField);
        if (key && list)
            for (int row = 0; row < ds->RecordCount(); ++row)
                addItem(list->DisplayTextOf(ds->RowValue(row, list->Index())),
                        ds->RowValue(row, key->Index()));
    }
    FShowing = false;
    ShowField();
}

// Gives an invalid variant when nothing is selected.
QVariant TDBLookupComboBox::KeyValue() const {
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void TDBLookupComboBox::ShowField() {
    const TField *f = Field();
    int index = -1;
    if (f && !f->IsNull())
        for (int i = 0; i < count() && index < 0; ++i)
            if (SameValueText(itemData(i).toString(), f->AsString())) index = i;
    FShowing = true;
    setCurrentIndex(index);
    FShowing = false;
    DataLink.Modified = false;
}

// Selects as the user would, writing the field and firing OnChange. A key that is not in the list
// goes on as -1, which stores an empty value.
void TDBLookupComboBox::SelectKey(const QVariant &key) {
    for (int i = 0; i < count(); ++i)
        if (SameValueText(itemData(i).toString(), key.toString())) return Chosen(i);
    Chosen(-1);
}

void TDBLookupComboBox::Chosen(int index) {
    if (FShowing) return;
    if (!DataLink.Edit()) {
        ShowField();
        return;
    }
    // Filled before UpdateRecord, whose OnWrite stores it; index -1 turns into an invalid variant.
    FPending = index >= 0 ? itemData(index) : QVariant();
    DataLink.Modified = true;
    DataLink.UpdateRecord();
    // Shows what the field holds after the write, before OnChange runs.
    ShowField();
    if (OnChange) OnChange();
}

// ---- TDBText ---------------------------------------------------------------------------------------------

TDBText::TDBText(QWidget *parent) : QLabel(parent) {
    // A label has no input and sets no OnWrite, so the link just redraws it.
    DataLink.ReadOnly = true;
    DataLink.OnShow = [this] { ShowField(); };
}

void TDBText::ShowField() {
    const TField *f = DataLink.Field();
    setText(f ? f->DisplayText() : QString());
}

// ---- TDBNavigator ----------------------------------------------------------------------------------------

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent) {
    struct TBotao {
        const char *Nome, *Texto, *Dica;
    };
    // The order must follow TNavigateBtn: the position is cast to that type for clicks, and
    // UpdateButtons indexes FButtons by it.
    static const TBotao cBotoes[] = {{"nbFirst", "|<", "Primeiro registro"},
                                     {"nbPrior", "<", "Registro anterior"},
                                     {"nbNext", ">", "Próximo registro"},
                                     {"nbLast", ">|", "Último registro"}};
    auto *linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(cBotoes[i].Nome));
        b->setText(QString::fromUtf8(cBotoes[i].Texto));
        b->setToolTip(QString::fromUtf8(cBotoes[i].Dica));
        linha->addWidget(b);
        FButtons[i] = b;
        connect(b, &QToolButton::clicked, this,
                Guarded([this, i] { BtnClick(static_cast<TNavigateBtn>(i)); }));
    }
    UpdateButtons();
}

void TDBNavigator::SetDataSource(TDataSource *source) {
    for (const auto &c : FLinks)
        disconnect(c);
    FLinks.clear();
    FDataSource = source;
    if (source) {
        FLinks << connect(source, &TDataSource::DataChange, this, [this] { UpdateButtons(); });
        // Opening, closing or editing can change what the buttons allow without a move to another
        // record.
        FLinks << connect(source, &TDataSource::StateChange, this, [this] { UpdateButtons(); });
        FLinks << connect(source, &TDataSource::DataSetChanged, this, [this] { UpdateButtons(); });
    }
    UpdateButtons();
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    TDataSet *ds = FDataSource ? FDataSource->DataSet() : nullptr;
    if (!ds || !ds->Active()) return;
    switch (button) {
    case nbFirst:
        ds->First();
        break;
    case nbPrior:
        ds->Prior();
        break;
    case nbNext:
        ds->Next();
        break;
    case nbLast:
        ds->Last();
        break;
    }
    UpdateButtons();
}

// Records count from 1. On record 3 of 3 the first two buttons are enabled and the last two are
// not; with a single record, an empty dataset or none, all four are disabled.
void TDBNavigator::UpdateButtons() {
    TDataSet *ds = FDataSource ? FDataSource->DataSet() : nullptr;
    const bool ativo = ds && ds->Active() && !ds->IsEmpty();
    const int rec = ativo ? ds->RecNo() : 0;
    const int total = ativo ? ds->RecordCount() : 0;
    FButtons[nbFirst]->setEnabled(ativo && rec > 1);
    FButtons[nbPrior]->setEnabled(ativo && rec > 1);
    FButtons[nbNext]->setEnabled(ativo && rec < total);
    FButtons[nbLast]->setEnabled(ativo && rec < total);
}
