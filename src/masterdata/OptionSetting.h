#pragma once

// "选项": the database-wide options that shape data entry. The three drop-down option lists,
// the captions of the nine renamable goods fields, the decimal places of unit prices and
// quantities, and where the price of a new order line and of a new delivery line comes from.
// Everything is read when the window opens and written only when it closes with OK; the
// process-wide copies (gWareLabels, the price options, the display formats) follow at once.

#include "shell/aDlg.h"

#include <QAbstractSpinBox>
#include <optional>

class QGroupBox;
class QLabel;
class QListWidget;
class QTabWidget;
class TqxEdit;
class TqxMemo;
class TqxRadioGroup;

// A number box with up and down arrows. The arrows and keys step within a range; typed text
// may be any whole number (or nothing), so that the window can say what is wrong with it
// instead of the box silently going back to its last value.
class TUpDownEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit TUpDownEdit(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int Minimum() const { return m_min; }
    int Maximum() const { return m_max; }

    // The typed number; nothing when the text is not a whole number.
    std::optional<int> Position() const;
    void setPosition(int value);

    // The edit box inside, for its objectName and for typing.
    QLineEdit *Edit() const { return lineEdit(); }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int m_min = 0;
    int m_max = 99;
};

class TOptionSettingFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TOptionSettingFrm(QWidget *parent = nullptr);
    // Drops list edits that were not saved: the lists are read again from the database.
    ~TOptionSettingFrm() override;

    QTabWidget *PageControl1;
    QWidget *TabSheet1; // "下拉选项"
    QWidget *TabSheet2; // "其他选项"
    QWidget *TabSheet3; // "其他配置"

    QListWidget *ListBox1;
    TqxMemo *Memo1;

    QGroupBox *GroupBox1; // "货品标签"
    TqxEdit *edtWareName1;
    TqxEdit *edtWarePartNo1;
    TqxEdit *edtWareBrand1;
    TqxEdit *edtWarePackage1;
    TqxEdit *edtWareColor1;
    TqxEdit *edtWareSize1;
    TqxEdit *edtWareProp1;
    TqxEdit *edtWareBarcode1;
    TqxEdit *edtWareUnit1;

    QGroupBox *GroupBox2; // "小数位"
    TUpDownEdit *UpDown2; // unit prices; its edit box is Edit2
    TUpDownEdit *UpDown1; // quantities; its edit box is Edit1
    TqxRadioGroup *rgOrderpriceOptions1;
    TqxRadioGroup *rgSalepriceOptions1;

    // Shows the list selected in ListBox1 in the memo.
    void ListBox1Click();
    // Puts the memo's text into the store's copy of the list it shows (not the database).
    void Memo1Exit();

    // With OK: refuses decimal places outside 0..MaxDecimalPlaces, then writes every setting
    // and refreshes the process-wide copies.
    bool CloseQuery() override;

    // The main menu's "选项": checks the right (a refusal ends the command after its message)
    // and shows the window modally.
    static void Execute(QWidget *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildListsPage();
    QWidget *buildLabelsPage();
    QWidget *buildConfigPage();
    TqxEdit *addCaptionBox(QWidget *parent, const QString &name);
    // The decimal places of a box, or nothing after telling the user what is wrong.
    std::optional<int> checkedPlaces(TUpDownEdit *box, const QString &what);
    QList<TqxEdit *> captionBoxes() const;

    // The list whose entries the memo shows, and whether it holds typing not yet stored.
    int m_shownList = -1;
    bool m_memoDirty = false;
    bool m_showing = false;
};
