// The data grid: columns from the data set, the layout store (shared by workstations),
// title-click sorting, keys, footer sums, the standard menu and its rights, batch update,
// cell values and moves the data set refuses, and the line grid's editing, colours and
// range selection.

#include "TestSupport.h"
#include "controls/BatchUpdate.h"
#include "controls/Sort.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "data/RecordSet.h"
#include "platform/core/Guard.h"
#include "shell/Tbl.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTest>
#include <memory>

namespace {

// Goods lines: four visible data fields, a lookup of the customer's name, a calculated
// field, and a hidden key.
struct Lines
{
    // A lookup table of three clients, Id 1 to 3. Its names are not in pinyin order, so sorting by
    // the lookup shows the key is what gets sorted.
    TDataSet clients;
    TDataSet ds;
    TField *id, *code, *name, *qty, *amount, *clientId, *clientName, *calc;

    Lines()
    {
        new TIntegerField(&clients, QStringLiteral("Id"));
        new TWideStringField(&clients, QStringLiteral("Name"));
        clients.CreateDataSet();
        const QStringList names
                = {QStringLiteral("乙公司"), QStringLiteral("甲公司"), QStringLiteral("丙公司")};
        for (int i = 0; i < names.size(); ++i) {
            clients.Append();
            clients.FieldByName(QStringLiteral("Id"))->setAsInteger(i + 1);
            clients.FieldByName(QStringLiteral("Name"))->setAsString(names[i]);
            clients.Post();
        }

        // Id and ClientId are hidden fields and get no grid columns.
        id = new TIntegerField(&ds, QStringLiteral("Id"));
        id->setVisible(false);
        code = new TStringField(&ds, QStringLiteral("Code"));
        code->setDisplayLabel(QStringLiteral("编号"));
        code->setDisplayWidth(10);
        name = new TWideStringField(&ds, QStringLiteral("Name"));
        name->setDisplayLabel(QStringLiteral("名称"));
        name->setDisplayWidth(15);
        qty = new TFloatField(&ds, QStringLiteral("Qty"));
        qty->setDisplayLabel(QStringLiteral("数量"));
        qty->setDisplayWidth(8);
        amount = new TCurrencyFieldBase(&ds, QStringLiteral("Amount"));
        amount->setDisplayLabel(QStringLiteral("金额"));
        amount->setDisplayFormat(QStringLiteral(",0.00"));
        amount->setDisplayWidth(9);
        clientId = new TIntegerField(&ds, QStringLiteral("ClientId"));
        clientId->setVisible(false);
        // Shows the client's name by matching ClientId against clients.Id.
        clientName = new TWideStringField(&ds, QStringLiteral("ClientName"), TFieldKind::Lookup);
        clientName->setDisplayLabel(QStringLiteral("客户"));
        clientName->setKeyFields(QStringLiteral("ClientId"));
        clientName->setLookupDataSet(&clients);
        clientName->setLookupKeyFields(QStringLiteral("Id"));
        clientName->setLookupResultField(QStringLiteral("Name"));
        calc = new TFloatField(&ds, QStringLiteral("Price"), TFieldKind::Calculated);
        calc->setDisplayLabel(QStringLiteral("单价"));
        // Price is amount divided by quantity and is left unset when the quantity is zero.
        ds.OnCalcFields = [this](TDataSet *) {
            if (qty->AsFloat() != 0)
                calc->setAsFloat(amount->AsFloat() / qty->AsFloat());
        };
        ds.CreateDataSet();
        // Amounts 10.5, 4, 2.5 and 7 add up to 24, which the footer test starts from. Clients 2,
        // 1, 3 and 2 give A01 and C04 the same client.
        add(1, "A01", QStringLiteral("螺丝"), 5, 10.5, 2);
        add(2, "B02", QStringLiteral("螺母"), 2, 4, 1);
        add(3, "A03", QStringLiteral("垫圈"), 10, 2.5, 3);
        add(4, "C04", QStringLiteral("螺栓"), 1, 7, 2);
        ds.First();
    }

    void add(int i, const char *c, const QString &n, double q, double a, int client)
    {
        ds.Append();
        id->setAsInteger(i);
        code->setAsString(QString::fromLatin1(c));
        name->setAsString(n);
        qty->setAsFloat(q);
        amount->setAsFloat(a);
        clientId->setAsInteger(client);
        ds.Post();
    }

    // Walks the records in the data set's current sort and filter, then returns to the bookmark so
    // the current record is unchanged.
    QStringList codes()
    {
        QStringList out;
        const TBookmark mark = ds.GetBookmark();
        for (ds.First(); !ds.Eof(); ds.Next())
            out << code->AsString();
        ds.GotoBookmark(mark);
        return out;
    }
};

// Field names in the grid's column order.
QStringList columnNames(const TqxDBGrid &grid)
{
    QStringList names;
    for (const TColumnEh *c : grid.Columns())
        names << c->FieldName();
    return names;
}

// The text the information box shows for a message.
QString info(const QString &message)
{
    // The information box puts a CRLF before the message and a tab after it.
    return QStringLiteral("\r\n") + message + u'\t';
}

// Lines joined and ended with CRLF, the form in which layouts are stored.
QString layoutText(const QStringList &lines)
{
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// A fixed size keeps every test row on screen. Building the columns right away gives each test the
// default layout.
template<class Grid = TqxDBGrid>
std::unique_ptr<Grid> makeGrid(TDataSet *ds)
{
    auto grid = std::make_unique<Grid>();
    grid->resize(640, 300);
    grid->DataSource()->setDataSet(ds);
    grid->BuildColumns();
    return grid;
}

// Counts the stored layout rows for a key. text receives the F06 column of the last row read.
int syscolsRows(int key, QString *text = nullptr)
{
    QSqlQuery q = gDatabase->OpenQuery(QStringLiteral("select F06 from syscols where F02=:K"),
                                       {{QStringLiteral("K"), key}});
    int n = 0;
    while (q.next()) {
        ++n;
        if (text)
            *text = q.value(0).toString();
    }
    return n;
}

} // namespace

class TestGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stores the previous reporter so cleanup can put it back.
    void init()
    {
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
        // Errors caught where Qt called the grid reach the user as the application shows
        // them: one message box each.
        m_reporter = SetErrorReporter([](QObject *, const std::exception &e) {
            const auto *own = dynamic_cast<const Exception *>(&e);
            ShowInfo(own ? own->message() : QString::fromUtf8(e.what()));
        });
    }
    void cleanup()
    {
        // An empty runner restores the real dialogs after tests that replaced them.
        TqxDBGrid::SetDialogRunner({});
        SetErrorReporter(m_reporter);
    }

    void buildColumnsFromFields();
    void yesNoColumns();
    void layoutWithoutStoredRow();
    void layoutSaveInsertsThenUpdates();
    void layoutSavedByTwoWorkstations();
    void applyLayout_data();
    void applyLayout();
    void titleClicks_data();
    void titleClicks();
    void titleClickOnClosedDataSet();
    void twoLevelTitles();
    void checkDataSet_data();
    void checkDataSet();
    void arrowKeys();
    void keysReachWindow();
    void footerSumFollowsFilterAndEdits();
    void standardMenu();
    void menuNeedsRights_data();
    void menuNeedsRights();
    void sortAndFilterCommands();
    void pickColumns();
    void batchUpdateRefused_data();
    void batchUpdateRefused();
    void batchUpdateSelectedRows();
    void nextEditableColumn();
    void refusedCellValue_data();
    void refusedCellValue();
    void refusedMove_data();
    void refusedMove();
    void billGridEditing();
    void billGridInsertNotPosted();
    void billGridColours();
    void shiftClickSelectsRange_data();
    void shiftClickSelectsRange();
    void modelTester();
    void reportTableWindow();

private:
    ErrorReporter m_reporter;
};

