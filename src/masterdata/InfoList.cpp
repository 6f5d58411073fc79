/*
 * Builds the searchable list windows over the master tables: goods, customers, employees,
 * departments, banks, receivable and expense items, and packing units. TListFra lays out a tool
 * bar, a top panel, a read-only grid and a status line. TSrchListFra adds the search bar and
 * buildList, which binds a record set, loads the saved grid layout, fills the search fields and
 * adds the buttons and menu items in a fixed order. Most lists work on global sets shared by every
 * window, so the filters they set are undone when they close; TItemListFra owns its set instead.
 * Import and print go through function objects installed with SetListImporter and SetListPrinter,
 * and each Show function checks the operator's right before it opens a window.
 */
#include "masterdata/InfoList.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "masterdata/EditFlow.h"
#include "masterdata/FnItemEditor.h"
#include "masterdata/Objs.h"
#include "masterdata/UnitEditor.h"
#include "masterdata/Uis.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A function-local static, so the installed importer lives as long as the program and stays empty
// until SetListImporter is called.
TListImporter &importer()
{
    static TListImporter f;
    return f;
}

// The same arrangement holds the printer, which stays empty until SetListPrinter is called.
TListPrinter &printer()
{
    static TListPrinter f;
    return f;
}

namespace ListRight {
// Right numbers that gOperator->CheckRight is given when a list is opened and, for items and
// units, on add, change and delete.
constexpr int Ware = 14;
constexpr int Client = 10;
constexpr int Employee = 11;
constexpr int House = 12;
constexpr int Bank = 52;
constexpr int ShldinItem = 61;
constexpr int Unit = 62;
constexpr int OutlayItem = 65;
} // namespace ListRight

// Opens a global set for a list, or reads it again when it is open already.
void refreshOrOpen(TRecordSet *set, const std::function<void()> &open)
{
    // An active set is refreshed instead of opened again. An inactive one is opened by the
    // caller's function.
    if (set->DataSet()->Active())
        set->Refresh();
    else
        open();
}

bool sameRate(const QVariant &a, const QVariant &b)
{
    // A null or invalid rate counts as equal only to another null or invalid rate.
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull;
    const double x = a.toDouble();
    const double y = b.toDouble();
    // Compares with a relative tolerance of 1e-12. So 0.1+0.2 and 0.3, which differ by about
    // 5e-17, count as the same rate, and no question is asked.
    return x == y || std::abs(x - y) <= 1e-12 * std::max(std::abs(x), std::abs(y));
}

// Add, change and delete of the other-receivable and expense items on a list's own set.
void addItem(QWidget *owner, TNamedItemSet *set, const QString &table, int right)
{
    gOperator->CheckRight(right);
    TFnItemEditorFrm dlg(owner, table);
    dlg.setWindowTitle(QStringLiteral("添加新项目"));
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = set->DataSet();
    // The lambdas capture the dialog on this stack frame by reference, so they are valid only
    // during the RunAdd call below. write copies the dialog's values into the set's current
    // record, and save stores it.
    flow.write = [set, &dlg] {
        set->NameFld->setAsString(dlg.ItemName());
        set->NoteFld->setAsString(dlg.ItemNote());
    };
    flow.save = [set] { set->Save(); };
    RunAdd(flow, false);
}

void editItem(QWidget *owner, TNamedItemSet *set, const QString &table, int right)
{
    gOperator->CheckRight(right);
    // A closed or empty set has no row to change, so nothing happens.
    if (!set->DataSet()->Active() || set->DataSet()->IsEmpty())
        return;
    TFnItemEditorFrm dlg(owner, table);
    dlg.setWindowTitle(QStringLiteral("修改项目"));
    // The dialog starts with the current row's name and note.
    dlg.setItemName(set->NameFld->AsString());
    dlg.setItemNote(set->NoteFld->AsString());
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = set->DataSet();
    flow.write = [set, &dlg] {
        set->NameFld->setAsString(dlg.ItemName());
        set->NoteFld->setAsString(dlg.ItemNote());
    };
    flow.save = [set] { set->Save(); };
    RunChange(flow);
}

