/*
 * A four-page wizard that imports rows from an Excel sheet into the dataset of a TTableSet. Page
 * one picks the file, page two reads one sheet into a read-only grid through TSheetModel, page
 * three pairs each target field with a sheet column through a combo box, and page four appends
 * every sheet row to the dataset as a preview that is checked row by row; finishing saves the rows
 * without problems in one transaction. setTarget must run before the preview pages, because it
 * installs the dataset's handlers and the error field. Each preview row carries a tag in its Id
 * field, and refusals and problems are kept by tag, since positions shift as rows are deleted.
 * Static hooks can stand in for the file dialog, the text prompt, the progress check and the file
 * opener.
 */
#include "masterdata/DataImporter.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Paths.h"
#include "masterdata/ImportValues.h"
#include "masterdata/Objs.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <xlsxwriter.h>

namespace {

// Pixel width given to every column of the source grid and of the preview grid when they are
// filled.
constexpr int kColumnWidth = 80;

// Each hook lives in a function-local static and is empty by default, which makes the helpers
// below fall back on the Qt dialogs. The Set* members swap them.
TDataImporterFrm::FileAsker &fileAsker()
{
    static TDataImporterFrm::FileAsker asker;
    return asker;
}

TDataImporterFrm::TextAsker &textAsker()
{
    static TDataImporterFrm::TextAsker asker;
    return asker;
}

TDataImporterFrm::ProgressProbe &progressProbe()
{
    static TDataImporterFrm::ProgressProbe probe;
    return probe;
}

TDataImporterFrm::FileOpener &fileOpener()
{
    static TDataImporterFrm::FileOpener opener;
    return opener;
}

// The hook, when one is set, replaces both dialogs. Either dialog returns an empty string when it
// is cancelled, and the callers treat empty as "nothing chosen".
QString askFile(QWidget *parent, bool save, const QString &filter)
{
    if (fileAsker())
        return fileAsker()(parent, save, filter);
    return save
            ? QFileDialog::getSaveFileName(parent, QStringLiteral("保存错误行"), QString(), filter)
            : QFileDialog::getOpenFileName(parent, QStringLiteral("打开"), QString(), filter);
}

// Cancel gives nullopt, so an accepted empty text stays distinct from no answer at all. The hook
// gets the title and prompt but not the parent.
std::optional<QString> askText(QWidget *parent, const QString &title, const QString &prompt)
{
    if (textAsker())
        return textAsker()(title, prompt);
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

// autoDefault is off, so a focused button does not become the dialog's default, and Enter typed in
// an edit does not press it.
QPushButton *makeButton(QWidget *parent, const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QLabel *makeLabel(QWidget *parent, const QString &caption)
{
    auto *l = new QLabel(caption, parent);
    l->setWordWrap(true);
    return l;
}

// The progress of a long run: the window's bar and a dialog with a cancel button that
// appears when the run takes long enough to be noticed.
class ImportProgress
{
public:
    // Both ranges are at least 0..1, so a run over zero rows still has a proper range instead of a
    // 0..0 one. For example, total 0 gives 0..1. autoClose and autoReset are off, so reaching the
    // maximum neither hides nor resets the dialog; finish does both.
    ImportProgress(TDataImporterFrm *frm, const QString &text, int total)
        : m_bar(frm->ProgressBar1)
        , m_total(total)
        , m_dialog(text, QStringLiteral("取消"), 0, qMax(total, 1), frm)
    {
        m_bar->setRange(0, qMax(total, 1));
        m_bar->setValue(0);
        m_bar->show();
        m_dialog.setWindowTitle(QStringLiteral("导入"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
    }
    ~ImportProgress() { finish(); }
    // Ends the run's feedback. Due before any message about the run: the dialog shows itself
    // once its delay has passed in any event loop, a message box's included, and would then
    // stand over that box and take its input.
    void finish()
    {
        m_bar->hide();
        m_dialog.reset();
        m_dialog.hide();
    }
    // Tells the position; false when the user (or the probe) asked to stop.
    bool step(int position)
    {
        // The bar and dialog move only on every 64th position and on the last one. With a total of
        // 130 they show 64, 128 and 130. Cancellation is still polled on every call. Callers pass
        // 1-based positions, so position 0 never arrives.
        if (position % 64 == 0 || position == m_total) {
            m_bar->setValue(position);
            m_dialog.setValue(position);
        }
        if (progressProbe() && !progressProbe()(position, m_total))
            return false;
        return !m_dialog.wasCanceled();
    }

private:
    QProgressBar *m_bar;
    int m_total;
    QProgressDialog m_dialog;
};

} // namespace

// The chosen sheet as the read-only source grid shows it.
class TSheetModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Resetting around the pointer swap makes attached views drop the old rows first. The table is
    // not owned: the form passes its own m_sheet, and it clears the pointer before replacing that
    // value.
    void setTable(const TSheetTable *table)
    {
        beginResetModel();
        m_table = table;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_table ? 0 : int(m_table->rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_table ? 0 : int(m_table->columns.size());
    }
    // A row may be shorter than the column list, and the missing cells read as empty text.
    // GuardedValue is given an empty QVariant as its fallback.
    QVariant data(const QModelIndex &index, int role) const override
    {
        return GuardedValue(const_cast<TSheetModel *>(this), QVariant(), [&]() -> QVariant {
            if (role != Qt::DisplayRole || !m_table || !index.isValid())
                return {};
            const QVariantList &row = m_table->rows.at(index.row());
            return index.column() < row.size() ? ImportText(row.at(index.column()), false)
                                               : QString();
        });
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || !m_table)
            return {};
        // Row headers count from 1, the way a spreadsheet numbers its rows.
        if (orientation == Qt::Vertical)
            return section + 1;
        return section < m_table->columns.size() ? m_table->columns.at(section) : QString();
    }

private:
    const TSheetTable *m_table = nullptr;
};

namespace {

// The preview grid: its right-click menu is the wizard's.
class TImportGrid : public TqxDBGrid
{
public:
    TImportGrid(QWidget *parent, QMenu *menu)
        : TqxDBGrid(parent)
        , m_menu(menu)
    { }

protected:
    // Every right click pops up the wizard's shared menu at the cursor, on whatever cell.
    // Accepting the event keeps it from reaching the parent.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        m_menu->popup(event->globalPos());
        event->accept();
    }
    // A cell too narrow for its text shows the whole of it on hovering: a row's reasons are
    // often longer than their column, and a long name is what the length check is about.
    bool viewportEvent(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return TqxDBGrid::viewportEvent(event);
        return GuardedValue(this, true, [&] {
            auto *help = static_cast<QHelpEvent *>(event);
            const QModelIndex index = indexAt(help->pos());
            const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
            // The text's room is the column width less the focus-frame margin on both sides and 4
            // more pixels. If that margin were 1, an 80-pixel column would leave 74. An invalid
            // index has empty text and only hides any tooltip. Returning true marks every tooltip
            // event as handled.
            const int room = columnWidth(index.column()) - 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) - 4;
            if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) > room)
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
            else
                QToolTip::hideText();
            return true;
        });
    }

private:
    QMenu *m_menu;
};

} // namespace