// The two hidden fields get no columns, so the six columns are the visible fields in field order.
void TestGrid::buildColumnsFromFields()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    QCOMPARE(columnNames(*grid),
             QStringList({"Code", "Name", "Qty", "Amount", "ClientName", "Price"}));
    QCOMPARE(grid->Column(0)->TitleCaption(), QStringLiteral("编号"));
    // Widths come from each field's display width in characters, converted by CharsToPixels.
    QCOMPARE(grid->Column(1)->Width(), grid->CharsToPixels(15));
    QCOMPARE(grid->Column(3)->Width(), grid->CharsToPixels(l.amount->DisplayWidth()));
    QVERIFY(grid->CharsToPixels(20) > 20 * 5); // characters, not pixels
    // The lookup column can be clicked to sort; the calculated column cannot.
    QVERIFY(grid->Column(4)->TitleButton());
    QVERIFY(!grid->Column(5)->TitleButton()); // calculated
    QCOMPARE(grid->horizontalHeader()->sectionSize(0), grid->CharsToPixels(10));
    // The model shows the display texts of the data set's current order.
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("10.50"));
    // Row 1 is B02, whose client 1 is 乙公司.
    QCOMPARE(grid->model()->index(1, 4).data().toString(), QStringLiteral("乙公司"));
    QCOMPARE(grid->FindColumn(l.qty), grid->Column(2));
    // A field with no column gives nullptr.
    QCOMPARE(grid->FindColumn(l.id), nullptr);
}

void TestGrid::yesNoColumns()
{
    TDataSet ds;
    auto *stopped = new TBooleanField(&ds, QStringLiteral("Stopped"));
    ds.CreateDataSet();
    ds.Append();
    stopped->setAsBoolean(false);
    ds.Post();
    auto grid = makeGrid(&ds);
    const QModelIndex cell = grid->model()->index(0, 0);
    // A boolean cell reports its value through the check-state role.
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // A list's tick is not a switch: only a column made for it changes the value.
    QVERIFY(!(grid->model()->flags(cell) & Qt::ItemIsUserCheckable));
    QVERIFY(!grid->model()->setData(cell, Qt::Checked, Qt::CheckStateRole));
    grid->Column(0)->setCheckboxes(true);
    QVERIFY(grid->model()->setData(cell, Qt::Checked, Qt::CheckStateRole));
    QVERIFY(stopped->AsBoolean());
    // Making the grid read-only removes the checkbox's editability again.
    grid->setReadOnly(true);
    QVERIFY(!(grid->model()->flags(cell) & Qt::ItemIsUserCheckable));
}

// Key 4711 has no stored layout, so loading it must leave the default columns: all visible, field
// widths and field labels.
void TestGrid::layoutWithoutStoredRow()
{
    TestDatabase db;
    PELMAR_REQUIRE_DB(db);
    Lines l;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&l.ds);
    grid.setTag(4711);
    // LoadLayout is called without BuildColumns and still yields the six columns.
    grid.LoadLayout(grid.Tag());
    QCOMPARE(columnNames(grid),
             QStringList({"Code", "Name", "Qty", "Amount", "ClientName", "Price"}));
    for (const TColumnEh *c : grid.Columns()) {
        QVERIFY(c->Visible());
        QCOMPARE(c->Width(), grid.CharsToPixels(c->Field()->DisplayWidth()));
        QCOMPARE(c->TitleCaption(), c->Field()->DisplayLabel());
    }
}

// Saves a changed layout twice under key 114 and checks that the second save updates the row
// instead of adding one.
void TestGrid::layoutSaveInsertsThenUpdates()
{
    TestDatabase db;
    PELMAR_REQUIRE_DB(db);
    Lines l;
    auto grid = makeGrid(&l.ds);
    grid->setTag(114);
    grid->Column(1)->setWidth(200); // Name
    grid->Column(2)->setVisible(false); // Qty
    grid->Column(3)->setIndex(0); // Amount first
    QVERIFY(grid->SaveLayout(grid->Tag()));
    QString stored;
    QCOMPARE(syscolsRows(114, &stored), 1);
    auto px = [&](int chars) { return QString::number(grid->CharsToPixels(chars)); };
    // One line per column in column order: field name, True or False for visibility, then the
    // width in pixels. ClientName and Price, which set no display width, are stored at 20 and 10
    // characters.
    QCOMPARE(stored,
             layoutText({"Amount=True" + px(9), "Code=True" + px(10), "Name=True200",
                         "Qty=False" + px(8), "ClientName=True" + px(20), "Price=True" + px(10)}));

    // Column 0 is now Amount.
    grid->Column(0)->setWidth(99);
    QVERIFY(grid->SaveLayout(grid->Tag()));
    QCOMPARE(syscolsRows(114, &stored), 1);
    QVERIFY(stored.startsWith(QStringLiteral("Amount=True99\r\n")));

    // The shared scratch set belongs to whoever opened it last: loading a layout leaves it.
    gQuerySet->OpenSql(QStringLiteral("select 42 as Answer"));
    TqxDBGrid other;
    other.DataSource()->setDataSet(&l.ds);
    other.LoadLayout(114);
    QCOMPARE(gQuerySet->DataSet()->FieldByName(QStringLiteral("Answer"))->AsInteger(), 42);
    QCOMPARE(columnNames(other),
             QStringList({"Amount", "Code", "Name", "Qty", "ClientName", "Price"}));
    // The layout restores the order, Name's width of 200 and Qty's hidden state, on both the
    // column and the header section.
    QCOMPARE(other.Column(0)->Width(), 99);
    QCOMPARE(other.Column(2)->Width(), 200);
    QVERIFY(!other.Column(3)->Visible());
    QVERIFY(other.horizontalHeader()->isSectionHidden(3));
    QCOMPARE(other.horizontalHeader()->sectionSize(2), 200);

    // The menu command saves under the grid's key and says so.
    MessageRecorder messages;
    // The menu command saves under the grid's own tag, here 201.
    other.setTag(201);
    other.SaveLayoutClick();
    QCOMPARE(messages.texts(), QStringList({info(QStringLiteral("列样式保存成功."))}));
    QCOMPARE(syscolsRows(201), 1);
}

