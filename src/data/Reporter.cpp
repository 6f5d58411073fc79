/*
 * Lists the print templates of one group and lets the user preview the chosen one through the
 * report manager given by setReper. With the design flag set, the user can also add, rename,
 * delete and design templates; each of these tools calls a TRep static and then rebuilds the list
 * from the table. Each stored entry carries its row Id under Qt::UserRole. A group without rows
 * gets one entry flagged under GeneratedRole, whose layout is built from the report's data sets.
 * Every button and list signal runs its handler through Guarded. PrintWithRep and PrintDataSets
 * check the print right, set up the window and run it modally.
 */
#include "data/Reporter.h"

#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/PrinterSetup.h"
#include "data/StandardReport.h"
#include "data/qxRep.h"
#include "platform/core/Guard.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shown by selectedEntry whenever a command needs an entry and none is selected.
const QString NoSelectionText = QStringLiteral("请先从左框列表中选中您要操作的项目.");
// Marks the generated layout's entry, which has no row.
constexpr int GeneratedRole = Qt::UserRole + 1;
// Same width as the Title column that the schema gives the report table, so a name typed into
// askName fits its column.
constexpr int TitleWidth = 100; // report.Title

} // namespace

QPoint PlaceNearPointer(const QSize &window, const QPoint &pointer, const QRect &screen)
{
    const int right = screen.x() + screen.width();
    const int bottom = screen.y() + screen.height();
    int top = pointer.y() - window.height() / 4;
    int left = pointer.x() - window.width() / 2;
    // Example with a 1920x1080 screen at 0,0 and a 400x300 window: a pointer at (1800,500) gives
    // 1800+400 > 1920, so the window is centred at left 760, top 390. A pointer at (100,50) gives
    // top -25 and left -100, and both become 10.
    if (pointer.y() + window.height() > bottom || pointer.x() + window.width() > right) {
        top = screen.y() + (screen.height() - window.height()) / 2;
        left = screen.x() + (screen.width() - window.width()) / 2;
    }
    if (top < screen.y())
        top = screen.y() + 10;
    if (left < screen.x())
        left = screen.x() + 10;
    if (top + window.height() > bottom)
        top = bottom - window.height();
    if (left + window.width() > right)
        left = right - window.width();
    return {left, top};
}

TReporterFrm::TReporterFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("ReporterFrm"));
    setWindowTitle(QStringLiteral("打印"));

    auto *column = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The buttons are children of the toolbar, which deletes them with itself.
    auto tool = [this](const char *name, const QString &caption, const char *icon) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        return b;
    };
    NewBtn1 = tool("NewBtn1", QStringLiteral("新建"), "document-new");
    DeleteBtn1 = tool("DeleteBtn1", QStringLiteral("删除"), "edit-delete");
    RenameBtn1 = tool("RenameBtn1", QStringLiteral("重命名"), "edit-rename");
    DesignBtn1 = tool("DesignBtn1", QStringLiteral("设计"), "document-edit");
    CalibrateBtn1 = tool("CalibrateBtn1", QStringLiteral("校准"), "document-print");
    ToolBar1->addWidget(NewBtn1);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(DeleteBtn1);
    ToolBar1->addWidget(RenameBtn1);
    ToolBar1->addWidget(DesignBtn1);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(CalibrateBtn1);
    column->addWidget(ToolBar1);

    Label1 = new QLabel(QStringLiteral("请选择一种打印样式"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    column->addWidget(Label1);

    auto *row = new QHBoxLayout;
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setMinimumSize(220, 180);
    ListBox1->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 16px; }"));
    row->addWidget(ListBox1, 1);
    auto *buttons = new QVBoxLayout;
    PreviewBtn1 = new QPushButton(QStringLiteral("预览"), this);
    PreviewBtn1->setObjectName(QStringLiteral("PreviewBtn1"));
    PreviewBtn1->setAutoDefault(false);
    buttons->addWidget(PreviewBtn1);
    buttons->addStretch(1);
    row->addLayout(buttons);
    column->addLayout(row, 1);

    connect(PreviewBtn1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { PreviewBtn1Click(); }); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this] { Guarded(this, [this] { PreviewBtn1Click(); }); });
    connect(NewBtn1, &QToolButton::clicked, this, [this] { Guarded(this, [this] { NewBtn1Click(); }); });
    connect(DeleteBtn1, &QToolButton::clicked, this, [this] { Guarded(this, [this] { DeleteBtn1Click(); }); });
    connect(RenameBtn1, &QToolButton::clicked, this, [this] { Guarded(this, [this] { RenameBtn1Click(); }); });
    connect(DesignBtn1, &QToolButton::clicked, this, [this] { Guarded(this, [this] { DesignBtn1Click(); }); });
    connect(CalibrateBtn1, &QToolButton::clicked, this, [this] { Guarded(this, [this] { CalibrateBtn1Click(); }); });
    // Keeps Delete and Rename in step with the entry that is current.
    connect(ListBox1, &QListWidget::currentItemChanged, this, [this] { Guarded(this, [this] { updateTools(); }); });
    // The list is still empty here, so the tools depend on m_canDesign alone until a group is set.
    updateTools();
}

