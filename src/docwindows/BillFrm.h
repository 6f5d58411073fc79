#pragma once

// The frame every document window stands on: the tool bar with the document commands, the
// status bar, the four states the window shows (browse, edit, new, closed), which commands each
// state allows, whether the shown document may be changed by this operator, and the question
// asked when a changed document is closed.
//
// A document window is thin. Its document class (TBillOps and its descendants) holds the rules:
// numbering, checks, saving, approval, deleting, printing, browsing. The window binds its
// controls to the document's fields and its commands to the document's operations, and follows
// the document's three events (opened, new, closed) to show its state.
//
// How a concrete window is made (TSaleBillFrm is the model):
//   1. its constructor starts with a TAppStartCursor;
//   2. it creates its document class and calls BindDocument, which hooks the events, binds the
//      commands and the status texts and points mDataSource1 at the header;
//   3. it builds its header controls (in ClientPanel1, or GroupBox1 of TWareBillFrm) bound to
//      mDataSource1, and overrides SetEditable to enable and colour them;
//   4. it ends with StartDocument, which shows the latest document or a new one.

#include "shell/a.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class TBillOps;
class TClientIdFld;
class TDataSource;
class TDBText;
class TqxDBGrid;
class TField;

// The state a document window shows; the status bar names it.
enum class TBillState { Closed, Browse, Edit, New };

// The word of a state in the status bar: "浏览", "修改", "新建", "关闭".
QString BillStateWord(TBillState state);

// The nearest whole number; a value exactly half-way goes to the even one (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);

// Loads the grid's layout stored under the key; while none is stored, the grid shows the columns
// named, in that order and with those widths in pixels, and hides every other (the user can
// show them with the column chooser).
void LoadLayoutOr(TqxDBGrid *grid, int key, const QList<QPair<QString, int>> &shown);

// The "working" cursor while a document window is built; restored when it goes, also when the
// construction fails.
class TAppStartCursor
{
public:
    TAppStartCursor();
    ~TAppStartCursor();
    TAppStartCursor(const TAppStartCursor &) = delete;
    TAppStartCursor &operator=(const TAppStartCursor &) = delete;
};

class TBillFrm : public TaFrm
{
    Q_OBJECT
public:
    // Without an owner the window belongs to the main window (when there is one). It stays on
    // top, is placed 20 pixels right of and 50 below the main window's corner, and frees itself
    // when it is closed.
    explicit TBillFrm(QWidget *owner = nullptr);
    ~TBillFrm() override;

    // Tool bar, left to right.
    QToolBar *ToolBar1;
    QToolButton *ToolButton10; // 帮助
    QToolButton *ToolButton3; // 设置 (drop-down)
    QToolButton *ToolButton6; // 删除
    QToolButton *ToolButton9; // 复制
    QToolButton *ToolButton1; // 新建
    QToolButton *ToolButton8; // 取消
    QToolButton *ToolButton2; // 保存
    QToolButton *tbCheck1; // 审核 or 反审
    QToolButton *ToolButton13; // 打印
    QToolButton *ToolButton5; // 查找
    QToolButton *ToolButton15; // 上一单
    QToolButton *ToolButton16; // 下一单
    QToolButton *ToolButton4; // 退出

    // The actions, in the order of ActionList1.
    QAction *NewAction1;
    QAction *CopyAction1;
    QAction *SaveAction1;
    QAction *CancelAction1;
    QAction *DropAction1;
    QAction *HelpAction1;
    QAction *PrintAction1;
    QAction *FindAction1;
    QAction *PriorAction1;
    QAction *NextAction1;
    QAction *ExitAction1;
    QAction *CheckAction1;
    QAction *UnChkAction1;
    QList<QAction *> ActionList1;

    // The window's own area between the tool bar and the status bar (a vertical layout).
    QWidget *ClientPanel1;

    // Status bar.
    QWidget *Panel1;
    TDBText *txtId1;
    QLabel *lblStatus1;
    TDBText *txtBillman1;
    TDBText *txtBillTime1;
    QLabel *lblCheckman1;
    TDBText *txtCheckman1;
    TDBText *txtCheckTime1;
    // A passing note of the window (a scan that found nothing), at the right of the status bar.
    QLabel *lblHint1;