// Each setter installs its hook and returns the one it replaced, so a caller can put the old one
// back when done.
TDataImporterFrm::FileAsker TDataImporterFrm::SetFileAsker(FileAsker asker)
{
    return std::exchange(fileAsker(), std::move(asker));
}

TDataImporterFrm::TextAsker TDataImporterFrm::SetTextAsker(TextAsker asker)
{
    return std::exchange(textAsker(), std::move(asker));
}

TDataImporterFrm::ProgressProbe TDataImporterFrm::SetProgressProbe(ProgressProbe probe)
{
    return std::exchange(progressProbe(), std::move(probe));
}

TDataImporterFrm::FileOpener TDataImporterFrm::SetFileOpener(FileOpener opener)
{
    return std::exchange(fileOpener(), std::move(opener));
}

// buildPages must come first: showPage and the two lines after it use the widgets it creates. The
// bar stays hidden until a run shows it.
TDataImporterFrm::TDataImporterFrm(QWidget *owner)
    : TaFrm(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("DataImporterFrm"));
    setWindowTitle(QStringLiteral("导入"));
    resize(900, 600);
    buildPages();
    // Opening: the first page only, nothing to go back to.
    showPage(0);
    ProgressBar1->hide();
    edtExcelFile1->clear();
}

// The dataset comes from setTarget and is not deleted here, while its calc handler captures this;
// it is dropped so the dataset cannot call into a destroyed form.
TDataImporterFrm::~TDataImporterFrm()
{
    if (m_set)
        m_set->DataSet()->OnCalcFields = nullptr;
}