// Another connection inserts a row for the same key and holds its transaction open while this grid
// saves. Afterwards there must be exactly one row for the key, holding this grid's layout.
void TestGrid::layoutSavedByTwoWorkstations()
{
    TestDatabase db;
    PELMAR_REQUIRE_DB(db);
    Lines l;
    auto grid = makeGrid(&l.ds);
    grid->Column(0)->setWidth(77);
    constexpr int key = 305;
    // The other workstation, on a connection of its own: it has saved the same key in a
    // transaction that commits a moment after this workstation starts saving.
    QSemaphore saved;
    QString otherError;
    // The thread works on a cloned connection under its own name, because a Qt SQL connection must
    // not be shared across threads.
    std::unique_ptr<QThread> other(QThread::create([&] {
        const QString name = QStringLiteral("workstation2");
        {
            QSqlDatabase connection = QSqlDatabase::cloneDatabase(TDatabase::connectionName(), name);
            QSqlQuery q(connection);
            if (!connection.open() || !connection.transaction()
                || !q.exec(QStringLiteral("insert into syscols (F02, F06) values (%1, 'Code=True10')")
                                   .arg(key))) {
                otherError = connection.lastError().text() + q.lastError().text();
                // Released on failure too, so the main thread does not wait forever on the
                // semaphore.
                saved.release();
                return;
            }
            // From here the insert is done but uncommitted. The 500 ms sleep keeps it that way
            // while this grid's save starts.
            saved.release();
            QThread::msleep(500);
            if (!connection.commit())
                otherError = connection.lastError().text();
        }
        // Removed only after the block, once the connection and the query that use this name are
        // destroyed, as QSqlDatabase requires.
        QSqlDatabase::removeDatabase(name);
    }));
    other->start();
    // Waits until the other connection has inserted (or failed) before saving.
    saved.acquire();
    bool ok = false;
    QString error;
    try {
        ok = grid->SaveLayout(key);
    } catch (const Exception &e) {
        error = e.message();
    }
    // Joined before any check so that otherError is read only after the thread has finished.
    other->wait();
    QVERIFY2(otherError.isEmpty(), qPrintable(otherError));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(ok);
    QString stored;
    QCOMPARE(syscolsRows(key, &stored), 1);
    QCOMPARE(stored, grid->GetLayoutText());
}

void TestGrid::applyLayout_data()
{
    // Each row gives stored layout text and the column order, hidden fields (joined with commas)
    // and widths it must produce.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QString>("hidden");
    // A negative width is a field's default: that many characters.
    QTest::addColumn<QList<int>>("widths");

    // With no text, all six columns stay in field order at their default widths.
    QTest::newRow("empty text keeps the default layout")
            << QString() << QStringList({"Code", "Name", "Qty", "Amount", "ClientName", "Price"})
            << QString() << QList<int>({-10, -15, -8, -9, -20, -10});
    // Every field named, so the text alone sets the whole order; Name is hidden.
    QTest::newRow("order, visibility and widths")
            << layoutText({"Price=True30", "Name=False90", "Code=True81", "Qty=True61",
                           "Amount=True65", "ClientName=True100"})
            << QStringList({"Price", "Name", "Code", "Qty", "Amount", "ClientName"})
            << QStringLiteral("Name") << QList<int>({30, 90, 81, 61, 65, 100});
    // Fields named in any case are matched, and LF line ends are accepted. The two named fields
    // come first, and the rest follow in field order with default widths.
    QTest::newRow("names without regard to case, LF line ends")
            << QStringLiteral("name=True50\nCODE=True40\n")
            << QStringList({"Name", "Code", "Qty", "Amount", "ClientName", "Price"}) << QString()
            << QList<int>({50, 40, -8, -9, -20, -10});
    // A field the data set no longer has is skipped without leaving a gap; the fields added
    // since the layout was stored keep their default settings and come after it.
    QTest::newRow("missing field and new fields")
            << layoutText({"Amount=True70", "Gone=True55", "Code=False44", "Name=True33"})
            << QStringList({"Amount", "Code", "Name", "Qty", "ClientName", "Price"})
            << QStringLiteral("Code") << QList<int>({70, 44, 33, -8, -20, -10});
    // A width that is no number ends the application: what came before stays, the rest
    // and the order are not applied.
    QTest::newRow("malformed width")
            << layoutText({"Qty=True11", "Code=True22", "Name=Truexx", "Amount=False33"})
            << QStringList({"Code", "Name", "Qty", "Amount", "ClientName", "Price"}) << QString()
            << QList<int>({22, -15, -8, -9, -20, -10});
    // Lines without a field name or without an = are ignored, and the default layout stays.
    QTest::newRow("garbage lines")
            << QStringLiteral("just words\r\n=True5\r\nCode\r\n")
            << QStringList({"Code", "Name", "Qty", "Amount", "ClientName", "Price"}) << QString()
            << QList<int>({-10, -15, -8, -9, -20, -10});
}

void TestGrid::applyLayout()
{
    QFETCH(QString, text);
    QFETCH(QStringList, order);
    QFETCH(QString, hidden);
    QFETCH(QList<int>, widths);
    Lines l;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&l.ds);
    // Negative widths in the data become pixels, using this grid's character size.
    for (int &w : widths)
        if (w < 0)
            w = grid.CharsToPixels(-w);
    // Called without BuildColumns: for every row, even the empty text, the columns come from the
    // data set.
    grid.ApplyLayoutText(text);
    QCOMPARE(columnNames(grid), order);
    QList<int> actual;
    QStringList hiddenNow;
    for (const TColumnEh *c : grid.Columns()) {
        actual << c->Width();
        if (!c->Visible())
            hiddenNow << c->FieldName();
        // The header section's hidden state must match each column's Visible.
        QCOMPARE(grid.horizontalHeader()->isSectionHidden(c->Index()), !c->Visible());
    }
    QCOMPARE(hiddenNow.join(u','), hidden);
    QCOMPARE(actual, widths);
}

// Worked orders for the four records, by Qty: C04 1, B02 2, A01 5, A03 10. A title click adds its
// column ascending, a second click makes it DESC, and a third click removes it. By name in
// descending pinyin order: 螺丝 A01, 螺栓 C04, 螺母 B02, 垫圈 A03.
void TestGrid::titleClicks_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("one click ascending") << QStringList({"Qty"}) << QStringLiteral("Qty")
                                         << QStringList({"C04", "B02", "A01", "A03"});
    // The sort string must match exactly, including the space the grid leaves after DESC.
    QTest::newRow("two clicks descending")
            << QStringList({"Qty", "Qty"}) << QStringLiteral("Qty DESC ")
            << QStringList({"A03", "A01", "B02", "C04"});
    QTest::newRow("three clicks unsorted") << QStringList({"Qty", "Qty", "Qty"}) << QString()
                                           << QStringList({"A01", "B02", "A03", "C04"});
    // Clicking the lookup column sorts by its key field ClientId. B02 has client 1, C04 and A01
    // share client 2 (ordered by Code DESC), and A03 has client 3.
    QTest::newRow("two columns in click order")
            << QStringList({"ClientName", "Code", "Code"}) << QStringLiteral("ClientId, Code DESC ")
            << QStringList({"B02", "C04", "A01", "A03"});
    // Chinese names sort as the Chinese code page orders them (by pinyin here).
    QTest::newRow("descending first column")
            << QStringList({"Name", "Name", "Qty"}) << QStringLiteral("Name DESC , Qty")
            << QStringList({"A01", "C04", "B02", "A03"});
    // Qty and then Code give "Qty, Code". Two more Qty clicks make it descending and then drop it,
    // leaving only Code.
    QTest::newRow("first column leaves the sort")
            << QStringList({"Qty", "Code", "Qty", "Qty"}) << QStringLiteral("Code")
            << QStringList({"A01", "A03", "B02", "C04"});
    // A calculated column has no title button, so clicking it neither sorts nor marks it.
    QTest::newRow("calculated column has no title button")
            << QStringList({"Price"}) << QString() << QStringList({"A01", "B02", "A03", "C04"});
}