void deleteItem(TNamedItemSet *set, int right)
{
    gOperator->CheckRight(right);
    // RunDelete is given the set's data set and name field along with the call that removes the
    // row.
    RunDelete(set->DataSet(), set->NameFld, [set] { set->Delete(); });
}

// Keyboard shortcuts of the list commands, shown in the buttons' tips.
void giveShortcut(QAction *action, const QKeySequence &keys)
{
    // WindowShortcut makes the keys work anywhere in the list's window, not only when the tool bar
    // has focus.
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // The tip reads like "刷新 (F5)": the caption trimmed, then the keys in the platform's own
    // notation.
    action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text().trimmed(),
                                                     keys.toString(QKeySequence::NativeText)));
}

} // namespace

TListImporter SetListImporter(TListImporter f)
{
    // Returns the importer that was installed before, so a caller can put it back. The new one
    // serves lists that are already open as well, because importClick looks it up at click time.
    TListImporter old = std::move(importer());
    importer() = std::move(f);
    return old;
}

TListPrinter SetListPrinter(TListPrinter f)
{
    // Works like SetListImporter. PrintList reads the printer at click time too.
    TListPrinter old = std::move(printer());
    printer() = std::move(f);
    return old;
}

// TListFra -------------------------------------------------------------------------------------

TListFra::TListFra(QWidget *owner)
    : TWinFrm(owner)
    , ToolBar1(new QToolBar(this))
    , TopPanel1(new QWidget(this))
    , DBGrid1(new TqxDBGrid(this))
    , StatusPanel1(new QLabel(this))
    , DataSource1(new TDataSource(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ListFra"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    TopPanel1->setObjectName(QStringLiteral("TopPanel1"));
    // Zero height hides the top panel until a subclass gives it room, as TSrchListFra does with
    // 50.
    TopPanel1->setFixedHeight(0);

    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    // Whole rows are selected and the grid is read-only, so every change goes through the add and
    // change commands.
    DBGrid1->setOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
                        | dgRowSelect | dgAlwaysShowSelection);
    DBGrid1->setReadOnly(true);

    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Tall enough for one line of the label's font, with 8 pixels to spare.
    StatusPanel1->setMinimumHeight(StatusPanel1->fontMetrics().height() + 8);

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(ToolBar1);
    m_layout->addWidget(TopPanel1);
    // Only the grid stretches, so the tool bar, top panel and status line keep their own heights.
    m_layout->addWidget(DBGrid1, 1);
    m_layout->addWidget(StatusPanel1);
    resize(760, 480);
}

TListFra::~TListFra() = default;

QIcon TListFra::ImageIcon(Image image)
{
    // The pictures of the same meaning as the document windows' tool bars.
    static const char *const names[] = {"document-new", "edit-delete", "application-exit",
                                        "document-print", "document-send", "document-open",
                                        "view-sort-ascending", "preferences-system",
                                        "document-properties", "view-refresh", "folder"};
    // The Image value indexes the theme names, so their order must follow the enum's order, or a
    // button gets another picture.
    return QIcon::fromTheme(QString::fromLatin1(names[image]));
}

QToolButton *TListFra::ToolButton(QAction *action) const
{
    // Null when the tool bar made no tool button for the action.
    return qobject_cast<QToolButton *>(ToolBar1->widgetForAction(action));
}

QAction *TListFra::AddToolButton(const QString &caption, Image image,
                                 std::function<void()> onClick)
{
    auto *action = new QAction(ImageIcon(image), caption, this);
    // A button without a handler, such as one that only opens a menu, gets no click connection.
    if (onClick)
        connect(action, &QAction::triggered, this,
                [this, onClick] { Guarded(this, onClick); });
    const QList<QAction *> actions = ToolBar1->actions();
    // Each new action goes before the first one, so the buttons appear right to left in the order
    // they were added. The first button added ends up rightmost.
    ToolBar1->insertAction(actions.isEmpty() ? nullptr : actions.first(), action);
    // The buttons take part in the tab chain, so the list can be worked with the keyboard.
    if (QToolButton *button = ToolButton(action))
        button->setFocusPolicy(Qt::TabFocus);
    return action;
}

