#pragma once

// The criteria frames of the sales profit window: one row of data-aware criteria controls
// that edit the delivery criteria set assigned to the frame.

#include <QFrame>

class QLabel;
class QPushButton;
class TDataSource;
class TSaleWhere;

namespace qxDBCtrls {
class TDBDateTimeEditEh;
class TDBEdit;
class TDBLookupComboBoxEh;
} // namespace qxDBCtrls

// What the frames share: the criteria set their controls edit, through a data source of the
// frame's own.
class TWhrFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TWhrFrame(QWidget *parent = nullptr);
    ~TWhrFrame() override;

    // The criteria set the controls edit; kept, not owned. Assigning the set the frame already
    // has does nothing.
    TSaleWhere *Where() const { return m_where; }
    void setWhere(TSaleWhere *where);

    qxDBCtrls::TDBDateTimeEditEh *dtpBeginDate1;
    qxDBCtrls::TDBDateTimeEditEh *dtpEndDate1;

protected:
    // A caption and its control, next in the row; returns the caption.
    QLabel *addControl(const QString &caption, QWidget *control);
    void addWidget(QWidget *widget);
    // Binds the controls to the fields of the set now assigned.
    virtual void bindControls();
    // The data source of the set assigned (none while there is no set).
    TDataSource *source() const;

private:
    TDataSource *m_source;
    TSaleWhere *m_where = nullptr;
};

// The period: "起始" and "截止".
class TWhrPeriodFra : public TWhrFrame
{
    Q_OBJECT
public:
    explicit TWhrPeriodFra(QWidget *parent = nullptr);
};

// The goods summaries' criteria: the period, the customer (chosen with "..."), the department
// and the salesman.
class TWhrProductsumFra : public TWhrFrame
{
    Q_OBJECT
public:
    explicit TWhrProductsumFra(QWidget *parent = nullptr);

    qxDBCtrls::TDBEdit *edtClient1;
    QPushButton *btnClient1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpHouse1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpSaleman1;

    // "...": the customer picker.
    void btnClient1Click();

protected:
    void bindControls() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