// The tabs are added in the order 0 to 3, and that order is what the page numbers in
// NxtBtn1Click's switch rely on.
void TDataImporterFrm::buildPages()
{
    auto *outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);

    // 1. "准备"
    auto *page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto *l1 = new QVBoxLayout(page1);
    l1->addWidget(makeLabel(page1, QStringLiteral("欢迎使用数据导入向导。")));
    l1->addSpacing(12);
    l1->addWidget(makeLabel(page1, QStringLiteral("您可以参照此 Excel 模版来制作源文件")));
    auto *exampleRow = new QHBoxLayout;
    edtExample1 = new QLineEdit(page1);
    edtExample1->setObjectName(QStringLiteral("edtExample1"));
    edtExample1->setReadOnly(true);
    Button2 = makeButton(page1, QStringLiteral("打开"), "Button2");
    exampleRow->addWidget(edtExample1, 1);
    exampleRow->addWidget(Button2);
    l1->addLayout(exampleRow);
    l1->addSpacing(12);
    l1->addWidget(makeLabel(page1, QStringLiteral("请选择将要导入的 Excel 文件")));
    auto *fileRow = new QHBoxLayout;
    edtExcelFile1 = new QLineEdit(page1);
    edtExcelFile1->setObjectName(QStringLiteral("edtExcelFile1"));
    Button1 = makeButton(page1, QStringLiteral("..."), "Button1");
    fileRow->addWidget(edtExcelFile1, 1);
    fileRow->addWidget(Button1);
    l1->addLayout(fileRow);
    l1->addStretch(1);
    PageControl1->addTab(page1, QStringLiteral("准备"));

    // 2. "源数据"
    auto *page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto *l2 = new QVBoxLayout(page2);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(new QLabel(QStringLiteral("请选择一个表名："), page2));
    cmbTables1 = new TqxComboBox(page2);
    cmbTables1->setObjectName(QStringLiteral("cmbTables1"));
    cmbTables1->setEditable(false);
    cmbTables1->setMinimumWidth(200);
    tableRow->addWidget(cmbTables1);
    tableRow->addStretch(1);
    l2->addLayout(tableRow);
    SourceDBGrid1 = new QTableView(page2);
    SourceDBGrid1->setObjectName(QStringLiteral("SourceDBGrid1"));
    SourceDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SourceDBGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    SourceDBGrid1->verticalHeader()->setDefaultSectionSize(22);
    m_sheetModel = new TSheetModel(SourceDBGrid1);
    SourceDBGrid1->setModel(m_sheetModel);
    l2->addWidget(SourceDBGrid1, 1);
    l2->addWidget(makeLabel(page2, QStringLiteral("提示：以上是将要导入的数据，请检查是否有误。")));
    PageControl1->addTab(page2, QStringLiteral("源数据"));

    // 3. "指定对应关系"
    auto *page3 = new QWidget(PageControl1);
    page3->setObjectName(QStringLiteral("TabSheet3"));
    auto *l3 = new QHBoxLayout(page3);
    ValueListEditor1 = new QTableWidget(0, 2, page3);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    ValueListEditor1->setHorizontalHeaderLabels(
            {QStringLiteral("目标字段"), QStringLiteral("源字段")});
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->horizontalHeader()->resizeSection(0, 160);
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->setSelectionMode(QAbstractItemView::NoSelection);
    ValueListEditor1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l3->addWidget(ValueListEditor1, 3);
    auto *help = new QVBoxLayout;
    const char *const notes[] = {"目标字段",
                                 "是指本系统中该资料的项目名称(中文)",
                                 "源字段",
                                 "是指源文件中各列的标题名称",
                                 "请从源字段列表中选择相应的项目来匹配目标字段",
                                 "若没有对应的源字段,则将该源字段设为空白即可",
                                 "但是有些目标字段是必须的"};
    // The count 7 matches the notes array. Entries 0 and 2 are the two headings and are set in
    // bold.
    for (int i = 0; i < 7; ++i) {
        QLabel *label = makeLabel(page3, QString::fromUtf8(notes[i]));
        if (i == 0 || i == 2) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        help->addWidget(label);
    }
    help->addStretch(1);
    l3->addLayout(help, 2);
    PageControl1->addTab(page3, QStringLiteral("指定对应关系"));

    // 4. "结果预览"
    auto *page4 = new QWidget(PageControl1);
    page4->setObjectName(QStringLiteral("TabSheet4"));
    auto *l4 = new QVBoxLayout(page4);
    PopupMenu1 = new TqxPopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = AddMenuItem(PopupMenu1, QStringLiteral("批量修改选中行的该栏值"), false,
                     [this] { N1Click(); });
    N1->setObjectName(QStringLiteral("N1"));
    N2 = AddMenuItem(PopupMenu1, QStringLiteral("删除"), false, [this] { N2Click(); });
    N2->setObjectName(QStringLiteral("N2"));
    DBGrid1 = new TImportGrid(page4, PopupMenu1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines
                        | dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit | dgMultiSelect);
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1->setDataSource(DataSource1);
    l4->addWidget(DBGrid1, 1);
    auto *summaryRow = new QHBoxLayout;
    lblSummary1 = new QLabel(page4);
    lblSummary1->setObjectName(QStringLiteral("lblSummary1"));
    btnSaveErrors1 = makeButton(page4, QStringLiteral("保存错误行..."), "btnSaveErrors1");
    summaryRow->addWidget(lblSummary1, 1);
    summaryRow->addWidget(btnSaveErrors1);
    l4->addLayout(summaryRow);
    auto *group = new QGroupBox(QStringLiteral("说明"), page4);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *gl = new QVBoxLayout(group);
    for (const char *text :
         {"以上表格数据处于预览状态，未正式导入数据库.",
          "您可以在该表格中将各项内容补充完整再导入.",
          "要批量修改时，请先把鼠标移到表格的最左列(硬列),"
          "当鼠标变成箭头时再上下拖拉或配合Ctrl及Shift键来选择要修改的行，然后右键单击要修改的某列"
          "，输入要修改的值即可.",
          "系统是不允许导入空行的,如果有空行可先将其选中再在表格上按右键菜单将其删除."})
        gl->addWidget(makeLabel(group, QString::fromUtf8(text)));
    l4->addWidget(group);
    PageControl1->addTab(page4, QStringLiteral("结果预览"));

    // The buttons below the pages.
    auto *buttons = new QHBoxLayout;
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch(0);
    PriBtn1 = makeButton(this, QStringLiteral("上一步(&P)"), "PriBtn1");
    NxtBtn1 = makeButton(this, QStringLiteral("下一步(&N)"), "NxtBtn1");
    Button5 = makeButton(this, QStringLiteral("取消"), "Button5");
    Button6 = makeButton(this, QStringLiteral("帮助"), "Button6");
    for (QPushButton *b : {PriBtn1, NxtBtn1, Button5, Button6})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    // Builds a slot per handler that calls it through Guarded(this, …). Cancel (Button5) alone
    // goes straight to reject.
    auto guarded = [this](void (TDataImporterFrm::*handler)()) {
        return [this, handler] { Guarded(this, [&] { (this->*handler)(); }); };
    };
    connect(NxtBtn1, &QPushButton::clicked, this, guarded(&TDataImporterFrm::NxtBtn1Click));
    connect(PriBtn1, &QPushButton::clicked, this, guarded(&TDataImporterFrm::PriBtn1Click));
    connect(Button5, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button6, &QPushButton::clicked, this, guarded(&TDataImporterFrm::Button6Click));
    connect(Button1, &QPushButton::clicked, this, guarded(&TDataImporterFrm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(&TDataImporterFrm::Button2Click));
    connect(btnSaveErrors1, &QPushButton::clicked, this,
            guarded(&TDataImporterFrm::SaveErrorsClick));
    // activated fires only on the user's choice, not on setCurrentIndex, which is why openWorkbook
    // calls cmbTables1Select itself.
    connect(cmbTables1, &QComboBox::activated, this, guarded(&TDataImporterFrm::cmbTables1Select));
}

