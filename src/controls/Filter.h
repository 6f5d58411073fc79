#pragma once

// The filter dialog of the data grid. The user builds a list of instructions, each a
// condition on one field with an optional bracket and a relation to the next one; the
// list becomes a filter text of the dataset layer's filter language. In locate mode the
// same dialog stays open beside the grid and moves the data set to matching records.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TDataSet;
class TField;
class TqxRadioGroup;

class TFilterFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TFilterFrm(QWidget *parent = nullptr);

    // Lists the fields of the data set and sets the mode. In locate mode the dialog is
    // meant to be shown non-modally: it stays on top and frees itself when closed.
    void InitFrm(TDataSet *dataSet, bool locateMode);
    bool LocateMode() const { return m_locateMode; }
    TDataSet *DataSet() const { return m_dataSet; }

    // The finished lines, each preceded by a blank: " Qty > 5 and Name like '%A%'".
    QString GetFilterStr() const;

    struct TInstruction
    {
        QString condition; // filter text: "Qty > 5"
        QString shown; // user form: 数量大于"5"
        QString bracket; // "(", ")" or empty
        QString relation; // " and", " or" or empty
        QString relationShown; // " 并且", " 或者" or empty
    };
    const QList<TInstruction> &instructions() const { return m_instructions; }
    QStringList lines() const { return m_lines; }
    // The filter operators of the chosen field, row for row with oprtComboBox.
    QStringList filterOperators() const { return m_operators; }
    // The value control made for the chosen field (null for types without one).
    QWidget *valueControl() const { return m_valueControl; }

    QComboBox *FldComboBox;
    QComboBox *oprtComboBox;
    QGroupBox *ValGroupBox;
    QListWidget *ListBox1;
    TqxRadioGroup *RadioGroup1;
    TqxRadioGroup *RadioGroup2;
    TqxRadioGroup *RadioGroup3;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *fOkBtn;
    QPushButton *fCancelBtn;
    QPushButton *FindNextBtn;
    QPushButton *BeginFindBtn;
    QPushButton *Button5;
    QLabel *Panel1;

    // On OK the filter text is checked against the data set; a text the data set would
    // refuse (unmatched brackets, a missing relation) is shown and the dialog stays.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

public Q_SLOTS:
    void FldComboBoxChange();
    void Button1Click();
    void Button2Click();
    void ListBox1Click();
    void RadioGroup1Click();
    void RadioGroup2Click();
    void BeginFindBtnClick();
    void FindNextBtnClick();

private:
    enum class ValueKind { None, Edit, Combo, Radio, Date, Memo };
    TField *currentField() const;
    void removeValueControl();
    void setOperators(const QString &captions, const QString &operators);
    void SumExpresses();
    void selectInstruction(int row);
    int findMatch(int from, int step) const;
    // Whether the data set takes the filter text; says what is wrong when it does not.
    bool filterTextAccepted() const;

    QPointer<TDataSet> m_dataSet;
    bool m_locateMode = false;
    QList<TField *> m_fields;
    QStringList m_operators;
    QWidget *m_valueControl = nullptr;
    ValueKind m_valueKind = ValueKind::None;
    QList<TInstruction> m_instructions;
    QStringList m_lines;
    QStringList m_shownLines;
    bool m_selecting = false;
    int m_shownField = -1; // the field whose value control and operators are shown
    QWidget *m_findRow = nullptr;
    QWidget *m_okRow = nullptr;
};
