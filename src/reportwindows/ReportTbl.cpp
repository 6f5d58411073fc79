/*
 * Implements the base report window. The constructor builds the tool row and the criteria grid
 * above the inherited table grid, and routes clicks, chooser selections and double clicks through
 * Guarded. A subclass calls setCriteria, adds controls with the add* helpers bound to DataSource2,
 * then calls setChoices. Each ComboBox1Select pairs ReleaseReport with ShowReport, which replace
 * m_table and the menu items tagged WindowItemTag. While RunQuery has m_busy set, a second query,
 * an Enter search and closing the window are all refused.
 */
#include "reportwindows/ReportTbl.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Reporter.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DBCtrls.h"
#include "reports/Bizlay.h"
#include "reportwindows/ReportParts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The mark of the menu items a window adds to its grid's menu (and takes away again).
constexpr int WindowItemTag = 1;

// The keypad flag is masked out, so the keypad Enter counts as plain. Shift, Ctrl or Alt with
// Enter does not count.
bool isPlainEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

// Initialization follows declaration order: Panel1 must exist before the controls parented to it,
// and m_criteriaArea before m_criteria lays it out.
TReportTblFrm::TReportTblFrm(QWidget *owner)
    : TTblFrm(owner)
    , Panel1(new QWidget(this))
    , ComboBox1(new QComboBox(Panel1))
    , SpeedButton1(new QToolButton(Panel1))
    , Button7(ToolButton(Panel1, QStringLiteral("重置"), QStringLiteral("Button7")))
    , Button1(ToolButton(Panel1, QStringLiteral("功能 ▼"), QStringLiteral("Button1")))
    , DataSource2(new TDataSource(this))
    , m_criteriaArea(new QWidget(Panel1))
    , m_criteria(new QGridLayout(m_criteriaArea))
{
    Panel1->setObjectName(QStringLiteral("Panel1"));
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    m_criteriaArea->setObjectName(QStringLiteral("CriteriaArea1"));

    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setMaxVisibleItems(12);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox1->setMinimumContentsLength(10);

    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("查找"));
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setAutoRaise(false);

    // The result is only read here: no cell editing, no deleting of rows.
    DBGrid1->setReadOnly(true);

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(ComboBox1);
    // The gap is kept as a member so hideChooser can shrink it to nothing later.
    m_chooserGap = new QSpacerItem(12, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    tools->addSpacerItem(m_chooserGap);
    tools->addWidget(SpeedButton1);
    tools->addWidget(Button7);
    tools->addWidget(Button1);
    tools->addStretch(1);

    m_criteria->setContentsMargins(0, 0, 0, 0);
    m_criteria->setHorizontalSpacing(6);
    m_criteria->setVerticalSpacing(4);

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(8, 6, 8, 6);
    panelLayout->setSpacing(6);
    panelLayout->addLayout(tools);
    panelLayout->addWidget(m_criteriaArea);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Index 1 places the panel after the first item of the inherited vertical layout. If that
    // layout is of another kind, the panel is not inserted.
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout()))
        outer->insertWidget(1, Panel1);

    click(SpeedButton1, [this] { SpeedButton1Click(); });
    click(Button7, [this] { Button7Click(); });
    click(Button1, [this] { PopupGridMenu(Button1); });
    // activated fires only on a user choice, including a reselection of the same item, which
    // rebuilds the report. A programmatic setCurrentIndex does not fire it, so setChoices calls
    // ComboBox1Select itself.
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        Guarded(this, [this, index] { ComboBox1Select(index); });
    });
    // The drill-down check comes first, so a double click in a report without one does nothing.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_table.openDocument)
            Guarded(this, [this] { OpenDocumentClick(); });
    });
}

TReportTblFrm::~TReportTblFrm()
{
    // The views and criteria sets of the subclass go before this base: nothing may point
    // at them any more.
    DataSource1->setDataSet(nullptr);
    DataSource2->setDataSet(nullptr);
}

void TReportTblFrm::setCriteria(TWhereSet *where)
{
    m_where = where;
    // A null set unbinds every criteria control at once.
    DataSource2->setDataSet(where ? where->DataSet() : nullptr);
}

void TReportTblFrm::setChoices(const QStringList &captions)
{
    ComboBox1->clear();
    ComboBox1->addItems(captions);
    // An empty list leaves the chooser empty and no report shown.
    if (captions.isEmpty())
        return;
    ComboBox1->setCurrentIndex(0);
    ComboBox1Select(0);
}