// The dataset must have an Id field: FieldByName's result is used at once. `required` and `unique`
// are expected to be fields of this same dataset, because checkRows reads them on its current row.
void TDataImporterFrm::setTarget(TTableSet *set, const QString &exampleName,
                                 const QList<TField *> &required, TField *unique)
{
    m_set = set;
    m_required = required;
    m_unique = unique;
    m_exampleName = exampleName;
    TDataSet *ds = set->DataSet();
    m_idField = ds->FieldByName(QStringLiteral("Id"));
    // The Id is given on save; until then it is the row's own tag, nothing to show.
    m_idField->setVisible(false);
    // A calculated field, so the reason is never stored and is recomputed from m_problems for each
    // row shown.
    m_errorField = new TWideStringField(ds, QStringLiteral("ImportError"), TFieldKind::Calculated);
    m_errorField->setDisplayLabel(QStringLiteral("错误原因"));
    m_errorField->setSize(250);
    m_errorField->setDisplayWidth(30);
    // checkRows returns at once while the dataset's version is unchanged, so calling it for every
    // calculated row costs one comparison after the first.
    ds->OnCalcFields = [this](TDataSet *) {
        checkRows();
        m_errorField->setAsString(m_problems.value(m_idField->AsInteger()));
    };
    // Every new row takes the next lower value of m_lastTag, and a tag is never reused, so no two
    // preview rows share one even after deletions.
    ds->OnNewRecord = [this](TDataSet *) { m_idField->setAsInteger(--m_lastTag); };
    // Edits typed into the grid lead to one deferred re-check rather than one per change.
    connect(ds, &TDataSet::contentChanged, this, [this] { scheduleCheck(); });
    DataSource1->setDataSet(ds);

    // The example beside the program; the .xlsx one when the .xls is missing.
    QString example = Paths::besideExe(exampleName + QStringLiteral(".xls"));
    const QString xlsx = Paths::besideExe(exampleName + QStringLiteral(".xlsx"));
    if (!QFileInfo::exists(example) && QFileInfo::exists(xlsx))
        example = xlsx;
    edtExample1->setText(QDir::toNativeSeparators(example));
}

int TDataImporterFrm::PageIndex() const
{
    return PageControl1->currentIndex();
}

// PriBtn1 is disabled on the first page. On the last page NxtBtn1 reads as "finish".
void TDataImporterFrm::showPage(int index)
{
    // Only the current page's tab shows: the steps are taken with the buttons.
    PageControl1->setCurrentIndex(index);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, i == index);
    PriBtn1->setEnabled(index > 0);
    NxtBtn1->setText(index == PageControl1->count() - 1 ? QStringLiteral("完成(&N)")
                                                        : QStringLiteral("下一步(&N)"));
}

// Each page does its work before the wizard moves on; a step that fails returns or throws, and the
// page stays. Errors other than ESheetError reach Guarded.
void TDataImporterFrm::NxtBtn1Click()
{
    const int page = PageIndex();
    switch (page) {
    case 0: {
        // Emptied before the file is checked, so a new file cannot keep pairings that name the old
        // file's columns.
        clearMapping();
        const QString name = edtExcelFile1->text().trimmed();
        if (name.isEmpty() || !QFileInfo(name).isFile()) {
            ShowInfo(QStringLiteral("源文件%1不存在,请检查.").arg(name));
            edtExcelFile1->setFocus();
            return;
        }
        try {
            openWorkbook();
        } catch (const ESheetError &e) {
            // A file that is no workbook, or a damaged one, is the user's to fix: say so,
            // without the offer of an error report.
            ShowInfo(e.message());
            edtExcelFile1->setFocus();
            return;
        }
        break;
    }
    case 1:
        // Emptied first, so going back to page 2 and forward again does not keep rows from the
        // earlier pass.
        clearMapping();
        BuildMapping();
        break;
    case 2:
        // FillPreview throws EAbort when the reading is cancelled, which skips the page change
        // below.
        FillPreview();
        checkRows();
        break;
    default:
        // On the last page the step is the save itself, and the page does not change.
        SaveImport();
        return;
    }
    showPage(page + 1);
}

void TDataImporterFrm::PriBtn1Click()
{
    if (PageIndex() > 0)
        showPage(PageIndex() - 1);
}

// The model is detached before m_sheet is reset, and the old workbook is released before the new
// one opens. If TWorkbook::open throws, the form is left with no workbook and an empty sheet list.
// A workbook without sheets raises ESheetError for the caller to show.
void TDataImporterFrm::openWorkbook()
{
    const QString name = edtExcelFile1->text().trimmed();
    m_sheetModel->setTable(nullptr);
    m_sheet = TSheetTable();
    m_workbook.reset();
    cmbTables1->clear();
    m_workbook = TWorkbook::open(name);
    const QStringList sheets = m_workbook->sheetNames();
    if (sheets.isEmpty())
        throw ESheetError(QStringLiteral("文件%1中没有可以导入的工作表.").arg(name));
    cmbTables1->addItems(sheets);
    cmbTables1->setCurrentIndex(0);
    // Called directly, since setCurrentIndex does not emit activated.
    cmbTables1Select();
}