QAction *TListFra::AddSeparator()
{
    const QList<QAction *> actions = ToolBar1->actions();
    // Separators follow the same rule and go before the existing actions.
    return ToolBar1->insertSeparator(actions.isEmpty() ? nullptr : actions.first());
}

QAction *TListFra::AddSettingsButton()
{
    // No click handler: the button only opens its menu.
    QAction *action = AddToolButton(QStringLiteral("设置"), imgSettings, {});
    auto *menu = new QMenu(this);
    AddMenuItem(menu, QStringLiteral("列选择"), false, [this] { DBGrid1->PickColumnsClick(); });
    AddMenuItem(menu, QStringLiteral("保存表格样式"), false,
                [this] { DBGrid1->SaveLayoutClick(); });
    action->setMenu(menu);
    if (QToolButton *button = ToolButton(action))
        button->setPopupMode(QToolButton::InstantPopup);
    return action;
}

QAction *TListFra::AddExportButton()
{
    QAction *action = AddToolButton(QStringLiteral("导出"), imgExport, {});
    auto *menu = new QMenu(this);
    AddMenuItem(menu, QStringLiteral("导出到Excel文件"), false,
                [this] { DBGrid1->SaveToExcelClick(); });
    AddMenuItem(menu, QStringLiteral("导出到Html网页文件"), false,
                [this] { DBGrid1->SaveToHtmlClick(); });
    action->setMenu(menu);
    if (QToolButton *button = ToolButton(action))
        button->setPopupMode(QToolButton::InstantPopup);
    return action;
}

void TListFra::PrintList()
{
    // A list with report Id 0 has nothing to print and does nothing.
    if (ReportId == 0)
        return;
    TDataSet *ds = DataSource1->DataSet();
    // CheckDataSetOpen decides whether a closed set stops printing.
    if (!CheckDataSetOpen(ds))
        return;
    if (!printer()) {
        // With no printer installed, the user is shown CommandNotOpenText.
        ShowInfo(CommandNotOpenText);
        return;
    }
    printer()(this, ds, ReportId);
}

void TListFra::RefreshList()
{
    TDataSet *ds = DataSource1->DataSet();
    if (!CheckDataSetOpen(ds))
        return;
    // With a record set, the list refreshes through it. Only a bare data set is closed and opened
    // again.
    if (m_set) {
        m_set->Refresh();
        return;
    }
    // Controls are disabled around the close and open so the grid does not redraw in between. The
    // scope guard enables them again even if Open throws.
    ds->DisableControls();
    auto enable = qScopeGuard([ds] { ds->EnableControls(); });
    ds->Close();
    ds->Open();
}

void TListFra::CloseList()
{
    close();
}

TqxEdit *TListFra::AddEdit(QWidget *panel, int left, int top)
{
    auto *edit = new TqxEdit(panel);
    // Placed at fixed coordinates in the panel, outside any layout. AddComboBox and AddLabel do
    // the same.
    edit->move(left, top);
    return edit;
}

TqxComboBox *TListFra::AddComboBox(QWidget *panel, int left, int top)
{
    auto *box = new TqxComboBox(panel);
    box->move(left, top);
    return box;
}

QLabel *TListFra::AddLabel(QWidget *panel, int left, int top, const QString &caption)
{
    auto *label = new QLabel(caption, panel);
    label->move(left, top);
    return label;
}

// TSrchListFra ---------------------------------------------------------------------------------

