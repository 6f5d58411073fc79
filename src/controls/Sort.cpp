/*
 * Runs the grid's sort dialog. Init fills a two-column table (field caption, direction word) and
 * two parallel lists, m_names and m_directions, with one entry per listed field. setSortString
 * parses a sort text with SplitCommaText and moves the named fields to the top rows. SortString
 * and SortLabels read back, in row order, the rows that have a direction. Every change to a row
 * goes through moveRow or setDirection, which keep the table texts and both lists in step. A drag
 * on a row header is put back and replayed as moveRow.
 */
#include "controls/Sort.h"

#include "platform/dataset/DataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Walks the text once with one index. A quoted item runs to its closing quote, and a doubled quote
// gives one quote; an unclosed quote takes the rest of the text. An unquoted item ends at a blank
// or a comma. Example: a, "b ""c"" d" ,e gives a, b "c" d and e. Two commas in a row give an empty
// item ("a,,b" gives a, empty, b), and an empty text gives an empty list.
QStringList SplitCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Blank means any character up to U+0020, control characters included; the bound keeps it from
    // reading past the end.
    auto blank = [&](qsizetype at) { return at < n && text[at] <= u' '; };
    while (blank(i))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] > u' ' && text[i] != u',')
                ++i;
            item = text.mid(start, i - start);
        }
        items.append(item);
        while (blank(i))
            ++i;
        if (i < n && text[i] == u',') {
            // Only a comma that is the very last character adds the empty item; "a, " with a blank
            // after the comma gives just a.
            if (i + 1 == n)
                items.append(QString()); // a trailing comma stands for one more, empty item
            do
                ++i;
            while (blank(i));
        }
    }
    return items;
}

namespace {

// Matches only the upper-case words, so setSortString upper-cases a direction before storing it;
// any other value shows an empty cell.
QString directionWord(const QString &direction)
{
    if (direction == u"ASC")
        return QStringLiteral("升序");
    if (direction == u"DESC")
        return QStringLiteral("降序");
    return {};
}

bool isDirection(const QString &item)
{
    return item.compare(u"ASC", Qt::CaseInsensitive) == 0
            || item.compare(u"DESC", Qt::CaseInsensitive) == 0;
}

} // namespace