// A sheet that fails to read still leaves its name in m_sheet with no rows or columns, so the grid
// shows an empty table and the failure comes up as a message.
void TDataImporterFrm::cmbTables1Select()
{
    m_sheetModel->setTable(nullptr);
    m_sheet = TSheetTable();
    if (!m_workbook || cmbTables1->currentIndex() < 0)
        return;
    m_sheet.name = cmbTables1->currentText();
    try {
        m_sheet = m_workbook->readSheet(cmbTables1->currentText());
    } catch (const ESheetError &e) {
        ShowInfo(e.message());
    }
    m_sheetModel->setTable(&m_sheet);
    for (int c = 0; c < m_sheetModel->columnCount(); ++c)
        SourceDBGrid1->setColumnWidth(c, kColumnWidth);
}

void TDataImporterFrm::clearMapping()
{
    m_mapping.clear();
    ValueListEditor1->setRowCount(0);
}

// The table row is always m_mapping's size, so table row i and m_mapping.at(i) always describe the
// same field, which MappedColumn relies on. The field pointer is also stored in the caption cell's
// UserRole.
void TDataImporterFrm::addMappingRow(const QString &key, TField *field, bool code)
{
    const int row = int(m_mapping.size());
    m_mapping.append({key, field, code});
    ValueListEditor1->insertRow(row);
    auto *item = new QTableWidgetItem(key);
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(quintptr(field)));
    ValueListEditor1->setItem(row, 0, item);
    auto *combo = new QComboBox(ValueListEditor1);
    combo->setObjectName(QStringLiteral("cmbSource%1").arg(row + 1));
    combo->addItem(QString());
    combo->addItems(m_sheet.columns);
    // A column titled like the field's caption is taken at once; letter case aside, so
    // "classid(id号)" finds the class code.
    for (int i = 0; i < m_sheet.columns.size(); ++i) {
        if (m_sheet.columns.at(i).compare(key, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i + 1);
            break;
        }
    }
    ValueListEditor1->setCellWidget(row, 1, combo);
}

// Empty both when the row has no combo and when its blank entry is chosen.
QString TDataImporterFrm::MappedColumn(int row) const
{
    auto *combo = qobject_cast<QComboBox *>(ValueListEditor1->cellWidget(row, 1));
    return combo ? combo->currentText() : QString();
}

// findText gives -1 for a name that is not in the list, and qMax turns that into the blank entry.
// For example, "Tel2" on a sheet without it selects blank.
void TDataImporterFrm::setMappedColumn(int row, const QString &column)
{
    if (auto *combo = qobject_cast<QComboBox *>(ValueListEditor1->cellWidget(row, 1)))
        combo->setCurrentIndex(qMax(0, combo->findText(column)));
}

// The first mapping row naming the field decides. A field outside the mapping counts as no code.
bool TDataImporterFrm::isCodeField(const TField *field) const
{
    for (const MappingRow &m : m_mapping)
        if (m.field == field)
            return m.code;
    return false;
}

// BuildColumns is called anew each time, so the column widths are set again afterwards. The
// reasons column then goes first, wider, read-only and in red.
void TDataImporterFrm::prepareGrid()
{
    DBGrid1->BuildColumns();
    for (TColumnEh *column : DBGrid1->Columns())
        column->setWidth(kColumnWidth);
    if (TColumnEh *reasons = DBGrid1->FindColumn(m_errorField)) {
        reasons->setIndex(0);
        reasons->setWidth(220);
        reasons->setReadOnly(true);
        reasons->setFontColor(QColor(Qt::red));
    }
}

// m_checkedVersion is set to 0 so that the next checkRows runs, unless the dataset's version is
// itself 0. The existing unique values are trimmed the way checkRows trims the rows' values, so
// the two compare equal.
void TDataImporterFrm::FillPreview()
{
    TDataSet *ds = m_set->DataSet();
    m_refusals.clear();
    m_problems.clear();
    m_checkedVersion = 0;
    m_existing.clear();
    for (const QString &value : existingUniqueValues())
        m_existing.insert(TrimBlanks(value));
    prepareGrid();

    // Each mapping row takes the sheet column of its chosen name; a row left empty (or
    // naming a column the sheet no longer has) leaves its field empty.
    QList<QPair<int, const MappingRow *>> sources;
    for (int i = 0; i < m_mapping.size(); ++i) {
        const QString name = MappedColumn(i);
        const int column = name.isEmpty() ? -1 : int(m_sheet.columns.indexOf(name));
        if (column >= 0)
            sources.append({column, &m_mapping.at(i)});
    }

    const int total = int(m_sheet.rows.size());
    ImportProgress progress(this, QStringLiteral("正在读取数据..."), total);
    // m_busy keeps the contentChanged signal from scheduling a check for every appended row. The
    // scope guard below lifts it and re-enables the controls on every exit, EAbort included.
    m_busy = true;
    ds->DisableControls();
    const auto done = qScopeGuard([this, ds] {
        m_busy = false;
        ds->EnableControls();
        if (ds->Active())
            ds->First();
    });
    for (int r = 0; r < total; ++r) {
        const QVariantList &cells = m_sheet.rows.at(r);
        ds->Append();
        // The tag is read after Append, since OnNewRecord writes it there.
        const int tag = m_idField->AsInteger();
        for (const auto &[column, mapping] : sources) {
            // A row shorter than the column gives a null cell, which is passed to the converter
            // like any other.
            const QVariant cell = column < cells.size() ? cells.at(column) : QVariant();
            const TImportValue value = ConvertImportValue(mapping->field, cell, mapping->code);
            if (value.ok)
                mapping->field->setAsVariant(value.value);
            else
                m_refusals[tag].append({mapping->field, ImportText(cell, false)});
        }
        ds->Post();
        if (!progress.step(r + 1)) {
            // A preview stopped half-way is no preview: back to an empty one.
            ds->EmptyDataSet();
            m_refusals.clear();
            throw EAbort();
        }
    }
}