void TestGrid::titleClicks()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, sort);
    QFETCH(QStringList, codes);
    Lines l;
    auto grid = makeGrid(&l.ds);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QHeaderView *header = grid->horizontalHeader();
    for (const QString &name : std::as_const(clicks)) {
        // The column index is the header section index.
        const int section = grid->FindColumn(l.ds.FieldByName(name))->Index();
        // Clicks 5 pixels inside the section's left edge, halfway down the header.
        const QPoint at(header->sectionViewportPosition(section) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QCOMPARE(l.ds.Sort(), sort);
    QCOMPARE(l.codes(), codes);
    QStringList marked;
    for (const TColumnEh *c : grid->SortMarkedColumns())
        marked << c->FieldName();
    // The expected markers are the clicked columns in first-click order, keeping only those whose
    // column still shows a marker.
    QStringList expected;
    for (const QString &name : std::as_const(clicks))
        if (!expected.contains(name) && grid->FindColumn(l.ds.FieldByName(name))->SortMarker())
            expected << name;
    QCOMPARE(marked, expected);
}

void TestGrid::titleClickOnClosedDataSet()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    l.ds.Close();
    // The signal is emitted directly. With the data set closed, the grid must ignore the click
    // without marking or sorting.
    Q_EMIT grid->horizontalHeader()->sectionClicked(0);
    QCOMPARE(grid->Column(0)->SortMarker(), smNoneEh);
    QVERIFY(grid->SortMarkedColumns().isEmpty());
    QCOMPARE(l.ds.Sort(), QString());
}

void TestGrid::twoLevelTitles()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    auto *header = static_cast<TGridHeader *>(grid->horizontalHeader());
    // The height of a one-line header, taken before any caption has a bar.
    const int oneLine = header->sizeHint().height();
    QCOMPARE(header->levels(), 1);
    // A bar in a caption splits it into two title levels. The header's hint then doubles, and so
    // does its real height once shown.
    grid->Column(2)->setTitleCaption(QStringLiteral("本期|数量"));
    grid->Column(3)->setTitleCaption(QStringLiteral("本期|金额"));
    QCOMPARE(header->levels(), 2);
    QCOMPARE(header->sizeHint().height(), 2 * oneLine);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QCOMPARE(header->height(), 2 * oneLine);
    // Hiding the two-level columns brings the title row back to one line.
    grid->Column(2)->setVisible(false);
    grid->Column(3)->setVisible(false);
    QCOMPARE(header->levels(), 1);
}

void TestGrid::checkDataSet_data()
{
    // setup 0 removes the data source, 1 keeps a data source with no data set, 2 gives it a closed
    // data set, and 3 an open one.
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no data source")
            << 0 << QStringLiteral("系统错误: 没有为DBGrid指定DataSource对象,请与作者联系!");
    QTest::newRow("no data set")
            << 1
            << QStringLiteral("系统错误: 没有为DBGrid.DataSource指定DataSet对象,请与作者联系!");
    QTest::newRow("closed") << 2 << QStringLiteral("系统提示: 请先打开数据再操作!");
    QTest::newRow("open") << 3 << QString();
}

void TestGrid::checkDataSet()
{
    QFETCH(int, setup);
    QFETCH(QString, message);
    Lines l;
    TqxDBGrid grid;
    if (setup == 0)
        grid.setDataSource(nullptr);
    if (setup >= 2)
        grid.DataSource()->setDataSet(&l.ds);
    if (setup == 2)
        l.ds.Close();
    MessageRecorder messages;
    // CheckDataSet returns true only for the open data set, and shows the matching message
    // otherwise.
    QCOMPARE(grid.CheckDataSet(), message.isEmpty());
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList({info(message)}));
    // Sorting and filtering stop after the message.
    messages.clear();
    bool dialogShown = false;
    // The runner records whether a dialog would have opened and cancels it.
    TqxDBGrid::SetDialogRunner([&](QDialog &) {
        dialogShown = true;
        return int(QDialog::Rejected);
    });
    grid.SortClick();
    grid.FilterClick();
    QCOMPARE(dialogShown, message.isEmpty());
    // When the check fails, each of the two commands shows its message once and opens no dialog.
    QCOMPARE(messages.count(), message.isEmpty() ? 0 : 2);
}

// With Name and Qty hidden, Right from column 0 skips to column 3. Left at column 0 and Right at
// the last column 5 stay put.
void TestGrid::arrowKeys()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    grid->Column(1)->setVisible(false); // Name
    grid->Column(2)->setVisible(false); // Qty
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    QCOMPARE(grid->SelectedIndex(), 0);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    QCOMPARE(grid->SelectedIndex(), 0);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QCOMPARE(grid->SelectedIndex(), 3);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    QCOMPARE(grid->SelectedIndex(), 0);
    grid->setSelectedIndex(5);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QCOMPARE(grid->SelectedIndex(), 5);

    // Up and Down move the data set's record, and the grid's current row follows, one less than
    // RecNo.
    QCOMPARE(l.ds.RecNo(), 1);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(l.ds.RecNo(), 3);
    QCOMPARE(grid->currentIndex().row(), 2);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    QCOMPARE(l.ds.RecNo(), 2);
    // Moving the data set directly also moves the grid's current row.
    l.ds.Last();
    QCOMPARE(grid->currentIndex().row(), 3);
    // Down on the last record does not append a new one.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(l.ds.RecordCount(), 4); // no record is appended at the end
    QCOMPARE(l.ds.State(), TDataSetState::Browse);
    // The plain grid does not page.
    QTest::keyClick(grid.get(), Qt::Key_Home);
    QCOMPARE(l.ds.RecNo(), 4);
}

// OnKeyDown sees every key first. Setting key to 0 consumes it, so the F5 event counts as
// accepted, while Return is left unaccepted for the window.
void TestGrid::keysReachWindow()
{
    Lines l;
    QWidget window;
    auto *grid = new TqxDBGrid(&window);
    grid->DataSource()->setDataSet(&l.ds);
    grid->BuildColumns();
    QList<int> heard;
    grid->OnKeyDown = [&](TqxDBGrid *, int &key, Qt::KeyboardModifiers) {
        heard << key;
        if (key == Qt::Key_F5)
            key = 0;
    };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    grid->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(grid, &down);
    QVERIFY(down.isAccepted());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    QVERIFY(!enter.isAccepted()); // the window moves on with Enter, shows help with F1
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(grid, &f5);
    QVERIFY(f5.isAccepted()); // the handler took it
    QCOMPARE(heard, QList<int>({Qt::Key_Down, Qt::Key_Return, Qt::Key_F5}));
}

