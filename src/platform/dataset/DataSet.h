#pragma once

// The program's data-set layer: typed fields, client-side data sets with states, events,
// filter, sort, locate, bookmarks, lookup and calculated fields, and data sources that tell
// bound controls what changed. Operation names follow the old platform so that the rest of
// the program reads as it was designed; rows are held in typed columns, never a variant per
// cell.

#include "platform/core/Exception.h"

#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TRowStore;
class TFilterExpr;

enum class TFieldType {
    Integer,
    String,
    WideString,
    Memo,
    Float,
    Boolean,
    DateTime,
    Currency,
    Blob
};
enum class TFieldKind { Data, Calculated, Lookup };
enum class TDataSetState { Inactive, Browse, Edit, Insert, CalcFields };

enum class TLocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

// A field of a data set. The data set owns its fields; a field is created by passing the
// data set to its constructor while the data set is closed.
class TField
{
public:
    TField(TDataSet *dataSet, TFieldType type, const QString &fieldName,
           TFieldKind kind = TFieldKind::Data);
    virtual ~TField();
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return m_dataSet; }
    TFieldType DataType() const { return m_type; }
    TFieldKind FieldKind() const { return m_kind; }
    int Index() const;

    QString FieldName() const { return m_name; }
    void setFieldName(const QString &name);
    // The caption: the display label when one is set, else the field name.
    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    int Size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    int DisplayWidth() const;
    void setDisplayWidth(int width) { m_displayWidth = width; }
    // Read-only keeps grids and bound controls from changing the field; code may still
    // write it (record sets mirror their own statements into such fields).
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    QString DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    bool isNumeric() const;

    // Lookup fields: KeyFields names fields of this data set ("A;B"), LookupKeyFields the
    // matching fields of LookupDataSet, LookupResultField the field whose value is shown.
    QString KeyFields() const { return m_keyFields; }
    void setKeyFields(const QString &names)
    {
        m_keyFields = names;
        m_lookupCache.valid = false;
    }
    TDataSet *LookupDataSet() const { return m_lookupDataSet; }
    void setLookupDataSet(TDataSet *dataSet);
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    void setLookupKeyFields(const QString &names)
    {
        m_lookupKeyFields = names;
        m_lookupCache.valid = false;
    }
    QString LookupResultField() const { return m_lookupResultField; }
    void setLookupResultField(const QString &name)
    {
        m_lookupResultField = name;
        m_lookupCache.valid = false;
    }

    // Values of the data set's active record.
    bool IsNull() const;
    QVariant AsVariant() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    QDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    // Asks the control bound to this field to take the focus (a failed check names it).
    void FocusControl();
    // The text a grid or a read-only control shows: the display format applied.
    QString DisplayText() const;

    // Setting converts the value to the field's type; a value that does not convert raises
    // Exception ("'abc'不是有效的整数值"). An empty text clears non-text fields.
    void setAsVariant(const QVariant &value);
    void setAsString(const QString &value);
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsCurrency(double value) { setAsFloat(value); }
    void setAsDateTime(const QDateTime &value);
    void setAsBoolean(bool value);
    void setAsBytes(const QByteArray &value);
    void Clear();

    // The value converted to this field's type (what setAsVariant would store); null for an
    // empty text. Raises the conversion error.
    QVariant convert(const QVariant &value) const;
    // Formats a value of this field's type as the field displays it.
    QString formatValue(const QVariant &value) const;

protected:
    // Currency fields format as money unless this is switched off.
    bool m_currency = false;

private:
    friend class TDataSet;
    QVariant lookupValue() const;

    TDataSet *m_dataSet;
    TFieldType m_type;
    TFieldKind m_kind;
    QString m_name;
    QString m_label;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    int m_size = 0;
    int m_displayWidth = 0;
    QString m_displayFormat;
    Qt::Alignment m_alignment;
    QString m_keyFields;
    QPointer<TDataSet> m_lookupDataSet;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
    int m_slot = -1; // column of the row store (data fields) or of the calc buffer

    // Lookup fields resolve their names once per opening of both data sets.
    struct LookupCache
    {
        bool valid = false;
        quint64 ownGeneration = 0;
        quint64 lookupGeneration = 0;
        const TDataSet *lookup = nullptr;
        QList<TField *> keys;
        TField *result = nullptr;
        QString indexName;
    };
    mutable LookupCache m_lookupCache;

public:
    bool currency() const { return m_currency; }
    void setCurrency(bool currency) { m_currency = currency; }
};

class TIntegerField : public TField
{
public:
    TIntegerField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::Integer, name, kind)
    { }
};
class TStringField : public TField
{
public:
    TStringField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::String, name, kind)
    {
        setSize(20);
    }
};
class TWideStringField : public TField
{
public:
    TWideStringField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::WideString, name, kind)
    {
        setSize(20);
    }
};
class TMemoField : public TField
{
public:
    TMemoField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::Memo, name, kind)
    { }
};
class TFloatField : public TField
{
public:
    TFloatField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::Float, name, kind)
    { }
};
class TBooleanField : public TField
{
public:
    TBooleanField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::Boolean, name, kind)
    { }
};
class TDateTimeField : public TField
{
public:
    TDateTimeField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::DateTime, name, kind)
    { }
};
// The platform's money field: a float that shows a currency symbol unless told otherwise.
class TCurrencyFieldBase : public TField
{
public:
    TCurrencyFieldBase(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::Currency, name, kind)
    {
        m_currency = true;
    }
};
class TBlobField : public TField
{
public:
    TBlobField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TField(ds, TFieldType::Blob, name, kind)
    { }
};