// Coalesces any number of changes into one check, run once control returns to the event loop. It
// is skipped while m_busy is set, and the bulk operations check again afterwards. The timer uses
// this as its context, so a pending call is dropped if the form is destroyed.
void TDataImporterFrm::scheduleCheck()
{
    if (m_checkPending || m_busy)
        return;
    m_checkPending = true;
    QTimer::singleShot(0, this, [this] {
        m_checkPending = false;
        Guarded(this, [this] { checkRows(); });
    });
}

// Recomputes every row's problems only when the dataset's version has moved since the last pass.
// It walks the rows in view order, so a duplicate is always reported on the later row, naming the
// earlier row's 1-based position. For example, "A" at positions 0 and 3 marks the row at position
// 3 as a duplicate of row 1. Every row counts as either importable or skipped, so the two counts
// add up to the rows in view.
void TDataImporterFrm::checkRows()
{
    TDataSet *ds = m_set ? m_set->DataSet() : nullptr;
    if (m_busy || !ds || !ds->Active() || m_checkedVersion == ds->version())
        return;
    m_checkedVersion = ds->version();
    m_problems.clear();
    m_importable = m_skipped = 0;
    QHash<QString, int> seen; // unique value -> preview position of its first row
    const int n = ds->rowCountInView();
    for (int p = 0; p < n; ++p) {
        // The scope makes view row p current, so every field read below refers to it.
        TDataSet::ActiveRowScope scope(ds, ds->viewRow(p));
        const int tag = m_idField->AsInteger();
        QStringList problems;
        const QList<Refusal> refusals = m_refusals.value(tag);
        // A refusal counts only while the field is still null; once the user fills the field in,
        // the refusal's message goes away.
        auto refused = [&](const TField *f) {
            for (const Refusal &r : refusals)
                if (r.field == f && f->IsNull())
                    return true;
            return false;
        };
        // A required field whose cell was refused gets the conversion message below, not "cannot
        // be empty" as well.
        for (TField *f : std::as_const(m_required))
            if (TrimBlanks(f->AsString()).isEmpty() && !refused(f))
                problems << QStringLiteral("%1不能为空").arg(f->DisplayLabel());
        for (const Refusal &r : refusals)
            if (r.field->IsNull())
                problems << ConversionProblem(r.field, r.cellText);
        for (const MappingRow &m : std::as_const(m_mapping)) {
            const TField *f = m.field;
            const bool text = f->DataType() == TFieldType::WideString
                    || f->DataType() == TFieldType::String;
            // Only string fields with a positive size are measured, and only the mapped ones.
            if (text && f->Size() > 0 && f->AsString().size() > f->Size())
                problems << QStringLiteral("%1超过%2个字符").arg(f->DisplayLabel()).arg(f->Size());
        }
        if (m_unique) {
            const QString value = TrimBlanks(m_unique->AsString());
            if (!value.isEmpty()) {
                // The database's values are checked before the rows already seen, so a value found
                // in both is reported as existing.
                if (m_existing.contains(value))
                    problems << QStringLiteral("%1'%2'已存在").arg(m_unique->DisplayLabel(), value);
                else if (seen.contains(value))
                    problems << QStringLiteral("%1'%2'与第%3行重复")
                                        .arg(m_unique->DisplayLabel(), value)
                                        .arg(seen.value(value) + 1);
                else
                    seen.insert(value, p);
            }
        }
        rowProblems(problems);
        if (problems.isEmpty()) {
            ++m_importable;
        } else {
            ++m_skipped;
            m_problems.insert(tag, problems.join(QStringLiteral("; ")));
        }
    }
    updateSummary();
}

void TDataImporterFrm::updateSummary()
{
    lblSummary1->setText(QStringLiteral("将导入%1行,跳过%2行").arg(m_importable).arg(m_skipped));
    btnSaveErrors1->setEnabled(m_skipped > 0);
}

// position is a 0-based view position. The result is empty when the row has no problem.
QString TDataImporterFrm::RowProblem(int position)
{
    checkRows();
    TDataSet *ds = m_set->DataSet();
    TDataSet::ActiveRowScope scope(ds, ds->viewRow(position));
    return m_problems.value(m_idField->AsInteger());
}

int TDataImporterFrm::ImportableRows()
{
    checkRows();
    return m_importable;
}

int TDataImporterFrm::SkippedRows()
{
    checkRows();
    return m_skipped;
}

// Turns grid positions into dataset rows before anything is edited or deleted, since deleting
// shifts the positions of the rows after it. Positions outside the view are dropped.
QList<int> TDataImporterFrm::rowsAt(const QList<int> &positions) const
{
    TDataSet *ds = m_set->DataSet();
    QList<int> rows;
    for (int p : positions)
        if (p >= 0 && p < ds->rowCountInView())
            rows << ds->viewRow(p);
    return rows;
}

// The bookmark is built with the current generation, so gotoRow is meant for rows taken from the
// current view.
void TDataImporterFrm::gotoRow(int row)
{
    TDataSet *ds = m_set->DataSet();
    ds->GotoBookmark(TBookmark {row, ds->generation()});
}

