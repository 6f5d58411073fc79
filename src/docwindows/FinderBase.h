#pragma once

// What the document finders share: a modal window centred on the window that asked for it,
// a criteria area at the top, the read-only result grid below it and the buttons "重置",
// "查询", "打开" and "取消".
//
// Keyboard: Enter in a criteria control runs the query, Enter in the grid (or a double
// click) opens the chosen document, Esc cancels.

#include "shell/a.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDataSource;
class TField;
class TWhereSet;
class TDBDateTimeEditEh;
class TDBEdit;
class TDBLookupComboBoxEh;
class TqxDBGrid;

// A date with a check box that says whether it is used; the time of day it was set to is
// kept with it.
class TDateTimePicker : public QWidget
{
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget *parent = nullptr);

    bool Checked() const;
    void setChecked(bool checked);
    // The date shown, with the time of day of the latest setDateTime.
    QDateTime DateTime() const;
    void setDateTime(const QDateTime &value);

    QCheckBox *CheckBox;
    QDateEdit *Edit;

private:
    QTime m_time;
};

class TFinderBaseFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TFinderBaseFrm(QWidget *owner = nullptr);
    // The result and the criteria belong to the caller: the window lets go of them.
    ~TFinderBaseFrm() override;

    QWidget *CriteriaPanel1;
    TqxDBGrid *DBGrid1;
    QPushButton *Button3; // "重置"
    QPushButton *Button2; // "查询"
    QPushButton *btnOk1; // "打开"
    QPushButton *Button4; // "取消"
    TDataSource *DataSource1; // the result
    TDataSource *DataSource2; // the criteria

    // "查询" and "重置": the finder's own criteria and result.
    virtual void Button2Click() = 0;
    virtual void Button3Click() = 0;
    // "打开": closes with OK when the result holds a document.
    void btnOk1Click();

    // The result shown; null before one is given.
    TDataSet *ResultSet() const;

protected:
    // Shows a result data set with its grid layout.
    void showResult(TDataSet *dataSet, int layoutKey);

    // Criteria controls, each under a caption at a row and column pair of the criteria area
    // (a column pair is caption and control; a "..." button goes right of its control).
    QLabel *addCaption(int row, int column, const QString &caption, QWidget *control);
    TDBEdit *addEdit(int row, int column, const QString &caption, const QString &name);
    // An edit that shows a looked-up name: chosen with a "..." button (its own when hasButton),
    // cleared with Delete.
    TDBEdit *addNameEdit(int row, int column, const QString &caption, const QString &name,
                         bool hasButton = true);
    TDBLookupComboBoxEh *addLookup(int row, int column, const QString &caption,
                                   const QString &name);
    TDBDateTimeEditEh *addDate(int row, int column, const QString &caption, const QString &name);
    // The "..." button right of the control at row and column.
    QPushButton *addPickButton(int row, int column, const QString &name);

    // The criteria set the controls edit; kept, not owned. False for none: then nothing is
    // to be bound.
    bool setCriteria(TWhereSet *where);
    // A "..." button that picks the value of a key field of the criteria set (of the type
    // Where the finder gave to setCriteria).
    template<class Where, class Key>
    void pickOnClick(QPushButton *button, Key *Where::*field)
    {
        click(button, [this, field] {
            if (m_criteriaSet)
                (static_cast<Where *>(m_criteriaSet)->*field)->Pick();
        });
    }

    // Binds a data-aware control to a field of the criteria set.
    void bind(TDBEdit *control, const TField *field);
    void bind(TDBLookupComboBoxEh *control, const TField *field);
    void bind(TDBDateTimeEditEh *control, const TField *field);

    // Runs work for a click of the user: an error is reported, the window stays.
    void click(QPushButton *button, std::function<void()> work);

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool EscCancels() const override { return true; }

private:
    QGridLayout *m_criteria;
    TWhereSet *m_criteriaSet = nullptr;
    bool m_placed = false;
};