// Creates a field of the given type (for fields made from a result's columns).
TField *CreateField(TDataSet *dataSet, TFieldType type, const QString &name,
                    TFieldKind kind = TFieldKind::Data);

// A source of rows to fill a data set from (a query result, a file). Values may come as
// the engine gives them: the fields convert them.
class TRowReader
{
public:
    virtual ~TRowReader() = default;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The type a field made for this column gets (data sets without declared fields).
    virtual TFieldType columnType(int column) const = 0;
    // Moves to the next row; false at the end.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
};

// A position in a data set that survives sorting and filtering.
struct TBookmark
{
    int row = -1;
    quint64 generation = 0;
    bool isValid() const { return row >= 0; }
};

using TDataSetNotifyEvent = std::function<void(TDataSet *)>;

class TDataSet : public QObject
{
    Q_OBJECT
public:
    explicit TDataSet(QObject *parent = nullptr);
    ~TDataSet() override;

    // Fields, in their order.
    const QList<TField *> &Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    TField *FindField(const QString &name) const;
    // Raises "字段'%s'不存在" when there is no such field.
    TField *FieldByName(const QString &name) const;
    // Removes every field (closed data sets only).
    void ClearFields();

    // Opening an in-memory data set makes an empty table of its fields.
    void Open();
    void Close();
    bool Active() const { return m_state != TDataSetState::Inactive; }
    void setActive(bool active);
    void CreateDataSet();
    // Closes, then fills the data set from the reader and opens it. Declared fields take
    // the columns of the same name (case ignored; a missing one raises); a data set without
    // fields gets one per column.
    void LoadFrom(TRowReader &reader);
    // Drops every row without events (fast form of deleting them one by one).
    void EmptyDataSet();

    // The cursor.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    // 1-based position of the current record; 0 when there is none.
    int RecNo() const;
    void setRecNo(int recNo);
    int RecordCount() const;
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const;

    // Editing.
    TDataSetState State() const { return m_state; }
    bool Modified() const { return m_modified; }
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts pending changes or cancels an untouched insert (done before the cursor moves).
    void CheckBrowseMode();
    // Asks bound controls to write their pending edits into the current record.
    void UpdateRecord();

    // Finds the first record whose fields ("A;B") hold the values (one value, or a list
    // with one value per field) and makes it current.
    bool Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options = {});
    // The result field of the first record with the key values, without moving; the hash
    // index behind it is rebuilt only after the data set changes.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues,
                    const QString &resultFields);

    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark &bookmark);
    bool BookmarkValid(const TBookmark &bookmark) const;

    // While controls are disabled, bound controls and grids hear nothing; the outermost
    // EnableControls tells them the data set changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Filter in the filter language (see Filter.h); malformed text raises at once.
    QString Filter() const { return m_filterText; }
    void setFilter(const QString &filter);
    bool Filtered() const { return m_filtered; }
    void setFiltered(bool filtered);
    // "Code ASC,Name DESC"; empty for the natural order.
    QString Sort() const { return m_sortText; }
    void setSort(const QString &sort);

    // Events, fired in the old platform's order. A handler that throws ends the operation:
    // BeforePost throwing keeps the edit, BeforeDelete throwing keeps the record.
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields, OnStateChange;

    // --- for the layer's own classes (fields, model, filter) ---
    int rowCountInView() const { return int(m_view.size()); }
    // Row of the view at position (0-based) - stable identity of a record.
    int viewRow(int position) const { return m_view[size_t(position)]; }
    int currentRow() const;
    int cursorPosition() const { return m_cursor; }
    // Reads fields of another record than the current one without moving the cursor.
    class ActiveRowScope
    {
    public:
        ActiveRowScope(const TDataSet *ds, int position);
        ~ActiveRowScope();

    private:
        const TDataSet *m_ds;
        int m_saved;
    };
    quint64 version() const { return m_version; }
    quint64 generation() const { return m_generation; }
    // Row of the first record with the key values (the hash index behind Lookup), or -1.
    int lookupRow(const QString &indexName, const QString &keyFields, const QVariant &keyValues);
    TRowStore *store() const { return m_store.get(); }
    void fieldChanged(TField *field);
    QVariant readField(const TField *field) const;
    void writeField(TField *field, const QVariant &converted);

Q_SIGNALS:
    // Any change of rows or values (lookup fields of other data sets listen).
    void contentChanged();