// CheckBrowseMode posts any edit in progress first, so the checks see it. When every row has
// errors nothing is written; when some do, the user confirms before the rest go in. The rows are
// written one by one inside one transaction, and a cancel or a failure undoes all of them.
void TDataImporterFrm::SaveRows(TTableSet *set)
{
    TDataSet *ds = set->DataSet();
    if (!ds->Active())
        return;
    ds->CheckBrowseMode();
    checkRows();
    if (m_importable == 0 && m_skipped > 0) {
        ShowInfo(QStringLiteral(
                "所有的行都有错误,没有可以导入的数据.\r\n请改正错误原因中所列的问题后再导入."));
        return;
    }
    if (m_skipped > 0
        && !AskOkCancel(
                QStringLiteral("有%1行数据有错误,这些行将不导入.\r\n确定要导入其余的%2行吗?")
                        .arg(m_skipped)
                        .arg(m_importable)))
        return;

    // The rows to write, in the grid's order, with their tags.
    struct Pending
    {
        // Dataset row number, used for gotoRow.
        int row;
        // The tag to put back if the save is undone.
        int tag;
        // 0-based preview position, used in the failure message.
        int position;
    };
    QList<Pending> pending;
    // The pending rows are collected before any write, because writing replaces each row's tag
    // with a real Id.
    for (int p = 0; p < ds->rowCountInView(); ++p) {
        TDataSet::ActiveRowScope scope(ds, ds->viewRow(p));
        const int tag = m_idField->AsInteger();
        if (!m_problems.contains(tag))
            pending.append({ds->viewRow(p), tag, p});
    }

    ImportProgress progress(this, QStringLiteral("正在导入数据..."), int(pending.size()));
    QList<Pending> saved;
    m_busy = true;
    ds->DisableControls();
    // The check is rescheduled, not run here, so it sees the dataset once the loop below has
    // finished.
    const auto done = qScopeGuard([this, ds] {
        m_busy = false;
        ds->EnableControls();
        scheduleCheck();
    });
    // What a rolled-back save leaves: the rows written so far carry Ids the database no
    // longer has; they get their tags back, so that the next finish inserts them again.
    auto rollBackRows = [&] {
        // A pending edit or insert is cancelled first, because moving to another row would
        // otherwise carry it along.
        if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert)
            ds->Cancel();
        for (const Pending &p : std::as_const(saved)) {
            gotoRow(p.row);
            ds->Edit();
            m_idField->setAsInteger(p.tag);
            ds->Post();
        }
    };

    int failedAt = -1;
    try {
        TTransaction transaction;
        for (int i = 0; i < pending.size(); ++i) {
            // The position is recorded before the row is touched, so a failure in Edit or Save
            // names this row.
            failedAt = pending.at(i).position;
            gotoRow(pending.at(i).row);
            ds->Edit();
            // The tag is cleared so the row goes to the save without its temporary tag.
            m_idField->Clear();
            set->Save();
            saved.append(pending.at(i));
            if (!progress.step(i + 1)) {
                // The save is undone before the return, which leaves the transaction uncommitted.
                rollBackRows();
                // finish comes before the message box, for the reason given at finish.
                progress.finish();
                ShowInfo(QStringLiteral("导入已取消,没有导入任何数据."));
                return;
            }
        }
        // Reset before Commit, so a failure in the commit itself gives the message without a row
        // number.
        failedAt = -1;
        transaction.Commit();
    } catch (const EDatabaseError &e) {
        rollBackRows();
        progress.finish();
        // For example, a failure at position 5 reports row 6.
        const QString where = failedAt >= 0 ? QStringLiteral("第%1行导入失败,").arg(failedAt + 1)
                                            : QStringLiteral("导入失败,");
        ShowInfo(where + QStringLiteral("全部导入已撤消,没有导入任何数据.\r\n") + e.message());
        return;
    } catch (...) {
        // Any other exception still restores the tags before it goes on to the caller.
        rollBackRows();
        throw;
    }
    progress.finish();
    ShowMessage(QStringLiteral("导入非常成功,建议打开该资料表查证一下!\t\t"));
    // Success closes the wizard.
    accept();
}

// Sets the grid's selected column to one typed value on every selected row, or on the current row
// when none is selected. Only data fields that are not read-only may be changed. The text goes
// through the same conversion as the import, code flag included, and a refused value changes
// nothing.
void TDataImporterFrm::N1Click()
{
    TDataSet *ds = m_set ? m_set->DataSet() : nullptr;
    TColumnEh *column = DBGrid1->SelectedColumn();
    TField *field = column ? column->Field() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty() || !field)
        return;
    if (field->FieldKind() != TFieldKind::Data || field->ReadOnly()) {
        ShowInfo(QStringLiteral("%1不能修改.").arg(field->DisplayLabel()));
        return;
    }
    const std::optional<QString> text
            = askText(this, QStringLiteral("批量修改"), field->DisplayLabel());
    if (!text)
        return;
    const TImportValue value = ConvertImportValue(field, *text, isCodeField(field));
    if (!value.ok) {
        ShowInfo(ConversionProblem(field, *text));
        return;
    }
    ds->CheckBrowseMode();
    QList<int> positions = DBGrid1->SelectedRows();
    if (positions.isEmpty())
        positions << ds->RecNo() - 1;
    const QList<int> rows = rowsAt(positions);
    const TBookmark current = ds->GetBookmark();
    ds->DisableControls();
    // Puts the user back on the row they were on, if it still exists, once every edit is posted.
    const auto done = qScopeGuard([ds, current] {
        if (ds->BookmarkValid(current))
            ds->GotoBookmark(current);
        ds->EnableControls();
    });
    for (int row : rows) {
        gotoRow(row);
        ds->Edit();
        field->setAsVariant(value.value);
        ds->Post();
    }
}