void TReporterFrm::setGroupId(int groupId)
{
    m_groupId = groupId;
    ReloadList();
}

void TReporterFrm::setCanDesign(bool canDesign)
{
    m_canDesign = canDesign;
    updateTools();
}

void TReporterFrm::updateTools()
{
    // The generated layout has no row to rename or delete; it can be designed, which stores it.
    const QListWidgetItem *item = ListBox1->currentItem();
    // With no current item, generated is false, so Delete and Rename stay enabled and their
    // handlers report the missing selection.
    const bool generated = item && !EntryId(item);
    NewBtn1->setEnabled(m_canDesign);
    DesignBtn1->setEnabled(m_canDesign);
    // The calibration changes how every template prints on this workstation: a designer's
    // tool too.
    CalibrateBtn1->setEnabled(m_canDesign);
    DeleteBtn1->setEnabled(m_canDesign && !generated);
    RenameBtn1->setEnabled(m_canDesign && !generated);
}

std::optional<int> TReporterFrm::EntryId(const QListWidgetItem *item)
{
    // The flag is tested first because a generated entry has no Id, and toInt on its empty data
    // would read as 0.
    if (!item || item->data(GeneratedRole).toBool())
        return std::nullopt;
    return item->data(Qt::UserRole).toInt();
}

void TReporterFrm::ReloadList()
{
    ListBox1->clear();
    TRepSet set;
    // Reads the template rows of m_groupId, and the loop walks them from First to Eof.
    set.OpenGroup(m_groupId);
    TDataSet *ds = set.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        auto *item = new QListWidgetItem(set.TitleField->AsString(), ListBox1);
        item->setData(Qt::UserRole, set.IdField->AsInteger());
    }
    // Only an empty group gets the generated entry, so it never stands among stored templates.
    if (ListBox1->count() == 0) {
        auto *item = new QListWidgetItem(StandardReportTitle, ListBox1);
        item->setData(GeneratedRole, true);
    }
    // The list is never empty at this point, so row 0 is made current and selected, and Preview
    // works without a click.
    ListBox1->setCurrentRow(0);
    updateTools();
}

QListWidgetItem *TReporterFrm::selectedEntry() const
{
    QListWidgetItem *item = ListBox1->currentItem();
    // An item can be current without being selected, and that counts as no selection.
    if (!item || !item->isSelected()) {
        ShowMessage(NoSelectionText);
        return nullptr;
    }
    return item;
}

void TReporterFrm::PreviewBtn1Click()
{
    QListWidgetItem *item = selectedEntry();
    // Without a report manager, the click ends after the selection check.
    if (!item || !m_rep)
        return;
    if (const auto id = EntryId(item))
        m_rep->Preview(*id);
    else
        previewGenerated();
    // Closes the window after the preview, so the modal exec in PrintWithRep returns.
    accept();
}

void TReporterFrm::DesignBtn1Click()
{
    QListWidgetItem *item = selectedEntry();
    if (!item || !m_rep)
        return;
    if (const auto id = EntryId(item)) {
        // A stored template opens in the report's designer, and the list is left as it was.
        m_rep->Design(*id);
        return;
    }
    designGenerated();
    // A saved layout is a template of the group now.
    ReloadList();
}

void TReporterFrm::CalibrateBtn1Click()
{
    TPrinterSetupFrm frm(this);
    frm.exec();
}

