#pragma once

// The two bases of every table-reading and every computed result set. A record set reads
// through gDatabase into a client-side data set whose local changes are never written
// back: writes are explicit statements run by gDatabase->Execute, then mirrored into the
// local rows so that bound grids show them without a re-read.

#include "data/Database.h"
#include "platform/dataset/DataSet.h"

#include <functional>
#include <memory>

// How a record set or a computed set declares a column. Written with designated
// initialisers, so that every call says what each value means:
//     AddField<TStringField>("LoginId", {.size = 20, .label = "登陆名"})
struct TFieldOptions
{
    int size = -1; // characters of a text field; -1 keeps the field class's own size
    bool visible = true;
    QString label; // the caption; empty shows the field name
};

// Sets what the options say on a new field.
void applyFieldOptions(TField *field, const TFieldOptions &options);

class TRecordSet
{
public:
    TRecordSet();
    virtual ~TRecordSet();
    TRecordSet(const TRecordSet &) = delete;
    TRecordSet &operator=(const TRecordSet &) = delete;

    TDataSet *DataSet() const { return m_dataSet.get(); }
    QString SqlText() const { return m_sql; }
    // Open, and read through the connection that is open now.
    bool OpenOnCurrentConnection() const;

    // Runs the statement with its named parameters and replaces the rows; returns the row
    // count. A failing statement raises EStatementError whose message is
    // "SQL语句错误,原文如下:" with the text and the engine's error, shown once by whoever
    // ends the command; the data set stays closed. A lost connection, a busy or damaged
    // database raise their own errors.
    int OpenSql(const QString &sql, const TDBParameters &params = {});

    // Declares a column read by this set.
    template<class F>
    F *AddField(const QString &fieldName, const TFieldOptions &options = {})
    {
        F *field = new F(m_dataSet.get(), fieldName);
        m_declared = true;
        applyFieldOptions(field, options);
        return field;
    }

    // The text of the field in every row joined with the separator; empty when the set is
    // closed or empty. Leaves the cursor after the last row.
    QString JoinValues(TField *field, const QString &separator);
    // Reopens with the same statement and parameters (open sets only).
    void Refresh();
    // Writes what bound controls hold into the current row, without posting.
    void PostEdits();
    // The field summed as floats over all rows; the current row stays current.
    double SumField(TField *field);
    // At the first null field: focus its control, show "必须填写%s" and return true.
    bool CheckRequired(const QList<TField *> &fields);

    // The current local row (nothing on an empty set). Master-data and document sets
    // override it to delete the database row first (see DeleteById).
    virtual void Delete();
    // Every local row.
    virtual void DeleteAll();

    // The local half of a write: after the statement has run, the same change goes into
    // the local rows so that bound grids show it without a re-read.
    using TFieldValues = QList<QPair<TField *, QVariant>>;
    void MirrorAppend(const TFieldValues &values);
    // Finds the row by its key; false when no local row has it.
    bool MirrorUpdate(TField *keyField, const QVariant &key, const TFieldValues &values);
    bool MirrorDelete(TField *keyField, const QVariant &key);

protected:
    // The Delete of master-data and document sets: "delete from <table> where Id=:Id" with
    // the current row's key, then the local row. A refused delete shows the integrity
    // message and keeps the row; returns whether the row went.
    bool DeleteById(const QString &table, TField *idField);

private:
    quint64 m_generation = 0;
    std::unique_ptr<TDataSet> m_dataSet;
    QString m_sql;
    TDBParameters m_params;
    bool m_declared = false;
};

// The shared scratch set for one-off queries; it declares no fields, so each query brings
// its own columns. Read its rows at once: the next user reopens it.
extern TRecordSet *const gQuerySet;

// Progress of a long calculation: total steps and steps done.
using TCalcProgressEvent = std::function<void(int Count, int Position)>;

// Base of computed in-memory result sets (report criteria, ledgers, summaries).
class TQxClientDataSet
{
public:
    TQxClientDataSet();
    virtual ~TQxClientDataSet();
    TQxClientDataSet(const TQxClientDataSet &) = delete;
    TQxClientDataSet &operator=(const TQxClientDataSet &) = delete;

    TDataSet *DataSet() const { return m_dataSet.get(); }

    template<class F>
    F *AddField(const QString &fieldName, const TFieldOptions &options = {})
    {
        F *field = new F(m_dataSet.get(), fieldName);
        applyFieldOptions(field, options);
        return field;
    }

    // An empty table of the declared fields, opened; called at the start of every
    // calculation.
    void CreateDataSet();

    // Two names for the same slot, as the report windows know it.
    TCalcProgressEvent CalcProgressEvent() const { return m_progress; }
    void setCalcProgressEvent(TCalcProgressEvent event) { m_progress = std::move(event); }
    TCalcProgressEvent OnProgress() const { return m_progress; }
    void setOnProgress(TCalcProgressEvent event) { m_progress = std::move(event); }

    // Milliseconds the last calculation took.
    int LostTime() const { return m_lostTime; }

protected:
    void setLostTime(int ms) { m_lostTime = ms; }
    void progress(int count, int position) const
    {
        if (m_progress)
            m_progress(count, position);
    }

private:
    std::unique_ptr<TDataSet> m_dataSet;
    TCalcProgressEvent m_progress;
    int m_lostTime = 0;
};

// Money as the reports show it: ",0.00", no currency sign.
class TCurrencyField : public TCurrencyFieldBase
{
public:
    TCurrencyField(TDataSet *ds, const QString &name, TFieldKind kind = TFieldKind::Data)
        : TCurrencyFieldBase(ds, name, kind)
    {
        setCurrency(false);
        setDisplayFormat(QStringLiteral(",0.00"));
    }
};

// A refused delete: the integrity message followed by the database's own text.
void ShowIntegrityError(const QString &text);

// Whether the data set is open; tells the user to open it first when it is not.
bool CheckDataSetOpen(TDataSet *dataSet);
