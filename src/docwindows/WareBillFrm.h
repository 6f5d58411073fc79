#pragma once

// The frame of the windows whose lines are goods (delivery notes, orders, quotations, plans):
// the header group, the line grid with its buttons, the goods picker beside the window, Enter
// moving through the editable cells, the packaging-unit menu, and the barcode field that takes
// goods from a hand-held scanner.
//
// Layout, top to bottom inside ClientPanel1: GroupBox1 (the window's header controls; it has
// no layout until the window gives it one), the scan bar with edtScan1, then DBGridEh1 with
// Panel2 at its right (line buttons, see AddLineButton), and Panel3 at the bottom (the
// window's footer controls; no layout until the window gives it one).
//
// A concrete window calls BindLines after BindDocument, and from its SetEditable first calls
// TWareBillFrm::SetEditable, which enables the header group, the footer and the line buttons,
// makes the grid read-only or not and hides the pickers of a document that cannot be changed.

#include "docwindows/BillFrm.h"

#include <QPointer>
#include <memory>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class TBillDBGrid;
class TqxDBGrid;
class TqxEdit;
class TWareDetail;
class TWarePickerFrm;
class IWareLineTarget;

class TWareBillFrm : public TBillFrm
{
    Q_OBJECT
public:
    explicit TWareBillFrm(QWidget *owner = nullptr);
    ~TWareBillFrm() override;

    QGroupBox *GroupBox1;
    QWidget *ScanPanel1;
    QLabel *lblScan1; // "条码"
    TqxEdit *edtScan1;
    TBillDBGrid *DBGridEh1;
    QWidget *Panel2;
    QWidget *Panel3;
    TDataSource *dDataSource1;
    // "包装单位" at the top of the line grid's menu (which is also the "设置" button's menu).
    QMenu *UnitMenu1;
    // The line buttons every goods window has (AddGoodsLineButtons); null until then.
    QPushButton *btnAddLine1 = nullptr; // 增加明细
    QPushButton *btnDelLine1 = nullptr; // 删除该行
    QPushButton *btnChangeWare1 = nullptr; // 更换货品

    // The goods picker beside the window, made the first time it is needed (reading every
    // goods of the firm is work a window that never picks should not wait for).
    TWarePickerFrm *WarePicker();
    // The lines the window shows; null until BindLines.
    TWareDetail *Lines() const { return m_lines; }

    // Enter in the line grid: on through the editable cells; from the last column on to the
    // next line, or past the last line to AppendLine.
    void DBGridEh1KeyDown(TqxDBGrid *Sender, int &Key, Qt::KeyboardModifiers Shift);
    // "增加明细": the goods picker, with the focus.
    void ShowWarePicker();
    // "删除该行": the current line goes (a saved line is deleted at the next save).
    void DeleteLine();
    // "更换货品": other goods on the current line, chosen in the goods picker.
    void ChangeLineWare();
    // Enter past the last line; descendants show a picker here.
    virtual void AppendLine();
    // An item of the packaging-unit menu; its data is the unit's Id. Descendants set the
    // current line's unit (SetLineUnit).
    virtual void UnitMenuClick(QAction *Item);

    // A code from the scan field: one piece of the goods whose barcode (else whose goods code)
    // it is, on the last line when that line holds the goods in the same unit, else on a new
    // line. The scan field keeps the focus; a code that finds nothing, or a document that
    // cannot be changed, is told in the status bar with a beep, without a box.
    void ScanCode(const QString &code);

protected:
    // Binds the line set: dDataSource1, the grid with its layout key, and the goods picker.
    void BindLines(TWareDetail *lines, int layoutKey);
    // A button of Panel2, below the ones before it.
    QPushButton *AddLineButton(const QString &caption, const QString &name,
                               std::function<void()> onClick);
    // "增加明细", "删除该行" and "更换货品", below the buttons added before them.
    void AddGoodsLineButtons();
    // The lines' figures: the quantity (and the amount, when there is one) summed under the
    // grid; prices and amounts with their decimals, as the document prints them. With a price
    // right, only an operator holding it may change the price column.
    void ShowLineFigures(TField *price, TField *fund, int priceRight = 0);
    // Lets go of the lines and frees the pickers; descendants call it in their destructor,
    // before they free the document (with UnbindDocument).
    void UnbindLines();
    void ReleaseDocument() override;
    // Puts the current line into the packaging unit with that Id.
    void SetLineUnit(int unitId);
    // The window's other pickers that add lines; hidden with the goods picker when the document
    // cannot be changed.
    void AddLinePicker(QWidget *picker) { m_otherPickers.append(picker); }

    void SetEditable(bool Editable) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUnitMenu();
    // The cell of a line field takes the focus (the line set asks after adding a line).
    void focusLineField(TField *field);
    // Why the document takes no scans; empty when it does.
    QString scanRefusal() const;

    TWareDetail *m_lines = nullptr;
    TWarePickerFrm *m_warePicker = nullptr;
    std::unique_ptr<IWareLineTarget> m_lineTarget;
    QList<QPointer<QWidget>> m_otherPickers;
    bool m_scanning = false;
};