void TReportTblFrm::hideChooser()
{
    ComboBox1->hide();
    // The hidden chooser and a zero-width gap let "查找" sit at the left edge of the tool row.
    m_chooserGap->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

void TReportTblFrm::ReleaseReport()
{
    QMenu *menu = DBGrid1->PopupMenuQx();
    // The actions are copied first, because removing them changes the menu's own list during the
    // loop. Only items tagged WindowItemTag go; the grid's own items stay.
    const QList<QAction *> actions = menu->actions();
    for (QAction *a : actions) {
        if (a->data().toInt() == WindowItemTag) {
            menu->removeAction(a);
            delete a;
        }
    }
    // The emptied table clears openDocument, so the double click and "调出单据" do nothing until the
    // next ShowReport.
    m_table = TReportTable();
    DBGrid1->ClearColumns();
    DataSource1->setDataSet(nullptr);
}

void TReportTblFrm::ShowReport(TDataSet *data, const TReportTable &table)
{
    m_table = table;
    DataSource1->setDataSet(data);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTag(table.layoutKey);
    // LoadLayout reports whether a saved layout exists for this key. The default order below
    // applies only when none does.
    const bool arranged = DBGrid1->LoadLayout(table.layoutKey);
    // A summary by goods starts with the goods' many looked-up columns: until the user
    // arranges the grid, its figures stand beside the goods' number and name.
    const QList<TField *> fields = data ? data->Fields() : QList<TField *>();
    if (!arranged && !fields.isEmpty()
        && fields.first()->FieldName().compare(QLatin1String("WareId"), Qt::CaseInsensitive) == 0) {
        // For fields WareId, Qty and Fund, the order becomes WareCode, WareName, WarePartNo,
        // WareUnit, then every visible data field in data set order. Lookup and calculated fields
        // are left out, and names without a column are skipped.
        QStringList order {QStringLiteral("WareCode"), QStringLiteral("WareName"),
                           QStringLiteral("WarePartNo"), QStringLiteral("WareUnit")};
        for (const TField *f : fields) {
            if (f->FieldKind() == TFieldKind::Data && f->Visible())
                order << f->FieldName();
        }
        DefaultColumnOrder(DBGrid1, order);
    }
    // A sum name missing from the data set is ignored. With no data set, no footer sums are set.
    for (const QString &name : table.footerSums) {
        if (const TField *f = data ? data->FindField(name) : nullptr)
            DBGrid1->SetFooterSum(f);
    }

    // Each goes on top: the menu reads "调出单据", "-", "打印", "-", then the grid's own.
    QMenu *menu = DBGrid1->PopupMenuQx();
    // The tag is what lets ReleaseReport find and delete these items again.
    AddMenuItem(menu, QStringLiteral("-"), true)->setData(WindowItemTag);
    AddMenuItem(menu, QStringLiteral("打印"), true, [this] { PrintClick(); })->setData(WindowItemTag);
    if (table.openDocument) {
        AddMenuItem(menu, QStringLiteral("-"), true)->setData(WindowItemTag);
        AddMenuItem(menu, QStringLiteral("调出单据"), true, [this] { OpenDocumentClick(); })
                ->setData(WindowItemTag);
    }
}

void TReportTblFrm::PrintClick()
{
    // Printing stops when the grid has no usable data set. Otherwise the result is printed first
    // and the criteria set after it, in the same print group.
    if (!DBGrid1->CheckDataSet())
        return;
    QList<TDataSet *> dataSets {DBGrid1->DataSet()};
    if (m_where)
        dataSets << m_where->DataSet();
    PrintDataSets(dataSets, m_table.group);
}

void TReportTblFrm::OpenDocumentClick()
{
    if (m_table.openDocument)
        m_table.openDocument();
}

void TReportTblFrm::RunQuery(const std::function<void()> &query, bool showBar)
{
    // A call while a query is running returns without running query.
    if (m_busy)
        return;
    m_busy = true;
    // While a result is refilled its rows are not there to be painted.
    DBGrid1->setUpdatesEnabled(false);
    if (showBar) {
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    }
    // Scope guards run in reverse order: the cursor is restored first, then the bar is hidden,
    // grid updates resume and m_busy is cleared. This also happens when query throws.
    const QScopeGuard done([this] {
        ProgressBar1->setValue(0);
        ProgressBar1->hide();
        DBGrid1->setUpdatesEnabled(true);
        m_busy = false;
    });
    StartPainting();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QScopeGuard cursor([] { QApplication::restoreOverrideCursor(); });
    // What the user typed into a control still being edited counts.
    if (m_where)
        m_where->Commit();
    query();
}

std::function<void(int, int)> TReportTblFrm::progressHandler(bool withBar)
{
    // count and position go to ShowProgress unchanged. The returned handler captures this, so it
    // must not be called after the window is gone.
    return [this, withBar](int count, int position) {
        if (withBar)
            ShowProgress(count, position);
        KeepPainting();
    };
}

bool TReportTblFrm::CloseQuery()
{
    // The window refuses to close while m_busy is set.
    return !m_busy;
}

// work is moved into the connection, and each click runs it under Guarded with this window.
void TReportTblFrm::click(QAbstractButton *button, std::function<void()> work)
{
    connect(button, &QAbstractButton::clicked, this,
            [this, work = std::move(work)] { Guarded(this, work); });
}

// Each logical column takes three grid columns: for column 2, the label goes in 6, the control in
// 7 and a pick button in 8. Only control columns stretch. The label's name is built from the
// control's, so callers set the object name first.
QLabel *TReportTblFrm::addCaption(int row, int column, const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, m_criteriaArea);
    label->setObjectName(QStringLiteral("lbl") + control->objectName());
    label->setBuddy(control);
    m_criteria->addWidget(label, row, column * 3, Qt::AlignRight | Qt::AlignVCenter);
    m_criteria->addWidget(control, row, column * 3 + 1);
    m_criteria->setColumnStretch(column * 3 + 1, 1);
    return label;
}