// Deletes the selected rows, or the current one when none is selected, after the user confirms.
// They are removed from the preview dataset only.
void TDataImporterFrm::N2Click()
{
    TDataSet *ds = m_set ? m_set->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    if (!AskOkCancel(QStringLiteral("确定要删除所选中的行吗?")))
        return;
    ds->CheckBrowseMode();
    QList<int> positions = DBGrid1->SelectedRows();
    if (positions.isEmpty())
        positions << ds->RecNo() - 1;
    const QList<int> rows = rowsAt(positions);
    ds->DisableControls();
    const auto done = qScopeGuard([ds] { ds->EnableControls(); });
    // Only the preview's rows: the table is not touched.
    for (int row : rows) {
        gotoRow(row);
        ds->Delete();
    }
}

// Stores the chosen path in native form; cancelling leaves the edit untouched.
void TDataImporterFrm::Button1Click()
{
    const QString name = askFile(this, false, QStringLiteral("Excel文件(*.xls *.xlsx)"));
    if (!name.isEmpty())
        edtExcelFile1->setText(QDir::toNativeSeparators(name));
}

void TDataImporterFrm::Button2Click()
{
    // The workbook being imported is let go, so that the spreadsheet program may open it.
    m_workbook.reset();
    const QString name = QDir::fromNativeSeparators(edtExample1->text());
    if (!QFileInfo::exists(name)) {
        ShowInfo(QStringLiteral("示例文件%1不存在.").arg(edtExample1->text()));
        return;
    }
    // When the hook is set it decides the outcome; otherwise the system opens the file with its
    // default application. False in either case brings up the message.
    const bool opened = fileOpener() ? fileOpener()(name)
                                     : QDesktopServices::openUrl(QUrl::fromLocalFile(name));
    if (!opened)
        ShowInfo(QStringLiteral("Excel 没有正确安装!"));
}

void TDataImporterFrm::Button6Click()
{
    // Opens the help with an empty topic.
    ShowHelp(QString());
}

void TDataImporterFrm::SaveErrorsClick()
{
    // SkippedRows runs checkRows first, so the count reflects the latest edits.
    if (SkippedRows() == 0) {
        ShowInfo(QStringLiteral("没有有错误的行."));
        return;
    }
    QString name = askFile(this, true, QStringLiteral("Excel文件(*.xlsx)"));
    if (name.isEmpty())
        return;
    // A suffix is added only when there is none: "errors" becomes "errors.xlsx", while
    // "errors.txt" stays as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".xlsx");
    WriteErrorWorkbook(name);
    ShowInfo(QStringLiteral("已将%1行有错误的数据保存到%2,改正后可以再导入.")
                     .arg(m_skipped)
                     .arg(QDir::toNativeSeparators(name)));
}

// Writes the rows that have problems to a new workbook, one column per mapping row plus a reasons
// column. libxlsxwriter writes the file when workbook_close runs, so a failure to write shows up
// there, and workbook_new gives null when the file cannot be created.
void TDataImporterFrm::WriteErrorWorkbook(const QString &fileName)
{
    checkRows();
    TDataSet *ds = m_set->DataSet();
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(path.constData());
    if (!book)
        throw Exception(QStringLiteral("无法写入文件%1.").arg(QDir::toNativeSeparators(fileName)));
    lxw_worksheet *sheet
            = workbook_add_worksheet(book, QStringLiteral("错误行").toUtf8().constData());
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    auto text = [&](int r, int c, const QString &value, lxw_format *format = nullptr) {
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), value.toUtf8().constData(),
                               format);
    };
    // The columns are titled with the fields' captions, so that the corrected file maps
    // itself when it is imported again.
    const int reasonColumn = int(m_mapping.size());
    for (int c = 0; c < m_mapping.size(); ++c)
        text(0, c, m_mapping.at(c).key, bold);
    text(0, reasonColumn, QStringLiteral("错误原因"), bold);
    // The mapped columns get width 12 and the reasons column 40.
    worksheet_set_column(sheet, 0, lxw_col_t(reasonColumn - 1), 12, nullptr);
    worksheet_set_column(sheet, lxw_col_t(reasonColumn), lxw_col_t(reasonColumn), 40, nullptr);
    // Output rows start at 1, below the header row.
    int out = 1;
    for (int p = 0; p < ds->rowCountInView(); ++p) {
        TDataSet::ActiveRowScope scope(ds, ds->viewRow(p));
        const int tag = m_idField->AsInteger();
        const QString problem = m_problems.value(tag);
        if (problem.isEmpty())
            continue;
        const QList<Refusal> refusals = m_refusals.value(tag);
        for (int c = 0; c < m_mapping.size(); ++c) {
            const TField *f = m_mapping.at(c).field;
            if (f->IsNull()) {
                // A cell the field refused goes back as it was typed, to be corrected.
                for (const Refusal &r : refusals)
                    if (r.field == f)
                        text(out, c, r.cellText);
            } else if (f->isNumeric()) {
                // Numeric fields are written as numbers rather than text, so the corrected sheet
                // converts back the same way.
                worksheet_write_number(sheet, lxw_row_t(out), lxw_col_t(c), f->AsFloat(), nullptr);
            } else {
                text(out, c, f->AsString());
            }
        }
        text(out, reasonColumn, problem);
        ++out;
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw Exception(QStringLiteral("无法写入文件%1.").arg(QDir::toNativeSeparators(fileName)));
}