// A footer sum of the amount column, recalculated through a filter, an unposted edit, a post and a
// delete.
void TestGrid::footerSumFollowsFilterAndEdits()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    TColumnEh *amount = grid->FindColumn(l.amount);
    QCOMPARE(grid->FooterRowCount(), 0);
    grid->SetFooterSum(l.amount);
    // Id has no column, so no second footer value is added.
    grid->SetFooterSum(l.id); // no column: nothing happens
    QCOMPARE(grid->FooterRowCount(), 1);
    QCOMPARE(amount->FooterValueType(), fvtSum);
    QCOMPARE(grid->Column(0)->FooterValueType(), fvtNon);
    // 10.5 + 4 + 2.5 + 7.
    QCOMPARE(grid->ColumnSum(amount), 24.0);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // The footer sits between the cells and the scroll bar, as wide as the cells.
    auto *footer = grid->findChild<QWidget *>(QStringLiteral("footer"));
    // The footer is found as a child named "footer".
    QVERIFY(footer && footer->isVisible());
    QCOMPARE(footer->geometry().top(), grid->viewport()->geometry().bottom() + 1);
    QCOMPARE(footer->width(), grid->viewport()->width());

    l.ds.setFilter(QStringLiteral("Qty > 3"));
    l.ds.setFiltered(true);
    // Qty > 3 keeps A01 and A03: 10.5 + 2.5.
    QCOMPARE(grid->ColumnSum(amount), 13.0);
    l.ds.First();
    l.ds.Edit();
    l.amount->setAsFloat(100);
    // A01 edited to 100 gives 100 + 2.5, counted while still in edit state.
    QCOMPARE(grid->ColumnSum(amount), 102.5); // the edit counts before it is posted
    l.ds.Post();
    l.ds.setFiltered(false);
    // Unfiltered: 100 + 4 + 2.5 + 7.
    QCOMPARE(grid->ColumnSum(amount), 113.5);
    l.ds.Last();
    l.ds.Delete();
    // The last record, C04 with 7, is deleted: 113.5 − 7.
    QCOMPARE(grid->ColumnSum(amount), 106.5);
}

void TestGrid::standardMenu()
{
    TqxDBGrid grid;
    QStringList items;
    for (QAction *a : grid.PopupMenuQx()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The menu's standard commands in order, with a dash standing for each separator.
    QCOMPARE(items,
             QStringList({"排序", "-", "列选择", "保存表格样式", "-", "导出到Excel文档",
                          "导出到Html网页文件"}));
    QCOMPARE(grid.contextMenuPolicy(), Qt::DefaultContextMenu);
    // A window's own commands go above the standard ones.
    AddMenuItem(grid.PopupMenuQx(), QStringLiteral("打开单据"), true);
    QCOMPARE(grid.PopupMenuQx()->actions().first()->text(), QStringLiteral("打开单据"));

    QWidget window;
    auto *button = new QWidget(&window);
    button->setGeometry(30, 40, 60, 20);
    window.resize(200, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The menu opens right under the button. The button is 20 pixels high, so it opens at its
    // bottom-left corner.
    grid.PopupButtonClick(button);
    QVERIFY(grid.PopupMenuQx()->isVisible());
    QCOMPARE(grid.PopupMenuQx()->pos(), button->mapToGlobal(QPoint(0, 20)));
    grid.PopupMenuQx()->hide();
}

void TestGrid::menuNeedsRights_data()
{
    QTest::addColumn<QString>("item");
    // The export commands share one right.
    QTest::addColumn<QString>("right"); // its caption in the operators' rights list
    QTest::newRow("columns") << "列选择" << "列选择";
    QTest::newRow("save layout") << "保存表格样式" << "列样式保存";
    QTest::newRow("excel") << "导出到Excel文档" << "数据导出";
    QTest::newRow("html") << "导出到Html网页文件" << "数据导出";
}

void TestGrid::menuNeedsRights()
{
    QFETCH(QString, item);
    QFETCH(QString, right);
    TestDatabase db;
    PELMAR_REQUIRE_DB(db);
    // Finds the right's number by its caption; staying at 0 means the caption is not in the rights
    // table.
    int number = 0;
    for (const TRightItem &r : RightsTable())
        if (r.Caption == right)
            number = r.Number;
    QVERIFY(number != 0);
    // Logged in as clerk with every right except the one the command needs.
    gOperator->LoginId = QStringLiteral("clerk");
    QList<int> allOthers;
    for (const TRightItem &r : RightsTable())
        if (r.Number != number)
            allOthers << r.Number;
    gOperator->Rights = EncodeRights(allOthers);
    Lines l;
    auto grid = makeGrid(&l.ds);
    QAction *action = nullptr;
    for (QAction *a : grid->PopupMenuQx()->actions())
        if (a->text() == item)
            action = a;
    QVERIFY(action);
    int shown = 0;
    // Each dialog or save question counts as shown and is cancelled, so no command gets past it.
    TqxDBGrid::SetDialogRunner([&](QDialog &) {
        ++shown;
        return int(QDialog::Rejected);
    });
    int opened = 0;
    // The opener deletes the exported file and counts the call. The previous opener is returned
    // and kept for restoring.
    const auto previous = TqxDBGrid::SetFileOpener([&](const QString &name) {
        QFile::remove(name);
        return ++opened, true;
    });
    const auto previousAsker = TqxDBGrid::SetSaveFileAsker([&](QWidget *) {
        ++shown;
        return QString();
    });
    // Puts back the previous opener and question even when a check fails.
    const auto restore = qScopeGuard([&] {
        TqxDBGrid::SetFileOpener(previous);
        TqxDBGrid::SetSaveFileAsker(previousAsker);
    });
    MessageRecorder messages;
    // The refusal is the one message: the abort that ends the command stays silent.
    action->trigger();
    QCOMPARE(messages.texts(),
             QStringList({info(QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).")
                                       .arg(number))}));
    QCOMPARE(shown + opened, 0);

    // With that right alone the command goes ahead.
    gOperator->Rights = EncodeRights({number});
    messages.clear();
    action->trigger();
    // Holding only its right, each command gets one step further: the column chooser opens, the
    // workbook is opened, or the HTML save question is asked. Saving the layout shows none of
    // these and answers with its success message.
    QCOMPARE(shown + opened, 1 - int(item == u"保存表格样式"));
    QCOMPARE(messages.texts(), item == u"保存表格样式"
                     ? QStringList({info(QStringLiteral("列样式保存成功."))})
                     : QStringList());
}

void TestGrid::sortAndFilterCommands()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    // The current sort must be what the dialog starts with.
    l.ds.setSort(QStringLiteral("Code DESC"));
    QString shownSort;
    TqxDBGrid::SetDialogRunner([&](QDialog &d) {
        // Any other dialog is cancelled. The sort dialog is cancelled too if it lacks the hidden
        // Id field.
        auto *sort = qobject_cast<TSortFrm *>(&d);
        if (!sort)
            return int(QDialog::Rejected);
        shownSort = sort->SortString();
        // The hidden key field is offered too.
        if (!sort->fieldNames().contains(QStringLiteral("Id")))
            return int(QDialog::Rejected);
        // Qty DESC gives A03 10, A01 5, B02 2, C04 1.
        sort->setSortString(QStringLiteral("Qty DESC,Code ASC"));
        return int(QDialog::Accepted);
    });
    grid->SortClick();
    QCOMPARE(shownSort, QStringLiteral("Code DESC"));
    QCOMPARE(l.ds.Sort(), QStringLiteral("Qty DESC,Code ASC"));
    QCOMPARE(l.codes(), QStringList({"A03", "A01", "B02", "C04"}));
    // The title markers stay as they were.
    QVERIFY(grid->SortMarkedColumns().isEmpty());

    // Cancel changes nothing.
    TqxDBGrid::SetDialogRunner([](QDialog &) { return int(QDialog::Rejected); });
    grid->SortClick();
    grid->FilterClick();
    QCOMPARE(l.ds.Sort(), QStringLiteral("Qty DESC,Code ASC"));
    QVERIFY(!l.ds.Filtered());
}