TSrchListFra::TSrchListFra(QWidget *owner)
    : TListFra(owner)
{
    setObjectName(QStringLiteral("SrchListFra"));
    // 50 pixels give the search bar room, since the base class starts the panel at zero height.
    TopPanel1->setFixedHeight(50);
    lblSearch1 = AddLabel(TopPanel1, 10, 17, QStringLiteral("搜索"));
    lblSearch1->setObjectName(QStringLiteral("lblSearch1"));
    // Left edges follow the labels' widths. A 30-pixel label puts the combo at 44 and the second
    // label at 174, and the edit starts 4 pixels past the end of that label.
    const int comboLeft = 14 + lblSearch1->sizeHint().width();
    cmbSearchField1 = AddComboBox(TopPanel1, comboLeft, 13);
    cmbSearchField1->setObjectName(QStringLiteral("cmbSearchField1"));
    // A list to choose from, nothing to type.
    cmbSearchField1->setEditable(false);
    cmbSearchField1->setFixedWidth(120);
    lblValue1 = AddLabel(TopPanel1, comboLeft + 130, 17, QStringLiteral("值为"));
    lblValue1->setObjectName(QStringLiteral("lblValue1"));
    edtSearch1 = AddEdit(TopPanel1, comboLeft + 134 + lblValue1->sizeHint().width(), 13);
    edtSearch1->setObjectName(QStringLiteral("edtSearch1"));
    edtSearch1->setFixedWidth(200);
    edtSearch1->clear();
    // The filter lets Down and Enter move from the search text into the grid.
    edtSearch1->installEventFilter(this);

    // Typing and choosing another field both search again at once.
    connect(edtSearch1, &QLineEdit::textChanged, this,
            [this] { Guarded(this, [this] { Search(); }); });
    connect(cmbSearchField1, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(this, [this] { Search(); }); });
}

TSrchListFra::~TSrchListFra()
{
    // The global sets serve every window: a search must not outlive its list.
    if (TDataSet *ds = DataSource1->DataSet(); ds && m_searched) {
        // Only a window that searched clears the filter, so closing a list that never searched
        // leaves another window's filter alone.
        ds->setFiltered(false);
        ds->setFilter(QString());
    }
}

QAction *TSrchListFra::AddPrintButton()
{
    QAction *action = AddToolButton(QStringLiteral("打印"), imgPrint, [this] { PrintList(); });
    giveShortcut(action, QKeySequence::Print);
    return action;
}

QAction *TSrchListFra::AddExitButton()
{
    return AddToolButton(QStringLiteral(" 退出 "), imgExit, [this] { CloseList(); });
}

QAction *TSrchListFra::AddSortButton()
{
    return AddToolButton(QStringLiteral("排序"), imgSort, [this] { DBGrid1->SortClick(); });
}

QAction *TSrchListFra::AddRefreshButton()
{
    QAction *action = AddToolButton(QStringLiteral("刷新"), imgRefresh, [this] { RefreshList(); });
    giveShortcut(action, QKeySequence(Qt::Key_F5));
    return action;
}

void TSrchListFra::AddSearchField(TField *field, bool select)
{
    // Signals are blocked, so adding and selecting items runs no search while the list is still
    // being built.
    const QSignalBlocker quiet(cmbSearchField1);
    // Each item carries the field's index in the data set, which Search looks up again.
    cmbSearchField1->addItem(field->DisplayLabel(), field->Index());
    if (select)
        cmbSearchField1->setCurrentIndex(cmbSearchField1->count() - 1);
}

void TSrchListFra::Search()
{
    TDataSet *ds = DataSource1->DataSet();
    const int chosen = cmbSearchField1->currentIndex();
    // No data set, a closed one, or no chosen field means no search.
    if (!ds || !ds->Active() || chosen < 0)
        return;
    const int index = cmbSearchField1->itemData(chosen).toInt();
    // An index outside the set's current fields is ignored.
    if (index < 0 || index >= ds->FieldCount())
        return;
    TField *field = ds->Fields().at(index);
    const QString text = edtSearch1->text();
    // Filtering is switched off first, so an empty text shows every row and the previous filter no
    // longer applies.
    ds->setFiltered(false);
    // Set even for an empty text, so the destructor later clears the filter on the shared set.
    m_searched = true;
    if (text.isEmpty())
        return;
    // The typed text matches itself: a quote, %, _ or [ in it is no part of the pattern.
    ds->setFilter(ContainsCondition(field->FieldName(), text));
    ds->setFiltered(true);
}

bool TSrchListFra::eventFilter(QObject *watched, QEvent *event)
{
    // From the search text, Down or Enter goes on into the list.
    if (watched == edtSearch1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1->setFocus(Qt::TabFocusReason);
            // Returning true consumes the key, so the edit does not handle it as well.
            return true;
        }
    }
    // Every other event goes on to the base class.
    return TListFra::eventFilter(watched, event);
}