private:
    friend class TDataSource;
    friend class TField;
    void addField(TField *field);
    void removeField(TField *field);
    void checkActive() const;
    void checkInactive(const char *what) const;
    void setState(TDataSetState state);
    void bumpVersion();
    void rebuildView(bool keepCurrent);
    void deleteFields();
    void openStore();
    void clearRows();
    void finishOpen();
    void insertRecord(bool append);
    void doScroll(int newCursor);
    void afterScroll();
    void calcRow(int row) const;
    int calcFieldCount() const;
    std::vector<int> resolveFields(const QString &names, QList<TField *> *fields) const;

    enum class Note {
        DataSet,
        Record,
        AboutToInsert,
        Inserted,
        AboutToRemove,
        Removed,
        Scrolled,
        State,
        Field,
        Update
    };
    void notify(Note note, int position = -1, TField *field = nullptr);

    QList<TField *> m_fields;
    QList<TDataSource *> m_sources;
    std::unique_ptr<TRowStore> m_store;
    std::vector<int> m_order; // live rows in natural order (may hold deleted rows)
    std::vector<int> m_view; // rows shown: filtered and sorted m_order
    std::vector<bool> m_deleted;
    TDataSetState m_state = TDataSetState::Inactive;
    int m_cursor = -1;
    mutable int m_activeOverride = -1; // row read instead of the current one
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    int m_pendingRow = -1; // the inserted row not yet posted
    int m_cursorBeforeInsert = -1;
    std::vector<QVariant> m_buffer; // edit buffer of data fields (edit and insert)
    mutable std::vector<QVariant> m_calcBuffer;
    mutable int m_calcRow = -1;
    mutable quint64 m_calcVersion = 0;
    mutable bool m_inCalc = false;
    mutable TDataSetState m_stateBeforeCalc = TDataSetState::Inactive;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    QString m_filterText;
    std::shared_ptr<TFilterExpr> m_filter;
    bool m_filtered = false;
    QString m_sortText;
    QList<QPair<TField *, bool>> m_sortFields;
    quint64 m_version = 1;
    quint64 m_generation = 1;

    struct LookupIndex
    {
        quint64 version = 0;
        QList<TField *> fields;
        QHash<qint64, int> ints;
        QHash<QString, int> texts;
    };
    mutable QHash<QString, LookupIndex> m_lookupIndexes;
};

// A control's tie to a data source that is asked to write its pending edit by a plain call
// rather than a signal, so that a value the field refuses stops the post and reaches the
// code that posted (a signal would have to stop the error at Qt's frames).
class TDataLink
{
public:
    virtual ~TDataLink() = default;
    // Writes the control's pending edit into the current record; raises what the field raises.
    virtual void updateData() = 0;
};

// Tells bound controls and grids what happened to its data set.
class TDataSource : public QObject
{
    Q_OBJECT
public:
    explicit TDataSource(QObject *parent = nullptr);
    explicit TDataSource(TDataSet *dataSet, QObject *parent = nullptr);
    ~TDataSource() override;

    TDataSet *DataSet() const { return m_dataSet; }
    void setDataSet(TDataSet *dataSet);
    TDataSetState State() const;
    // Edit on behalf of a control: puts the data set into edit state when it browses.
    // Returns false when the data set cannot be edited (closed, empty with nothing to edit).
    bool Edit();
    // Controls that write through TDataLink::updateData (see UpdateRecord).
    void addLink(TDataLink *link);
    void removeLink(TDataLink *link);

Q_SIGNALS:
    // Rows changed wholesale (open, close, filter, sort, enabled controls): re-read all.
    void dataSetChanged();
    // One record (position in the view) changed its values.
    void recordChanged(int position);
    // Announced before the rows change and told after, as item models need.
    void recordAboutToBeInserted(int position);
    void recordInserted(int position);
    void recordAboutToBeRemoved(int position);
    void recordRemoved(int position);
    // The current record moved.
    void scrolled();
    void stateChanged();
    // A field of the current record changed (null: all of them).
    void fieldChanged(TField *field);
    // Controls should write their pending edits now (after the links have written theirs).
    void updateData();
    // The control bound to the field should take the focus.
    void focusControlRequested(TField *field);

private:
    friend class TDataSet;
    QPointer<TDataSet> m_dataSet;
    QList<TDataLink *> m_links;
};

// The span of a number display format section that holds its digits: from the first to the
// last of "0#.,". False when the section has none (a literal text).
bool NumberFormatDigitSpan(const QString &section, qsizetype &first, qsizetype &last);

// Quotes text as a string literal of the filter language: "O'Neil" -> 'O''Neil'.
QString QuoteFilterString(const QString &text);
// The typed text as it reads literally inside a like pattern, its wildcards bracketed:
// "50%" -> 50[%] (not quoted, so that callers can put wildcards around it).
QString LikeLiteral(const QString &text);
// A like pattern that matches the typed text literally somewhere in a value:
// "50%" -> '%50[%]%'.
QString LikeContainsPattern(const QString &text);
// The conditions of the search boxes: the rows whose field holds the typed text somewhere, or
// begins with it (a class code and its subclasses), the text matched literally:
// Name like '%50[%]%', ClassId like '01%'.
QString ContainsCondition(const QString &fieldName, const QString &text);
QString StartsWithCondition(const QString &fieldName, const QString &text);