// The chooser must list all six columns; toggling row 1 hides Name.
void TestGrid::pickColumns()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    TqxDBGrid::SetDialogRunner([](QDialog &d) {
        auto *chooser = qobject_cast<TehVisibleFrm *>(&d);
        if (!chooser || chooser->rowCount() != 6)
            return int(QDialog::Rejected);
        chooser->toggle(1);
        chooser->accept();
        return int(QDialog::Accepted);
    });
    grid->PickColumnsClick();
    QVERIFY(!grid->Column(1)->Visible());
    // Hiding through the chooser also hides the header section.
    QVERIFY(grid->horizontalHeader()->isSectionHidden(1));
    QVERIFY(grid->Column(0)->Visible());
}

void TestGrid::batchUpdateRefused_data()
{
    // Without a data set the first refusal is shown. With one but no BatchProc, the second.
    QTest::addColumn<bool>("withDataSet");
    QTest::addColumn<QString>("message");
    QTest::newRow("no data set") << false << QStringLiteral("没有指定数据集DataSet, 操作被取消.");
    QTest::newRow("no BatchProc") << true
                                  << QStringLiteral("没有指定更新过程BatchProc, 操作被取消.");
}

void TestGrid::batchUpdateRefused()
{
    QFETCH(bool, withDataSet);
    QFETCH(QString, message);
    Lines l;
    TqxDBGrid grid;
    if (withDataSet) {
        grid.DataSource()->setDataSet(&l.ds);
        grid.BuildColumns();
    }
    bool dialogShown = false;
    TqxDBGrid::SetDialogRunner([&](QDialog &) {
        dialogShown = true;
        // Accepting would run the update, so the checks below show the command stopped before any
        // dialog.
        return int(QDialog::Accepted);
    });
    MessageRecorder messages;
    grid.BatchUpdateClick();
    QCOMPARE(messages.texts(), QStringList({info(message)}));
    QVERIFY(!dialogShown);
    // The records are unchanged in order and content.
    QCOMPARE(l.codes(), QStringList({"A01", "B02", "A03", "C04"}));
}

void TestGrid::batchUpdateSelectedRows()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    // Several whole rows can be selected at once.
    grid->setOptions(grid->Options() | dgMultiSelect | dgRowSelect);
    l.code->setReadOnly(true);
    // Record 2 of this order is B02, and rows 0 and 3 are A03 and A01.
    l.ds.setSort(QStringLiteral("Name")); // 垫圈 A03, 螺母 B02, 螺栓 C04, 螺丝 A01
    l.ds.setRecNo(2);
    grid->SelectRow(0);
    grid->SelectRow(3);
    QCOMPARE(grid->SelectedRows(), QList<int>({0, 3}));
    QStringList offered;
    TqxDBGrid::SetDialogRunner([&](QDialog &d) {
        auto *dlg = qobject_cast<TBatchUpdateFrm *>(&d);
        if (!dlg)
            return int(QDialog::Rejected);
        // Records which fields the dialog offers, then picks 名称 and the value 螺钉.
        offered = dlg->Items();
        dlg->ComboBox1->setCurrentIndex(int(offered.indexOf(QStringLiteral("名称"))));
        dlg->setValue(QStringLiteral("螺钉"));
        return int(QDialog::Accepted);
    });
    QStringList procCodes;
    // Called once per selected row, with that row's record current, so the codes show which
    // records were updated and in what order.
    grid->BatchProc = [&] { procCodes << l.code->AsString(); };
    grid->BatchUpdateClick();
    // Read-only, lookup and calculated fields are not offered.
    QCOMPARE(offered, QStringList({"名称", "数量", "金额"}));
    QCOMPARE(procCodes, QStringList({"A03", "A01"}));
    QStringList names;
    l.ds.setSort(QString());
    for (l.ds.First(); !l.ds.Eof(); l.ds.Next())
        names << l.name->AsString();
    // In field order A01 and A03 now carry the new name, and B02 and C04 keep theirs.
    QCOMPARE(names, QStringList({"螺钉", "螺母", "螺钉", "螺栓"}));
    QCOMPARE(l.ds.State(), TDataSetState::Browse);

    // A refused value stops the walk with its error, back on the record it started from.
    l.ds.setRecNo(2);
    grid->SelectRow(0);
    TqxDBGrid::SetDialogRunner([&](QDialog &d) {
        auto *dlg = qobject_cast<TBatchUpdateFrm *>(&d);
        dlg->ComboBox1->setCurrentIndex(int(dlg->Items().indexOf(QStringLiteral("数量"))));
        // abc is no number, so setting Qty fails on the first selected record.
        dlg->setValue(QStringLiteral("abc"));
        return int(QDialog::Accepted);
    });
    procCodes.clear();
    // Called directly, not through Qt, so the error leaves the method instead of going to the
    // reporter.
    QVERIFY_THROWS_EXCEPTION(Exception, grid->BatchUpdateClick());
    QVERIFY(procCodes.isEmpty());
    QCOMPARE(l.ds.State(), TDataSetState::Browse);
    QCOMPARE(l.ds.RecNo(), 2);
    // The failure leaves the data set browsing on the record it started from, with its controls
    // enabled again.
    QVERIFY(!l.ds.ControlsDisabled());
}

void TestGrid::nextEditableColumn()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    // Code, Name, Qty, Amount, ClientName (lookup), Price (calculated)
    grid->Column(1)->setReadOnly(true);
    grid->Column(2)->setVisible(false);
    QCOMPARE(NextEditableColumn(grid.get()), 3);
    grid->setSelectedIndex(3);
    // Past Amount no column is editable, and the result is the column count, 6.
    QCOMPARE(NextEditableColumn(grid.get()), 6);
    l.amount->setReadOnly(true);
    grid->setSelectedIndex(0);
    // With Amount also read-only, no column after 0 is editable.
    QCOMPARE(NextEditableColumn(grid.get()), 6);
}

void TestGrid::refusedCellValue_data()
{
    // Each row gives the text entered, whether the refusal is the silent abort, how the editor is
    // left, whether the text is typed, and the message expected (empty for none).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("abort"); // the data set refuses to edit with the silent abort
    QTest::addColumn<bool>("byClick"); // the editor is left by a click on another row
    QTest::addColumn<bool>("typing"); // typed by the user (else set by code)
    QTest::addColumn<QString>("message");
    // Three kinds of refusal, each with the editor left by a key and by a click.
    for (const bool click : {false, true}) {
        const char *how = click ? "click on another row" : "key down";
        QTest::addRow("value the field refuses, %s", how)
                << "abc" << false << click << false << "'abc'不是有效的浮点数值";
        QTest::addRow("data set refuses to edit, %s", how)
                << "7" << false << click << false << "单据已审核,不能修改";
        QTest::addRow("silent abort, %s", how) << "7" << true << click << false << QString();
    }
    // Typing puts the record into edit state at once: the refusal comes with the first key.
    QTest::newRow("data set refuses to edit, typing")
            << "7" << false << false << true << "单据已审核,不能修改";
    QTest::newRow("silent abort, typing") << "7" << true << false << true << QString();
}