    // The document header.
    TDataSource *mDataSource1;

    // A data source went into another state: the edit state of the header or the lines makes
    // the window's edit state; any other state change leaves the window as it is.
    virtual void DataStateChange(TDataSource *Sender);
    // The document opened, started anew or closed (the document's three events).
    virtual void SetBrowseState();
    virtual void SetNewState();
    virtual void SetClosedState();
    // Opens the document with that Id.
    virtual void OpenBill(int Id) = 0;

    TBillState BillState() const { return m_state; }
    // Whether the operator may change the shown document: a new one always; a loaded one when it
    // is not approved and the operator made it; a closed window never.
    bool IsEditable() const { return m_editable; }
    // The document the window shows; null until BindDocument.
    TBillOps *Document() const { return m_document; }

    void HelpAction1Execute();
    void ExitAction1Execute();
    void ToolButton3Click();
    // Closing a changed document asks whether to save it first.
    bool CloseQuery() override;

    // Replaces what an action does (the document's operation by default). The work runs under
    // Guarded: an error is reported once and the window keeps its state.
    void SetActionHandler(QAction *action, std::function<void()> handler);

    // The customer choice: the customer picker on the document's current customer; a choice
    // puts the header into edit state and takes the customer. Nothing on a closed document.
    void ChooseClient(TClientIdFld *clientField);
    // Sets a total to the nearest whole number (half-way to even), the header in edit state.
    void SetWholeTotal(TField *totalField);

    // A short note in the status bar, without a box; an error note is red and beeps.
    void ShowHint(const QString &text, bool error = false);

protected:
    // Binds the document: its events to the three state operations, every action to its
    // operation, mDataSource1 to the header and the status texts to the code, maker, making
    // time, approver and approval time.
    void BindDocument(TBillOps *document);
    // The end of a window's construction: the latest document, or a new one when there is none.
    void StartDocument();
    // Called with the editability each time the window enters the browse, new or closed state.
    // Windows enable and colour their controls here.
    virtual void SetEditable(bool Editable);
    // The colours of a window's data controls: the window colour when they can be changed,
    // cream when they cannot.
    static void PaintDataControls(const QList<QWidget *> &controls, bool editable);
    // A customer box as the document windows show it: a list twelve rows high under a title,
    // with lines between the columns, and a width that does not depend on the names (a firm of
    // 20,000 customers would otherwise measure every name each time a window opens).
    static void PrepareClientBox(QComboBox *box);
    // A box for an amount takes digits and one decimal point only (and a leading minus when
    // negative amounts are allowed): text that is no number never reaches the field, where it
    // would stop the edit with a conversion error.
    static void AcceptNumbersOnly(QLineEdit *edit, bool allowNegative);
    // Lets go of the document before the window goes (descendants call it in their destructor,
    // before they free the document).
    void UnbindDocument();
    // Lets go of everything bound to the document (data sources, pickers), for a window
    // whose construction failed: its document goes before the frame's destructors run.
    // Windows with lines or pickers of their own add theirs.
    virtual void ReleaseDocument();

    // The menu of the "设置" button (the line grid's menu in goods windows).
    void setSettingsMenu(QMenu *menu);

    // Where the keyboard starts: the first input of a document the operator may change, and
    // what takes the focus when it may not. The window goes there when it first shows and when
    // a new document starts.
    void SetFirstInput(QWidget *whenEditable, QWidget *whenReadOnly = nullptr);
    void FocusFirstInput();
    void showEvent(QShowEvent *event) override;

private:
    QAction *makeAction(const QString &caption, const QString &name, int image);
    QToolButton *addButton(QAction *action, const QString &name);
    void addStatusPair(const QString &caption, QWidget *value, int chars);
    void triggerAction(QAction *action);
    void applyState(TBillState state);
    bool hasRecord() const;
    bool isApproved() const;
    bool computeEditable() const;
    void enterState(TBillState state);

    TBillOps *m_document = nullptr;
    TBillState m_state = TBillState::Closed;
    bool m_editable = false;
    QHash<QAction *, std::function<void()>> m_handlers;
    QPointer<QWidget> m_firstInput;
    QPointer<QWidget> m_readOnlyInput;
    bool m_shown = false;
};