void TReporterFrm::NewBtn1Click()
{
    // askName gives nothing on cancel or on a blank name, and then no row is added.
    const auto name = askName(QStringLiteral("添加报表"), QStringLiteral("请输入报表名称:\t\t"), QString());
    if (!name)
        return;
    TRep::AddTemplate(*name, m_groupId);
    ReloadList();
}

void TReporterFrm::RenameBtn1Click()
{
    QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    const auto id = EntryId(item);
    // The generated entry has no row to rename, so the command ends quietly.
    if (!id)
        return;
    const auto name
            = askName(QStringLiteral("修改报表标题"), QStringLiteral("请输入新的报表名称:\t\t"), item->text());
    if (!name)
        return;
    TRep::RenameTemplate(*id, *name);
    ReloadList();
}

void TReporterFrm::DeleteBtn1Click()
{
    QListWidgetItem *item = selectedEntry();
    if (!item)
        return;
    const auto id = EntryId(item);
    if (!id)
        return;
    if (!AskOkCancel(QStringLiteral("确定要删除") + item->text() + QStringLiteral("吗?")))
        return;
    TRep::DeleteTemplate(*id);
    ReloadList();
}

std::optional<QString> TReporterFrm::askName(const QString &title, const QString &prompt,
                                             const QString &text)
{
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox1"));
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(text);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    // The input dialog's own line edit gets the column width as its limit, so longer titles cannot
    // be typed.
    if (auto *edit = box.findChild<QLineEdit *>())
        edit->setMaxLength(TitleWidth);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    // A nameless template would be an empty line in the list that nobody can tell apart.
    const QString name = box.textValue().trimmed();
    if (name.isEmpty()) {
        ShowInfo(QStringLiteral("报表名称不能为空."));
        return std::nullopt;
    }
    return name;
}

TStandardReportOptions TReporterFrm::generatedOptions() const
{
    TStandardReportOptions options;
    options.title = m_rep->ReportTitle();
    // The standard layout keeps its company variable only when the report has a variable of that
    // name; otherwise the name is cleared.
    if (!m_rep->Variable(options.companyVariable))
        options.companyVariable.clear();
    options.headerFirst = IsDocumentPrintGroup(m_groupId);
    return options;
}

TReportTemplate TReporterFrm::generatedLayout() const
{
    // A layout function set on the report takes precedence and gets only the data sets and the
    // title, not generatedOptions.
    if (m_rep->GeneratedLayout())
        return m_rep->GeneratedLayout()(m_rep->DataSets(), m_rep->ReportTitle());
    return BuildStandardReport(m_rep->DataSets(), generatedOptions());
}

void TReporterFrm::previewGenerated()
{
    m_rep->PreviewTemplate(generatedLayout());
}

void TReporterFrm::designGenerated()
{
    m_rep->DesignTemplate(generatedLayout(), StandardReportTitle, m_groupId);
}

void TReporterFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // The position is computed after the base show, using the frame size so that the title bar is
    // included.
    Guarded(this, [this] {
        const QPoint pointer = QCursor::pos();
        QScreen *screen = QApplication::screenAt(pointer);
        // screenAt gives null for a point on no screen, so the primary screen is used instead;
        // without any screen the window stays where Qt put it.
        if (!screen)
            screen = QApplication::primaryScreen();
        if (screen)
            move(PlaceNearPointer(frameGeometry().size(), pointer, screen->availableGeometry()));
    });
}

void PrintWithRep(TRep &rep, int groupId)
{
    gOperator->CheckRight(Right::Print);
    TReporterFrm frm(QApplication::activeWindow());
    // The design flag and the report are set before the group, because setGroupId fills the list
    // and updates the tools.
    frm.setCanDesign(gOperator->HasRight(Right::PrintDesign));
    frm.setReper(&rep);
    frm.setGroupId(groupId);
    frm.exec();
}

void PrintDataSets(const QList<TDataSet *> &dataSets, int groupId, const QString &title)
{
    gOperator->CheckRight(Right::Print);
    TProjRep rep;
    rep.AddDataSets(dataSets);
    // With no title given, the active window's caption is used; if there is no active window, the
    // heading stays empty.
    QString heading = title;
    if (heading.isEmpty()) {
        if (QWidget *w = QApplication::activeWindow())
            heading = w->windowTitle();
    }
    rep.setReportTitle(heading);
    // rep lives on this stack frame until the modal print window closes.
    PrintWithRep(rep, groupId);
}