void TestGrid::refusedCellValue()
{
    QFETCH(QString, typed);
    QFETCH(bool, abort);
    QFETCH(bool, byClick);
    QFETCH(bool, typing);
    QFETCH(QString, message);
    Lines l;
    auto grid = makeGrid(&l.ds);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // BeforeEdit refuses only for the rows that enter 7, which the float field would otherwise
    // accept.
    if (typed == u"7")
        l.ds.BeforeEdit = [abort](TDataSet *) {
            if (abort)
                throw EAbort();
            throw Exception(QStringLiteral("单据已审核,不能修改"));
        };
    // Column 2 is Qty.
    grid->setSelectedIndex(2); // Qty
    grid->edit(grid->currentIndex());
    QPointer<QLineEdit> editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor && grid->editorOpen());
    editor->setFocus();
    MessageRecorder messages;
    if (typing) {
        // Typing starts the edit with the first key, so the refusal closes the editor right away.
        QTest::keyClicks(editor, typed);
        QVERIFY(!grid->editorOpen());
    } else {
        // setText changes the editor without key events, so the refusal comes only when the value
        // is written on leaving the cell.
        editor->setText(typed);
    }
    // The click lands on row index 2, that is record 3, in the same column.
    if (byClick)
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(2, 2)).center());
    else
        QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList({info(message)}));
    // The grid goes on: the editor is closed with nothing written, and the cell cursor and
    // the data set agree on the record.
    QVERIFY(!grid->editorOpen());
    QTRY_VERIFY(!editor || !editor->isVisible());
    // The move itself still happens: to record 3 by click, or record 2 by key down.
    QCOMPARE(l.ds.RecNo(), byClick ? 3 : 2);
    QCOMPARE(grid->currentIndex().row(), l.ds.RecNo() - 1);
    QCOMPARE(l.ds.State(), TDataSetState::Browse);
    l.ds.First();
    // The first record keeps its quantity of 5, so nothing refused was written.
    QCOMPARE(l.qty->AsFloat(), 5.0);
}

void TestGrid::refusedMove_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<bool>("byClick");
    QTest::newRow("error, key down") << false << false;
    QTest::newRow("error, click on another cell") << false << true;
    QTest::newRow("silent abort, key down") << true << false;
    QTest::newRow("silent abort, click on another cell") << true << true;
}

// The data set refuses to leave its record while a cell editor is open in column 1.
void TestGrid::refusedMove()
{
    QFETCH(bool, abort);
    QFETCH(bool, byClick);
    Lines l;
    auto grid = makeGrid(&l.ds);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    grid->setSelectedIndex(1);
    grid->edit(grid->currentIndex());
    QVERIFY(grid->editorOpen());
    l.ds.BeforeScroll = [abort](TDataSet *) {
        if (abort)
            throw EAbort();
        throw Exception(QStringLiteral("请先保存当前记录"));
    };
    MessageRecorder messages;
    // Either click column 3 of row index 2 or press Down.
    if (byClick)
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(2, 3)).center());
    else
        QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(messages.texts(),
             abort ? QStringList() : QStringList({info(QStringLiteral("请先保存当前记录"))}));
    // The cell cursor stays on the record and column the data set and the grid are on.
    QCOMPARE(l.ds.RecNo(), 1);
    // Neither the row nor the column changes, and the editor closes.
    QCOMPARE(grid->currentIndex().row(), 0);
    QCOMPARE(grid->currentIndex().column(), 1);
    QCOMPARE(grid->SelectedIndex(), 1);
    QVERIFY(!grid->editorOpen());

    // Once the data set lets go, the same move goes through.
    l.ds.BeforeScroll = nullptr;
    if (byClick)
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid->visualRect(grid->model()->index(2, 3)).center());
    else
        QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(l.ds.RecNo(), byClick ? 3 : 2);
    QCOMPARE(grid->currentIndex().row(), l.ds.RecNo() - 1);
    // A click also moves to its column, while Down keeps column 1.
    QCOMPARE(grid->SelectedIndex(), byClick ? 3 : 1);
    // The one message is still the one from the refused move.
    QCOMPARE(messages.count(), abort ? 0 : 1);
}

// The line grid starts without dgEditing, has a footer row, and turns editing on when it enters an
// editable column.
void TestGrid::billGridEditing()
{
    Lines l;
    auto grid = makeGrid<TBillDBGrid>(&l.ds);
    QVERIFY(!(grid->Options() & dgEditing));
    QCOMPARE(grid->FooterRowCount(), 1);
    grid->FindColumn(l.amount)->setReadOnly(true);
    int enters = 0, exits = 0;
    grid->OnColEnter = [&](TqxDBGrid *) { ++enters; };
    grid->OnColExit = [&](TqxDBGrid *) { ++exits; };
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();

    // Into the editable Qty column: the editor opens at once.
    grid->setSelectedIndex(2);
    QCOMPARE(enters, 1);
    QCOMPARE(exits, 1);
    QVERIFY(grid->Options() & dgEditing);
    QTRY_VERIFY(grid->findChild<QLineEdit *>());
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor->isVisible());
    editor->setText(QStringLiteral("7"));
    // Leaving the column posts the line.
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QCOMPARE(grid->SelectedIndex(), 3);
    QCOMPARE(l.ds.State(), TDataSetState::Browse);
    QCOMPARE(l.qty->AsFloat(), 7.0);
    // The read-only Amount column and the lookup column open no editor.
    QTRY_VERIFY(!grid->findChild<QLineEdit *>() || !grid->findChild<QLineEdit *>()->isVisible());
    QVERIFY(!grid->editorOpen());
    QVERIFY(!(grid->model()->flags(grid->currentIndex()) & Qt::ItemIsEditable));
    grid->setSelectedIndex(4);
    QVERIFY(!grid->editorOpen());

    // Moving down in an editable column keeps the editor and posts the record left.
    grid->setSelectedIndex(1);
    QTRY_VERIFY(grid->findChild<QLineEdit *>() && grid->findChild<QLineEdit *>()->isVisible());
    grid->findChild<QLineEdit *>()->setText(QStringLiteral("新名称"));
    QTest::keyClick(grid->findChild<QLineEdit *>(), Qt::Key_Down);
    QCOMPARE(l.ds.RecNo(), 2);
    QCOMPARE(l.ds.State(), TDataSetState::Browse);
    l.ds.First();
    QCOMPARE(l.name->AsString(), QStringLiteral("新名称"));

    // Enter is the window's: it writes the cell and moves to the next editable column.
    grid->OnKeyDown = [](TqxDBGrid *g, int &key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_Return)
            return;
        const int next = NextEditableColumn(g);
        if (next < g->Columns().size())
            g->setSelectedIndex(next);
        key = 0;
    };
    grid->setSelectedIndex(1);
    QTRY_VERIFY(grid->findChild<QLineEdit *>() && grid->findChild<QLineEdit *>()->isVisible());
    editor = grid->findChild<QLineEdit *>();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("X1"));
    QCOMPARE(l.ds.State(), TDataSetState::Edit); // typing edits the record at once
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(grid->SelectedIndex(), 2);
    QCOMPARE(l.ds.State(), TDataSetState::Browse);
    QCOMPARE(l.name->AsString(), QStringLiteral("X1"));
    // The editor opens again in the column moved to.
    QVERIFY(grid->editorOpen());
    grid->OnKeyDown = nullptr;

    // Paging keys of the line grid.
    grid->setSelectedIndex(4);
    QTest::keyClick(grid.get(), Qt::Key_End);
    QCOMPARE(l.ds.RecNo(), 4);
    QTest::keyClick(grid.get(), Qt::Key_Home);
    QCOMPARE(l.ds.RecNo(), 1);
    QTest::keyClick(grid.get(), Qt::Key_PageDown);
    QCOMPARE(l.ds.RecNo(), std::min(4, 1 + grid->VisibleRowCount()));
}

