#pragma once

// Data-aware widgets, bound by data source and field name. A widget shows the field of the
// current record; when the user changes it, the data set goes into edit state and the
// value is written when the focus leaves, when the data set posts (UpdateRecord), or at
// once for choice widgets (combo boxes, radio groups, check boxes).

#include "platform/dataset/DataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>
#include <optional>

class QButtonGroup;

// Called when a data-aware widget gains (true) or loses (false) the focus; the input
// controls unit paints its focus colours through it. Each widget has its own hook; a
// widget without one uses the program-wide default.
using TFocusHook = std::function<void(QWidget *widget, bool focused)>;
void SetDefaultFocusHook(TFocusHook hook);

// The tie between one widget and one field. The data set's notices arrive as Qt signals
// and are handled under Guarded: an error (a calculation that fails) is reported once and
// the widget shows nothing rather than the previous record. Writing the pending edit for a
// post is a plain call (TDataLink), so that a refused value stops the post.
class TFieldDataLink : public QObject, public TDataLink
{
    Q_OBJECT
public:
    explicit TFieldDataLink(QWidget *control);
    ~TFieldDataLink() override;

    TDataSource *DataSource() const { return m_source; }
    void setDataSource(TDataSource *source);
    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    TField *Field() const;
    // The field the widget writes: the key field of a lookup field, else the field.
    TField *TargetField() const;
    bool CanModify() const;
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // The most characters the user may type: the size of a text field; 0 for no limit.
    int MaxLength() const;

    // The user changed the widget: edit the data set; false when it cannot be changed.
    bool Modified();
    // The user typed into a text widget: the edit starts, or the widget takes the field's
    // value back when the field cannot be changed. The value is written later. Called from
    // the widget's slots: errors are reported, never raised.
    void userEdited();
    // The user picked a value in a choice widget: written at once, or taken back as above
    // (also when the field refuses it). Errors are reported, never raised.
    void userChose();
    bool isModified() const { return m_modified; }
    // Writes a pending change now; raises what the field raises.
    void UpdateRecord();
    // Reload the widget from the field.
    void Reset();

    std::function<void()> OnDataChange; // field -> widget
    std::function<void()> OnUpdateData; // widget -> field
    std::function<void()> OnEditingChange; // read-only state may have changed
    TFocusHook FocusHook;
    void focusChanged(QWidget *w, bool focused);

private:
    void updateData() override;
    void onFieldChanged(TField *field);
    // Runs a reload of the widget for Qt; when it fails, reports it and shows no value.
    void showGuarded(const std::function<void()> &work);
    QWidget *m_control;
    QPointer<TDataSource> m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_writing = false;
    bool m_blank = false;
};

// Shared members of the widgets: DataSource, DataField, ReadOnly, Field, focus hook.
#define PELMAR_DB_CONTROL_MEMBERS                                                                  \
public:                                                                                            \
    TDataSource *DataSource() const                                                                \
    {                                                                                              \
        return m_link->DataSource();                                                               \
    }                                                                                              \
    void setDataSource(TDataSource *s)                                                             \
    {                                                                                              \
        m_link->setDataSource(s);                                                                  \
    }                                                                                              \
    QString DataField() const                                                                      \
    {                                                                                              \
        return m_link->FieldName();                                                                \
    }                                                                                              \
    void setDataField(const QString &n)                                                            \
    {                                                                                              \
        m_link->setFieldName(n);                                                                   \
    }                                                                                              \
    TField *Field() const                                                                          \
    {                                                                                              \
        return m_link->Field();                                                                    \
    }                                                                                              \
    TFieldDataLink *dataLink() const                                                               \
    {                                                                                              \
        return m_link;                                                                             \
    }                                                                                              \
    void setFocusHook(TFocusHook hook)                                                             \
    {                                                                                              \
        m_link->FocusHook = std::move(hook);                                                       \
    }                                                                                              \
                                                                                                   \
protected:                                                                                         \
    void focusInEvent(QFocusEvent *e) override;                                                    \
    void focusOutEvent(QFocusEvent *e) override;                                                   \
                                                                                                   \
private:                                                                                           \
    TFieldDataLink *m_link;

class TDBEdit : public QLineEdit
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBEdit(QWidget *parent = nullptr);
    bool ReadOnly() const { return m_link->ReadOnly(); }
    void setReadOnlyFlag(bool r) { m_link->setReadOnly(r); }
};

class TDBMemo : public QPlainTextEdit
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBMemo(QWidget *parent = nullptr);

private:
    void trimToLimit();
    bool m_loading = false;
    int m_length = 0; // characters before the latest change
};

// A date box that can be empty: the empty value shows as blank text.
class TDBDateTimeEditEh : public QDateEdit
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBDateTimeEditEh(QWidget *parent = nullptr);
    bool isEmpty() const { return date() == minimumDate(); }
    void clearDate();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_loading = false;
    // The section the last digit was typed into, while digits are being typed.
    std::optional<QDateTimeEdit::Section> m_typedIn;
};

// An editable combo box whose list is fixed (Items); writes the text.
class TDBComboBox : public QComboBox
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBComboBox(QWidget *parent = nullptr);
    void setItems(const QStringList &items);

private:
    bool m_loading = false;
};

// Lists the rows of a lookup data set by their result field and writes the key. Bound to
// a lookup field it takes everything from it; bound to a key field it needs ListSource,
// KeyField and ListField.
class TDBLookupComboBoxEh : public QComboBox
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBLookupComboBoxEh(QWidget *parent = nullptr);
    void setListSource(TDataSet *list)
    {
        m_list = list;
        m_listVersion = 0;
    }
    void setKeyField(const QString &name) { m_keyField = name; }
    void setListField(const QString &name) { m_listField = name; }
    // Fills the list again from the lookup data set (done by itself when the set changed).
    void reloadList();
    // The key of the chosen row (null when none).
    QVariant keyValue() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showPopup() override;

private:
    TDataSet *listSet() const;
    QString listKeyField() const;
    QString listResultField() const;
    void ensureList();
    QPointer<TDataSet> m_list;
    QString m_keyField;
    QString m_listField;
    quint64 m_listVersion = 0;
    QPointer<TDataSet> m_filledFrom;
    bool m_loading = false;
};

// A number box: the display format while it has no focus, the plain number while typing.
class TDBNumberEditEh : public QLineEdit
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBNumberEditEh(QWidget *parent = nullptr);
};

// Radio buttons for Items; the field holds the matching entry of Values (or the caption
// when Values is empty).
class TDBRadioGroup : public QGroupBox
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBRadioGroup(QWidget *parent = nullptr);
    void setItems(const QStringList &items);
    void setValues(const QStringList &values)
    {
        m_values = values;
        m_link->Reset();
    }
    QStringList Items() const { return m_items; }
    QStringList Values() const { return m_values; }
    int ItemIndex() const;
    void setItemIndex(int index); // as the user would

private:
    QString valueAt(int index) const;
    QButtonGroup *m_group;
    QStringList m_items;
    QStringList m_values;
    bool m_loading = false;
};

class TDBCheckBox : public QCheckBox
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBCheckBox(QWidget *parent = nullptr);
    // For text and number fields: the values meaning checked and unchecked.
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");

private:
    bool m_loading = false;
};

// Read-only text of a field (display format applied).
class TDBText : public QLabel
{
    Q_OBJECT
    PELMAR_DB_CONTROL_MEMBERS
public:
    explicit TDBText(QWidget *parent = nullptr);
};