// field must not be null. The edit binds to DataSource2 by the field's name, not by the pointer.
qxDBCtrls::TDBEdit *TReportTblFrm::addEdit(int row, int column, const QString &caption,
                                           const QString &name, const TField *field)
{
    auto *edit = new qxDBCtrls::TDBEdit(m_criteriaArea);
    edit->setObjectName(name);
    addCaption(row, column, caption, edit);
    edit->setDataSource(DataSource2);
    edit->setDataField(field->FieldName());
    return edit;
}

qxDBCtrls::TDBEdit *TReportTblFrm::addNameEdit(int row, int column, const QString &caption,
                                               const QString &name, const TField *field)
{
    qxDBCtrls::TDBEdit *edit = addEdit(row, column, caption, name, field);
    // The name comes from the picker; typing would write text into the key.
    edit->setReadOnlyFlag(true);
    // Only name boxes get the filter, which is how Delete and Backspace clear them.
    edit->installEventFilter(this);
    return edit;
}

qxDBCtrls::TDBLookupComboBoxEh *TReportTblFrm::addLookup(int row, int column,
                                                         const QString &caption,
                                                         const QString &name, const TField *field)
{
    auto *combo = new qxDBCtrls::TDBLookupComboBoxEh(m_criteriaArea);
    combo->setObjectName(name);
    combo->setMinimumContentsLength(8);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    addCaption(row, column, caption, combo);
    combo->setDataSource(DataSource2);
    combo->setDataField(field->FieldName());
    return combo;
}

qxDBCtrls::TDBDateTimeEditEh *TReportTblFrm::addDate(int row, int column, const QString &caption,
                                                     const QString &name, const TField *field)
{
    auto *date = new qxDBCtrls::TDBDateTimeEditEh(m_criteriaArea);
    date->setObjectName(name);
    addCaption(row, column, caption, date);
    date->setDataSource(DataSource2);
    date->setDataField(field->FieldName());
    return date;
}

// The box has no separate label and sits in the control column. A null field leaves it unbound.
TDBCheckBox *TReportTblFrm::addCheck(int row, int column, const QString &caption,
                                     const QString &name, const TField *field)
{
    auto *box = new TDBCheckBox(m_criteriaArea);
    box->setObjectName(name);
    box->setText(caption);
    m_criteria->addWidget(box, row, column * 3 + 1);
    if (field) {
        box->setDataSource(DataSource2);
        box->setDataField(field->FieldName());
    }
    return box;
}

QPushButton *TReportTblFrm::addPickButton(int row, int column, const QString &name,
                                          const std::function<void()> &pick)
{
    QPushButton *button = ToolButton(m_criteriaArea, QStringLiteral("..."), name);
    // The width is the width of "..." plus 16 pixels.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    m_criteria->addWidget(button, row, column * 3 + 2);
    click(button, pick);
    return button;
}

void TReportTblFrm::keyPressEvent(QKeyEvent *event)
{
    // Enter in a criteria control asks at once; the query writes what the controls hold
    // into the criteria first.
    QWidget *focused = focusWidget();
    // While a query runs, Enter falls through to the base window. Focused buttons in the area,
    // such as the pick buttons, keep Enter for themselves.
    if (isPlainEnter(event) && focused && m_criteriaArea->isAncestorOf(focused)
        && !qobject_cast<QAbstractButton *>(focused) && !m_busy) {
        event->accept();
        Guarded(this, [this] { SpeedButton1Click(); });
        return;
    }
    TTblFrm::keyPressEvent(event);
}

bool TReportTblFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress)
        return TTblFrm::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Delete in a name box takes the condition away: the key becomes empty.
    if (auto *edit = qobject_cast<qxDBCtrls::TDBEdit *>(watched); edit && edit->ReadOnly()
        && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
        && key->modifiers() == Qt::NoModifier) {
        Guarded(this, [edit] {
            TField *target = edit->dataLink()->TargetField();
            TDataSet *ds = target ? target->DataSet() : nullptr;
            // With no target field, an inactive data set or a read-only field, the key is
            // swallowed and nothing changes.
            if (!ds || !ds->Active() || target->ReadOnly())
                return;
            // The data set is put into Edit only when it is not already editing or inserting, so a
            // pending insert is not disturbed.
            if (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert)
                ds->Edit();
            target->Clear();
        });
        return true;
    }
    return TTblFrm::eventFilter(watched, event);
}