void TSrchListFra::buildList(const QString &caption, TRecordSet *set, int reportId,
                             int layoutKey, const QList<TField *> &searchFields, int importKind,
                             const Commands &commands)
{
    // Stored first, because the grid's double click and Enter handlers call m_commands.change
    // later.
    m_commands = commands;
    setWindowTitle(caption);

    DataSource1->setDataSet(set->DataSet());
    setRecordSet(set);

    ReportId = reportId;
    // The layout key is kept on the grid's tag and used to load the saved column layout.
    DBGrid1->setTag(layoutKey);
    DBGrid1->LoadLayout(layoutKey);

    for (int i = 0; i < searchFields.size(); ++i)
        AddSearchField(searchFields.at(i), i == 0);

    TqxPopupMenu *menu = DBGrid1->PopupMenuQx();
    AddMenuItem(menu, QStringLiteral("-"), true);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(this, m_commands.change); });
    // Enter on a row changes it, as a double click does.
    DBGrid1->OnKeyDown = [this](TqxDBGrid *, int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key is set to zero so the grid does not act on Enter as well.
            key = 0;
            m_commands.change();
        }
    };

    // Each button goes before the earlier ones, so from the left the bar reads Add, Change,
    // Delete, Refresh, Sort, then Export and Import if present, Print, Settings and Exit, with
    // separators between the groups.
    AddExitButton();
    AddSeparator();
    AddSettingsButton();
    AddPrintButton();
    AddSeparator();
    // A negative kind, which the department, bank, item and unit lists pass, leaves out Import and
    // Export.
    if (importKind >= 0) {
        const auto kind = static_cast<TListImportKind>(importKind);
        // The kind is captured by value for importClick.
        AddToolButton(QStringLiteral("导入"), imgImport, [this, kind] { importClick(kind); });
        AddExportButton();
        AddSeparator();
    }
    AddSortButton();
    AddRefreshButton();
    AddSeparator();
    // These three buttons share their handlers with the grid's context menu items added below.
    QAction *remove = AddToolButton(QStringLiteral("删除"), imgDelete, commands.remove);
    QAction *change = AddToolButton(QStringLiteral("修改"), imgEdit, commands.change);
    QAction *add = AddToolButton(QStringLiteral("添加"), imgAdd, commands.add);
    giveShortcut(add, QKeySequence(Qt::Key_Insert));
    // Change has no shortcut of its own. The tip names Enter, which the grid's key handler sends
    // to change.
    change->setToolTip(QStringLiteral("修改 (Enter)"));
    remove->setToolTip(QStringLiteral("删除"));
    AddMenuItem(menu, QStringLiteral("删除"), true, commands.remove);
    AddMenuItem(menu, QStringLiteral("修改"), true, commands.change);
    AddMenuItem(menu, QStringLiteral("添加"), true, commands.add);

    // The tab chain is set only after all buttons exist, because orderTabs walks the tool bar's
    // actions.
    orderTabs({});
    edtSearch1->setFocus(Qt::OtherFocusReason);
}