void TestGrid::billGridInsertNotPosted()
{
    Lines l;
    auto grid = makeGrid<TBillDBGrid>(&l.ds);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setSelectedIndex(2);
    // A record appended and left by moving to the editable Amount column stays unposted.
    l.ds.Append();
    l.qty->setAsFloat(3);
    grid->setSelectedIndex(3);
    QCOMPARE(l.ds.State(), TDataSetState::Insert);
    l.ds.Cancel();
    // A record in edit state left through a read-only column is not posted either.
    grid->FindColumn(l.amount)->setReadOnly(true);
    grid->setSelectedIndex(3);
    l.ds.Edit();
    l.qty->setAsFloat(9);
    grid->setSelectedIndex(4);
    QCOMPARE(l.ds.State(), TDataSetState::Edit);
    l.ds.Cancel();
}

void TestGrid::billGridColours()
{
    Lines l;
    auto grid = makeGrid<TBillDBGrid>(&l.ds);
    grid->FindColumn(l.amount)->setReadOnly(true);
    l.code->setReadOnly(true);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // Without focus and selection no highlight covers the sampled pixels.
    grid->clearFocus();
    grid->selectionModel()->clearSelection();
    const QImage image = grid->viewport()->grab().toImage();
    auto colourAt = [&](int row, int column) {
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        // Samples 3 pixels inside the cell's top-left corner, clear of the grid lines.
        return QColor(image.pixel(r.topLeft() + QPoint(3, 3)));
    };
    const QColor cream = VclColor(clCream), green = VclColor(clMoneyGreen),
                 white = VclColor(clWhite);
    QCOMPARE(cream, QColor(255, 251, 240));
    QCOMPARE(green, QColor(192, 220, 192));
    for (int row = 0; row < 4; ++row) {
        // Cells the user cannot edit alternate by record: cream for odd RecNo, money green for
        // even. Editable cells are white.
        const QColor readOnly = row % 2 == 0 ? cream : green; // RecNo 1 odd, 2 even
        QCOMPARE(colourAt(row, 0), readOnly); // read-only field
        QCOMPARE(colourAt(row, 1), white); // editable
        QCOMPARE(colourAt(row, 3), readOnly); // read-only column
        QCOMPARE(colourAt(row, 4), readOnly); // lookup
        QCOMPARE(colourAt(row, 5), readOnly); // calculated
    }
    // A read-only grid paints its editable cells in the read-only colours too. Row index 2 is
    // RecNo 3, so cream.
    grid->setReadOnly(true);
    const QImage all = grid->viewport()->grab().toImage();
    const QRect r = grid->visualRect(grid->model()->index(2, 1));
    QCOMPARE(QColor(all.pixel(r.topLeft() + QPoint(3, 3))), cream);
}

void TestGrid::shiftClickSelectsRange_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("clicked");
    QTest::newRow("below") << 0 << 3;
    QTest::newRow("above") << 3 << 1;
}

void TestGrid::shiftClickSelectsRange()
{
    QFETCH(int, first);
    QFETCH(int, clicked);
    Lines l;
    // Four more records make eight rows, so the ctrl-click on row 6 is beyond both ranges.
    for (int i = 5; i <= 8; ++i)
        l.add(i, "X", QStringLiteral("x"), 1, 1, 1);
    auto grid = makeGrid<TBillDBGrid>(&l.ds);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // Clicks land in the lookup column, which opens no editor.
    auto centre = [&](int row) { return grid->visualRect(grid->model()->index(row, 4)).center(); };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, centre(first));
    // A second, unrelated selection further away: the range still starts at the first
    // selected row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(6));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(clicked));
    const QList<int> rows = grid->SelectedRows();
    for (int r = std::min(first, clicked); r <= std::max(first, clicked); ++r)
        QVERIFY2(rows.contains(r), qPrintable(QString::number(r)));
    // The clicked row becomes the current record.
    QCOMPARE(l.ds.RecNo(), clicked + 1);
}

void TestGrid::modelTester()
{
    Lines l;
    auto grid = makeGrid(&l.ds);
    // The tester checks the grid's model after each change below and reports any inconsistency as
    // a QtTest failure.
    QAbstractItemModelTester tester(grid->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // The changes cover filter, sort, append, delete, edit, column move and hiding, an applied
    // layout, reopening, rebuilt columns, a new data set and cleared columns.
    l.ds.setFilter(QStringLiteral("Qty > 1"));
    l.ds.setFiltered(true);
    l.ds.setSort(QStringLiteral("Name DESC"));
    l.add(9, "Z09", QStringLiteral("新"), 4, 4, 1);
    l.ds.First();
    l.ds.Delete();
    l.ds.Edit();
    l.qty->setAsFloat(8);
    l.ds.Post();
    grid->Column(2)->setIndex(0);
    grid->Column(1)->setVisible(false);
    grid->ApplyLayoutText(QStringLiteral("Qty=True10\r\nCode=False20\r\n"));
    l.ds.Close();
    l.ds.Open();
    grid->BuildColumns();
    TDataSet other;
    new TIntegerField(&other, QStringLiteral("X"));
    other.CreateDataSet();
    grid->DataSource()->setDataSet(&other);
    grid->ClearColumns();
    // With the columns cleared the model has no rows.
    QVERIFY(grid->model()->rowCount() == 0);
}

void TestGrid::reportTableWindow()
{
    Lines l;
    // The window is never deleted here: the QPointer shows whether it frees itself on close.
    auto *frm = new TTblFrm;
    QPointer<TTblFrm> alive(frm);
    // The grid is a child named DBGrid1, bound to the window's DataSource1, and selects whole
    // rows.
    QCOMPARE(frm->findChild<TqxDBGrid *>(QStringLiteral("DBGrid1")), frm->DBGrid1);
    QCOMPARE(frm->DBGrid1->DataSource(), frm->DataSource1);
    QVERIFY(frm->DBGrid1->Options() & dgRowSelect);
    frm->DataSource1->setDataSet(&l.ds);
    frm->DBGrid1->BuildColumns();
    frm->LblTitle1->setText(QStringLiteral("销售明细表"));
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm));
    QVERIFY(frm->LblTitle1->isVisible() && frm->LblTitle1->width() > 0);
    QVERIFY(frm->Image1->height() >= frm->LblTitle1->height());
    QVERIFY(frm->windowState() & Qt::WindowMaximized);
    // The window opens maximized with the progress bar hidden.
    QVERIFY(!frm->ProgressBar1->isVisible());

    // A calculation shows the bar; equal count and position end it.
    frm->ProgressBar1->show();
    // Arguments are the count and the position: the bar shows maximum 40 and value 10.
    frm->ShowProgress(40, 10);
    QVERIFY(frm->ProgressBar1->isVisible());
    QCOMPARE(frm->ProgressBar1->maximum(), 40);
    QCOMPARE(frm->ProgressBar1->value(), 10);
    // Position equal to the count hides the bar and resets its value to 0.
    frm->ShowProgress(40, 40);
    QVERIFY(!frm->ProgressBar1->isVisible());
    QCOMPARE(frm->ProgressBar1->value(), 0);

    auto *button = new QPushButton(QStringLiteral("表格"), frm);
    button->setGeometry(10, 10, 60, 24);
    button->show();
    // Shows the grid's menu for the given button.
    frm->PopupGridMenu(button);
    QVERIFY(frm->DBGrid1->PopupMenuQx()->isVisible());
    frm->DBGrid1->PopupMenuQx()->hide();

    frm->close();
    // Closing the window deletes it, which the QPointer detects.
    QTRY_VERIFY(alive.isNull()); // the window frees itself
}

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