// Editing is switched off, so a double click only cycles the direction. Each row gets both cell
// items in Init, which setDirection and moveRow rely on.
TSortFrm::TSortFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SortFrm"));
    setWindowTitle(QStringLiteral("排序"));

    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setToolTip(QStringLiteral("双击可改变当前值"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    StringGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    StringGrid1->setColumnWidth(1, 64);
    // The row header is the handle for dragging a row to another place.
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    StringGrid1->verticalHeader()->setDefaultSectionSize(22);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    upBtn1 = new QPushButton(QStringLiteral("上移(&U)"), this);
    upBtn1->setObjectName(QStringLiteral("upBtn1"));
    upBtn1->setEnabled(false);
    downBtn1 = new QPushButton(QStringLiteral("下移(&D)"), this);
    downBtn1->setObjectName(QStringLiteral("downBtn1"));
    Button3 = new QPushButton(QStringLiteral("确定(&Y)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setDefault(true);
    Button4 = new QPushButton(QStringLiteral("取消(&Q)"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Label1 = new QLabel(
            QStringLiteral("提示:双击空白处切换排序方式(升/降/无),单击上下移动键调整优先顺序"),
            this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(upBtn1);
    buttons->addWidget(downBtn1);
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto *top = new QHBoxLayout;
    top->addWidget(StringGrid1, 1);
    top->addLayout(buttons);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addWidget(Label1);
    resize(380, 320);

    connect(upBtn1, &QPushButton::clicked, this, &TSortFrm::upBtn1Click);
    connect(downBtn1, &QPushButton::clicked, this, &TSortFrm::downBtn1Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { cycleDirection(row); });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int oldVisual, int newVisual) {
                // moveSection below emits sectionMoved again. The flag makes that nested call
                // return; without it the header would be moved back and forth without end.
                if (m_syncingHeader)
                    return;
                // Put the header back and move the row itself, so that row numbers and
                // the name and direction lists stay in step.
                m_syncingHeader = true;
                StringGrid1->verticalHeader()->moveSection(newVisual, oldVisual);
                m_syncingHeader = false;
                moveRow(oldVisual, newVisual);
            });
}

// Each call starts from an empty table and empty lists. With no data set there are no rows and no
// current row.
void TSortFrm::Init(TDataSet *dataSet, bool allFields)
{
    m_names.clear();
    m_directions.clear();
    StringGrid1->setRowCount(0);
    if (dataSet) {
        for (TField *f : dataSet->Fields()) {
            if (f->FieldKind() != TFieldKind::Data || f->DataType() == TFieldType::Blob
                || f->DataType() == TFieldType::Memo)
                continue;
            if (!f->Visible() && !allFields)
                continue;
            const int row = StringGrid1->rowCount();
            StringGrid1->insertRow(row);
            StringGrid1->setItem(row, 0, new QTableWidgetItem(f->DisplayLabel()));
            StringGrid1->setItem(row, 1, new QTableWidgetItem(QString()));
            m_names.append(f->FieldName());
            m_directions.append(QString());
        }
    }
    setCurrentRow(m_names.isEmpty() ? -1 : 0);
    updateButtons();
}

void TSortFrm::setSortString(const QString &sort)
{
    // k counts the rows already placed at the top. Each name is searched only from k onward, so a
    // field named a second time is not found again. Example: with rows Code, Name, Price, the text
    // "Name DESC,Code" moves Name to row 0 as DESC and then Code to row 1 as ASC. Rows not named
    // keep the direction they had.
    const QStringList items = SplitCommaText(sort);
    int k = 0;
    for (int i = 0; i < items.size(); ++i) {
        const QString name = items[i];
        QString direction = QStringLiteral("ASC");
        if (i + 1 < items.size() && isDirection(items[i + 1]))
            direction = items[++i].toUpper();
        else if (isDirection(name) || name.isEmpty())
            continue;
        int row = -1;
        for (int r = k; r < m_names.size(); ++r)
            if (m_names[r].compare(name, Qt::CaseInsensitive) == 0) {
                row = r;
                break;
            }
        if (row < 0)
            continue; // not listed here, or named twice
        setDirection(row, direction);
        moveRow(row, k);
        ++k;
    }
    setCurrentRow(m_names.isEmpty() ? -1 : 0);
}

QString TSortFrm::SortString() const
{
    QString s;
    for (int i = 0; i < m_names.size(); ++i)
        if (!m_directions[i].isEmpty())
            s += u',' + m_names[i] + u' ' + m_directions[i];
    // Every part starts with a comma, and mid(1) drops the first one. With no direction chosen the
    // result is empty.
    return s.mid(1);
}

QString TSortFrm::SortLabels() const
{
    QString s;
    for (int i = 0; i < m_names.size(); ++i)
        if (!m_directions[i].isEmpty())
            s += u',' + StringGrid1->item(i, 0)->text() + u' ' + StringGrid1->item(i, 1)->text();
    return s.mid(1);
}

int TSortFrm::rowCount() const
{
    return StringGrid1->rowCount();
}

int TSortFrm::currentRow() const
{
    return StringGrid1->currentRow();
}

void TSortFrm::setCurrentRow(int row)
{
    // A negative row clears the current cell, which leaves both move buttons disabled.
    if (row < 0)
        StringGrid1->setCurrentItem(nullptr);
    else
        StringGrid1->setCurrentCell(row, 0);
    updateButtons();
}

void TSortFrm::cycleDirection(int row)
{
    // Rows outside the list are ignored.
    if (row < 0 || row >= m_directions.size())
        return;
    const QString d = m_directions[row];
    setDirection(row,
                 d.isEmpty()           ? QStringLiteral("ASC")
                         : d == u"ASC" ? QStringLiteral("DESC")
                                       : QString());
}

void TSortFrm::setDirection(int row, const QString &direction)
{
    // No bounds check; callers pass rows that exist.
    m_directions[row] = direction;
    StringGrid1->item(row, 1)->setText(directionWord(direction));
}

void TSortFrm::moveRow(int from, int to)
{
    // Out-of-range rows are ignored, and the current row is left as it was.
    const int n = int(m_names.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        return;
    // Table rows are not moved. QStringList::move shifts the entries in between, and the captions
    // are copied one step along to match. The direction cells of the whole span are then rewritten
    // from m_directions. Example: from 0 to 2 turns A, B, C into B, C, A.
    if (from != to) {
        m_names.move(from, to);
        m_directions.move(from, to);
        const QString caption = StringGrid1->item(from, 0)->text();
        const int step = to > from ? 1 : -1;
        for (int r = from; r != to; r += step)
            StringGrid1->item(r, 0)->setText(StringGrid1->item(r + step, 0)->text());
        StringGrid1->item(to, 0)->setText(caption);
        for (int r = qMin(from, to); r <= qMax(from, to); ++r)
            StringGrid1->item(r, 1)->setText(directionWord(m_directions[r]));
    }
    setCurrentRow(to);
}

void TSortFrm::upBtn1Click()
{
    const int row = currentRow();
    if (row > 0)
        moveRow(row, row - 1);
}

void TSortFrm::downBtn1Click()
{
    const int row = currentRow();
    if (row >= 0 && row + 1 < rowCount())
        moveRow(row, row + 1);
}

void TSortFrm::updateButtons()
{
    // Runs after every change of current row, so up is enabled only below the first row and down
    // only above the last.
    const int row = currentRow();
    upBtn1->setEnabled(row > 0);
    downBtn1->setEnabled(row >= 0 && row + 1 < rowCount());
}