void TSrchListFra::orderTabs(const QList<QWidget *> &beforeGrid)
{
    // The search text first, then the field, the list and the buttons from the left.
    QList<QWidget *> chain{edtSearch1, cmbSearchField1};
    chain += beforeGrid;
    chain.append(DBGrid1);
    // Actions without a tool button, such as separators, are skipped.
    for (QAction *action : ToolBar1->actions()) {
        if (QToolButton *button = ToolButton(action))
            chain.append(button);
    }
    // Each widget is chained to the next. With two buttons the chain runs edit, combo, any extra
    // widgets, grid, first button, second button.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void TSrchListFra::importClick(TListImportKind kind)
{
    // With no importer installed, the user is shown CommandNotOpenText instead.
    if (!importer()) {
        ShowInfo(CommandNotOpenText);
        return;
    }
    // Only an import that reports success reopens the list's set.
    if (importer()(this, kind))
        reopenAfterImport();
}

// The lists of the global sets -----------------------------------------------------------------

TWareListFrm::TWareListFrm(QWidget *owner)
    : TSrchListFra(owner)
{
    setObjectName(QStringLiteral("WareListFrm"));
    // Opened with Open outright, while the customer, employee, department and bank lists refresh a
    // set that is already open.
    gWareSet->Open();
    buildList(QStringLiteral("货品资料"), gWareSet, 27, 114,
              {gWareSet->LookIdFld, gWareSet->NameFld, gWareSet->PartNoFld, gWareSet->BarcodeFld},
              int(TListImportKind::Ware),
              {[] { gFactory->AddWare(); }, [] { gFactory->EditWare(); },
               [] { gFactory->DeleteWare(); }});
    // The class code column is titled with its column name; the list speaks Chinese.
    if (TColumnEh *column = DBGrid1->FindColumn(gWareSet->ClassIdFld))
        column->setTitleCaption(QStringLiteral("类别代码"));

    // The class tree on the left, beside the list.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    WareClassTree1 = new TWareClassTree(Splitter1);
    WareClassTree1->setObjectName(QStringLiteral("WareClassTree1"));
    WareClassTree1->setHeaderHidden(true);
    // The splitter takes the grid's place in the layout and then receives the grid, so the grid
    // moves into the splitter's right pane.
    bodyLayout()->replaceWidget(DBGrid1, Splitter1);
    Splitter1->addWidget(WareClassTree1);
    Splitter1->addWidget(DBGrid1);
    // Only the grid pane grows with the window. The tree starts at 200 of 760 pixels.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 560});
    // The splitter gets the stretch factor 1 that the grid had in the layout.
    bodyLayout()->setStretchFactor(Splitter1, 1);
    connect(WareClassTree1, &TWareClassTree::OnChange, this,
            [this](const QString &code) { Guarded(this, [&] { ClassChanged(code); }); });
    WareClassTree1->ReloadTree();

    AddSeparator();
    QAction *classes = AddToolButton(QStringLiteral("分类"), imgClass, {});
    // The classes button opens the tree's own popup menu.
    classes->setMenu(WareClassTree1->PopupMenu());
    if (QToolButton *button = ToolButton(classes))
        button->setPopupMode(QToolButton::InstantPopup);
    // The tree sits between the search bar and the list in the tab chain.
    orderTabs({WareClassTree1});
}

TWareListFrm::~TWareListFrm()
{
    // The goods set serves every window: it must not keep showing one class.
    if (gWareSet) {
        // The filter is cleared whether or not a class was picked or a search was run.
        gWareSet->DataSet()->setFiltered(false);
        gWareSet->DataSet()->setFilter(QString());
    }
}

void TWareListFrm::ClassChanged(const QString &code)
{
    TDataSet *ds = gWareSet->DataSet();
    // Nothing happens while the goods set is closed.
    if (!ds->Active())
        return;
    // Any old filter is removed first, so an empty code shows all goods.
    ds->setFiltered(false);
    ds->setFilter(QString());
    if (code.isEmpty())
        return;
    // The class and all its subclasses: their codes begin with the class's code.
    ds->setFilter(StartsWithCondition(gWareSet->ClassIdFld->FieldName(), code));
    // With code "01" the goods of classes "01" and "0103" show, and those of "02" do not.
    ds->setFiltered(true);
}

void TWareListFrm::reopenAfterImport()
{
    // Opened again after an import, so the new goods show.
    gWareSet->Open();
}

TClientListFrm::TClientListFrm(QWidget *owner)
    : TSrchListFra(owner)
{
    setObjectName(QStringLiteral("ClientListFrm"));
    refreshOrOpen(gClientSet, [] { gClientSet->Open(); });
    buildList(QStringLiteral("客户资料"), gClientSet, 28, 116,
              {gClientSet->LookIdFld, gClientSet->NameFld, gClientSet->TelFld,
               gClientSet->LinkmanFld},
              int(TListImportKind::Client),
              {[] { gFactory->AddClient(); }, [] { gFactory->EditClient(); },
               [] { gFactory->DeleteClient(); }});
}

void TClientListFrm::reopenAfterImport()
{
    gClientSet->Open();
}

TEmployeeListFrm::TEmployeeListFrm(QWidget *owner)
    : TSrchListFra(owner)
{
    setObjectName(QStringLiteral("EmployeeListFrm"));
    refreshOrOpen(gEmployeeSet, [] { gEmployeeSet->Open(); });
    buildList(QStringLiteral("职员资料"), gEmployeeSet, 29, 99,
              {gEmployeeSet->NameFld, gEmployeeSet->TelFld, gEmployeeSet->AddrFld,
               gEmployeeSet->SexFld},
              int(TListImportKind::Employee),
              {[] { gFactory->AddEmployee(); }, [] { gFactory->EditEmployee(); },
               [] { gFactory->DeleteEmployee(); }});
}

void TEmployeeListFrm::reopenAfterImport()
{
    gEmployeeSet->Open();
}

THouseListFrm::THouseListFrm(QWidget *owner)
    : TSrchListFra(owner)
{
    setObjectName(QStringLiteral("HouseListFrm"));
    refreshOrOpen(gHouseSet, [] { gHouseSet->Open(); });
    // Passes -1 as the import kind, so the department list has no Import or Export button.
    buildList(QStringLiteral("部门资料"), gHouseSet, 30, 201,
              {gHouseSet->NameFld, gHouseSet->TelFld, gHouseSet->MgrFld}, -1,
              {[] { gFactory->AddHouse(); }, [] { gFactory->EditHouse(); },
               [] { gFactory->DeleteHouse(); }});
}

TBankListFrm::TBankListFrm(QWidget *owner)
    : TSrchListFra(owner)
{
    setObjectName(QStringLiteral("BankListFrm"));
    TBankSet *set = GetBankSet();
    // The set is fetched once and captured by the open call.
    refreshOrOpen(set, [set] { set->Open(); });
    buildList(QStringLiteral("现金银行"), set, 45, 248, {set->NameFld}, -1,
              {[] { gFactory->AddBank(); }, [] { gFactory->EditBank(); },
               [] { gFactory->DeleteBank(); }});
}

// The lists with commands of their own -----------------------------------------------------

TItemListFra::TItemListFra(QWidget *owner, std::unique_ptr<TNamedItemSet> set,
                           const TItemList &kind)
    : TSrchListFra(owner)
    , m_set(std::move(set))
    , m_kind(kind)
{
    // The owned set is opened before buildList binds the grid to it.
    m_set->Open();
    buildList(kind.caption, m_set.get(), kind.reportId, kind.layoutKey, {m_set->NameFld}, -1,
              {[this] { AddItem(); }, [this] { EditItem(); }, [this] { DeleteItem(); }});
}

TItemListFra::~TItemListFra()
{
    // The grid lets go of the rows before the set that holds them goes.
    DataSource1->setDataSet(nullptr);
}

void TItemListFra::AddItem()
{
    addItem(this, m_set.get(), m_kind.table, m_kind.right);
}

void TItemListFra::EditItem()
{
    editItem(this, m_set.get(), m_kind.table, m_kind.right);
}

void TItemListFra::DeleteItem()
{
    deleteItem(m_set.get(), m_kind.right);
}

TShldinItemListFrm::TShldinItemListFrm(QWidget *owner)
    : TItemListFra(owner, std::make_unique<TShldinItemSet>(),
                   {QStringLiteral("应收项目"), QStringLiteral("shouldin_item"), 57, 270,
                    ListRight::ShldinItem})
{
    setObjectName(QStringLiteral("ShldinItemListFrm"));
}

TOutlayItemListFrm::TOutlayItemListFrm(QWidget *owner)
    : TItemListFra(owner, std::make_unique<TOutlayItemSet>(),
                   {QStringLiteral("费用项目"), QStringLiteral("outlay_item"), 60, 282,
                    ListRight::OutlayItem})
{
    setObjectName(QStringLiteral("OutlayItemListFrm"));
}

TUnitListFrm::TUnitListFrm(QWidget *owner)
    : TSrchListFra(owner)
{
    setObjectName(QStringLiteral("UnitListFrm"));
    // The unit list shows the global unit set but edits it through its own commands instead of
    // gFactory.
    gUnitSet->Open();
    buildList(QStringLiteral("包装单位设置"), gUnitSet, 58, 280, {gUnitSet->NameFld}, -1,
              {[this] { AddUnit(); }, [this] { EditUnit(); }, [this] { DeleteUnit(); }});
}

namespace {

void writeUnit(TUnitSet *set, const TUnitEditorFrm &dlg)
{
    set->NameFld->setAsString(dlg.UnitName());
    set->RateFld->setAsVariant(dlg.UnitRate());
    set->NoteFld->setAsString(dlg.UnitNote());
}

} // namespace

void TUnitListFrm::AddUnit()
{
    gOperator->CheckRight(ListRight::Unit);
    TUnitSet *set = gUnitSet;
    TUnitEditorFrm dlg(this);
    dlg.setWindowTitle(QStringLiteral("添加新单位"));
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = set->DataSet();
    // The lambdas capture the dialog on this stack frame by reference, so they serve only the
    // RunAdd call.
    flow.write = [set, &dlg] { writeUnit(set, dlg); };
    flow.save = [set] { set->Save(); };
    RunAdd(flow, false);
}

void TUnitListFrm::EditUnit()
{
    gOperator->CheckRight(ListRight::Unit);
    TUnitSet *set = gUnitSet;
    // With no open row there is nothing to change.
    if (!set->DataSet()->Active() || set->DataSet()->IsEmpty())
        return;
    TUnitEditorFrm dlg(this);
    dlg.setWindowTitle(QStringLiteral("修改单位"));
    dlg.setUnitName(set->NameFld->AsString());
    // The old rate is the dialog's starting value, and confirm compares the new rate with the
    // field again.
    dlg.setUnitRate(set->RateFld->AsVariant());
    dlg.setUnitNote(set->NoteFld->AsString());
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = set->DataSet();
    // Quantities in documents were counted with the old rate: a new one is asked for.
    flow.confirm = [set, &dlg] {
        // A rate that has not changed within sameRate's tolerance needs no question. For example,
        // 2 and 2.0000000000001 count as unchanged.
        if (sameRate(dlg.UnitRate(), set->RateFld->AsVariant()))
            return true;
        // Cancelling makes confirm return false.
        return AskOkCancel(QStringLiteral("确定要修改换算率吗? "));
    };
    flow.write = [set, &dlg] { writeUnit(set, dlg); };
    flow.save = [set] { set->Save(); };
    RunChange(flow);
}

void TUnitListFrm::DeleteUnit()
{
    gOperator->CheckRight(ListRight::Unit);
    TUnitSet *set = gUnitSet;
    RunDelete(set->DataSet(), set->NameFld, [set] { set->Delete(); });
}

// The menu commands ----------------------------------------------------------------------------

namespace {

template<class List>
List *showList(int right, bool maximized = false)
{
    // The right is checked before the window is created.
    gOperator->CheckRight(right);
    // Created without a parent, so it shows as a window of its own.
    auto *list = new List;
    if (maximized)
        list->showMaximized();
    else
        list->show();
    return list;
}

} // namespace

// Only the goods list opens maximized.
TWareListFrm *ShowWareList() { return showList<TWareListFrm>(ListRight::Ware, true); }
TClientListFrm *ShowClientList() { return showList<TClientListFrm>(ListRight::Client); }
TEmployeeListFrm *ShowEmployeeList() { return showList<TEmployeeListFrm>(ListRight::Employee); }
THouseListFrm *ShowHouseList() { return showList<THouseListFrm>(ListRight::House); }
TBankListFrm *ShowBankList() { return showList<TBankListFrm>(ListRight::Bank); }
TShldinItemListFrm *ShowShldinItemList()
{
    return showList<TShldinItemListFrm>(ListRight::ShldinItem);
}
TUnitListFrm *ShowUnitList() { return showList<TUnitListFrm>(ListRight::Unit); }
TOutlayItemListFrm *ShowOutlayItemList()
{
    return showList<TOutlayItemListFrm>(ListRight::OutlayItem);
}
