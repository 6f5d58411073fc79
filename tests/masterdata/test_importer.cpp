/*
 * Drives the goods, customer and employee import wizards end to end against a test database. Each
 * test writes a real .xlsx with libxlsxwriter into a per-test temporary directory, moves the
 * wizard through its pages with the Next and Back buttons, and checks the mapping list, the
 * preview data set and the rows that reach the tables. Message boxes go to a recorder whose
 * answers a test sets in advance. The wizard's static hooks for progress, file and text prompts
 * are set inside a test and cleared in cleanup. A trigger added and dropped by helpers makes the
 * database refuse one insert.
 */
#include "MasterDataFixture.h"
#include "controls/qxDBGrids.h"
#include "data/RecordSet.h"
#include "masterdata/ImportValues.h"
#include "masterdata/Importers.h"
#include "platform/sheet/Workbook.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <xlsxwriter.h>

namespace {

using Rows = QList<QVariantList>;

// A workbook as a spreadsheet program writes it: text cells as strings, numbers as numbers,
// an invalid variant as an empty cell.
void writeXlsx(const QString &fileName, const Rows &rows,
               const QString &sheetName = QStringLiteral("Sheet1"))
{
    // The file name is passed in the local 8-bit file encoding, not UTF-8, because libxlsxwriter
    // opens the path with the C library.
    lxw_workbook *book = workbook_new(QFile::encodeName(fileName).constData());
    QVERIFY(book);
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    // Row r and column c become sheet coordinates unchanged, so rows.at(0) is the title row that
    // the wizard offers as source columns on the mapping page.
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const QVariant v = rows.at(r).at(c);
            // An invalid variant writes nothing, so the reader sees a truly empty cell rather than
            // an empty string; the employee test uses this for a missing telephone.
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::QString)
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       v.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
        }
    }
    // Closing is what writes the file; any result other than LXW_NO_ERROR fails the test before
    // the wizard reads the workbook.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

// Any kind other than "goods" or "customers" falls through to the employee importer.
std::unique_ptr<TDataImporterFrm> makeImporter(const QString &kind)
{
    if (kind == "goods")
        return std::make_unique<TWareImporterFrm>();
    if (kind == "customers")
        return std::make_unique<TClientImporterFrm>();
    return std::make_unique<TEmployeeImporterFrm>();
}

TDataSet *previewSet(TDataImporterFrm *frm)
{
    // The preview page's grid is bound to the data set the wizard fills from the sheet, so the
    // tests read and edit the preview through it.
    return frm->DBGrid1->DataSet();
}

QStringList column(TDataSet *ds, const QString &field)
{
    QStringList out;
    // Walks from First to Eof, which leaves the cursor past the last record; callers that edit the
    // set afterwards call First again.
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(field)->AsString();
    return out;
}

QStringList tableColumn(const QString &sql)
{
    QStringList out;
    // Only the first selected column is collected, each value as a string, in the query's order.
    QSqlQuery q = gDatabase->OpenQuery(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A test that refuses one row of an insert: the database stops the import in the middle.
void refuseCode(const QString &code)
{
    // Postgres needs a plpgsql function that raises for the given code, plus a row trigger that
    // calls it; SQLite does both in one trigger with a WHEN clause and raise(abort). The code is
    // pasted into the SQL unquoted, so it must not contain a quote. Both forms name the trigger
    // refuse_code so that allowCodes can drop it.
    if (TestUsesPostgres()) {
        MasterDataFixture::exec(
                QStringLiteral("create or replace function refuse_code() returns trigger as $$ "
                               "begin if new.Code = '%1' then raise exception 'refused'; end if; "
                               "return new; end $$ language plpgsql")
                        .arg(code));
        MasterDataFixture::exec(QStringLiteral("create trigger refuse_code before insert on Ware "
                                               "for each row execute procedure refuse_code()"));
    } else {
        MasterDataFixture::exec(QStringLiteral("create trigger refuse_code before insert on Ware "
                                               "when new.Code = '%1' begin "
                                               "select raise(abort, 'refused'); end")
                                        .arg(code));
    }
}

void allowCodes()
{
    // Postgres names the table in drop trigger and SQLite does not. The Postgres function stays in
    // place, and the create or replace in refuseCode lets a later call redefine it.
    if (TestUsesPostgres())
        MasterDataFixture::exec(QStringLiteral("drop trigger refuse_code on Ware"));
    else
        MasterDataFixture::exec(QStringLiteral("drop trigger refuse_code"));
}

} // namespace

class TestImporter : public QObject
{
    Q_OBJECT

private:
    // The fixture is set up in init and torn down in cleanup, so each test starts from its own
    // database.
    MasterDataFixture f;
    // Holds the workbooks and the error file of one test; resetting it in cleanup deletes the
    // directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Records the text of each message box the wizard shows and answers from its answers list;
    // tests set that list before an action that asks a question.
    std::unique_ptr<MessageRecorder> m_messages;

    QString workbook(const Rows &rows, const QString &name = QStringLiteral("book.xlsx"))
    {
        // Calls that use the default name overwrite the same book.xlsx inside the test's
        // directory.
        const QString path = m_dir->filePath(name);
        writeXlsx(path, rows);
        return path;
    }

    // Takes the wizard from the first page as far as `page` (1 = source, 2 = mapping,
    // 3 = preview) with the file.
    static bool advance(TDataImporterFrm *frm, const QString &file, int page)
    {
        frm->edtExcelFile1->setText(file);
        // A click that leaves PageIndex unchanged means the wizard refused to move on (for
        // example, for a missing file). The function then returns false instead of clicking
        // forever.
        while (frm->PageIndex() < page) {
            const int before = frm->PageIndex();
            frm->NxtBtn1->click();
            if (frm->PageIndex() == before)
                return false;
        }
        return true;
    }

    static void finish(TDataImporterFrm *frm)
    {
        // Checking the page and the finish caption first makes a test fail clearly if the wizard
        // is not on the preview page when the save is started.
        QCOMPARE(frm->PageIndex(), 3);
        QCOMPARE(frm->NxtBtn1->text(), QStringLiteral("完成(&N)"));
        frm->NxtBtn1->click();
    }

private Q_SLOTS:
    void init()
    {
        MASTERDATA_SETUP(f);
        // A two-level class tree, 01 with its child 0101, gives the goods rows one existing class
        // code and lets the tests name a missing one such as 09.
        f.exec("insert into wareclass(Code, Name) values ('01', '五金')");
        f.exec("insert into wareclass(Code, Name) values ('0101', '螺丝')");
        // The sets are opened only after the class rows exist.
        f.openSets();
        m_dir = std::make_unique<QTemporaryDir>();
        m_messages = std::make_unique<MessageRecorder>(true);
    }
    void cleanup()
    {
        // The hooks are static, and their lambdas capture locals of the test that set them.
        // Clearing all four keeps them from reaching the next test's wizard.
        TDataImporterFrm::SetProgressProbe({});
        TDataImporterFrm::SetFileAsker({});
        TDataImporterFrm::SetTextAsker({});
        TDataImporterFrm::SetFileOpener({});
        m_messages.reset();
        m_dir.reset();
        f.tearDown();
    }

    // A column titled like a field's caption is taken for it, letter case aside; the rows
    // follow the table's order of fields.
    void automaticMapping_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("mapped");
        // Matching ignores letter case: the title "classid(ID号)" maps to the key "ClassId(Id号)"
        // and keeps the sheet's spelling, while "单价" matches no caption and is left unused.
        QTest::newRow("goods") << "goods" << QStringList {"品名", "classid(ID号)", "单价", "货号"}
                               << QStringList {"助查码",       "货号",        "品名",
                                               "型号",         "品牌",        "包装",
                                               "条码",         "单位",        "备注",
                                               "入库成本价",   "对内结算价",  "销售建议价1",
                                               "销售建议价2",  "销售建议价3", "销售提成率",
                                               "ClassId(Id号)"}
                               << QStringList {"", "货号", "品名", "", "", "", "", "",
                                               "", "",     "",     "", "", "", "", "classid(ID号)"};
        QTest::newRow("customers")
                << "customers" << QStringList {"电话", "客户名称", "EMAIL"}
                << QStringList {"助查码",   "客户名称", "联系人",   "联系电话",
                                "传真号码", "联系地址", "邮编",     "开户银行",
                                "银行帐号", "网址",     "电子信箱", "备注"}
                << QStringList {"", "客户名称", "", "", "", "", "", "", "", "", "", ""};
        QTest::newRow("employees") << "employees" << QStringList {"性别", "姓名"}
                                   << QStringList {"姓名", "联系电话", "性别", "联系地址", "备注"}
                                   << QStringList {"姓名", "", "性别", "", ""};
    }
    void automaticMapping()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, mapped);
        QVariantList header;
        for (const QString &t : titles)
            header << t;
        auto frm = makeImporter(kind);
        // All three importer kinds share one object name.
        QCOMPARE(frm->objectName(), QStringLiteral("DataImporterFrm"));
        // A workbook with only a title row is enough to reach the mapping page.
        QVERIFY(advance(frm.get(), workbook({header}), 2));
        QTableWidget *list = frm->ValueListEditor1;
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("目标字段"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("源字段"));
        QStringList gotKeys, gotMapped;
        for (int r = 0; r < list->rowCount(); ++r) {
            gotKeys << list->item(r, 0)->text();
            // MappedColumn gives the sheet title chosen for target row r, or an empty string when
            // none is chosen.
            gotMapped << frm->MappedColumn(r);
        }
        QCOMPARE(gotKeys, keys);
        QCOMPARE(gotMapped, mapped);
        // Every value can be chosen from the sheet's columns or left empty.
        auto *combo = qobject_cast<QComboBox *>(list->cellWidget(0, 1));
        // The combo holds one entry per sheet title plus one empty entry; with three titles it has
        // four items.
        QCOMPARE(combo->count(), titles.size() + 1);
    }

    // Three employees after the highest Id 7 get 8, 9 and 10 in the preview's order; the
    // window closes with OK after saying so.
    void idsFollowTheHighest()
    {
        // An existing employee with Id 7 makes the new ids start at 8, not 1.
        f.exec("insert into employee(Id, Name) values (7, '老王')");
        // The shared query set holds what its user read; the saves ask their own questions.
        gQuerySet->OpenSql(QStringLiteral("select Name from employee"));
        auto frm = makeImporter("employees");
        // The telephone column holds a number, an empty cell and a text, so one import covers all
        // three kinds of cell.
        QVERIFY(advance(frm.get(),
                        workbook({{"姓名", "联系电话"},
                                  {"张三", 13800001111.0},
                                  {"李四", QVariant()},
                                  {"王五", "010-1234"}}),
                        3));
        // The summary counts the rows that will be imported and the rows that will be skipped;
        // here that is three and zero.
        QCOMPARE(frm->lblSummary1->text(), QStringLiteral("将导入3行,跳过0行"));
        finish(frm.get());
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        QCOMPARE(m_messages->texts().last(),
                 QStringLiteral("导入非常成功,建议打开该资料表查证一下!\t\t"));
        // The Id is cast to varchar so that the || concatenation works the same on SQLite and
        // Postgres; ordering by Id shows that ids follow the preview's row order.
        QCOMPARE(tableColumn(
                         "select cast(Id as varchar(10)) || ':' || Name from employee order by Id"),
                 QStringList({"7:老王", "8:张三", "9:李四", "10:王五"}));
        // A telephone number kept as a number comes back as the digits typed, not 1.38e+10.
        QCOMPARE(f.scalar("select Tel from employee where Id=8").toString(),
                 QStringLiteral("13800001111"));
        // An empty cell is stored as NULL, not as an empty string.
        QVERIFY(f.scalar("select Tel from employee where Id=9").isNull());
        // The shared set still holds the single row it read before the import, although the table
        // now holds four employees.
        QCOMPARE(gQuerySet->DataSet()->RecordCount(), 1);
        QCOMPARE(gQuerySet->DataSet()->Fields().first()->AsString(), QStringLiteral("老王"));
    }

    // A sheet of titles only: an empty preview whose finish still reports success.
    void emptySheet()
    {
        auto frm = makeImporter("customers");
        // Titles only: the preview is empty, and finishing still counts as a success.
        QVERIFY(advance(frm.get(), workbook({{"客户名称", "联系人"}}), 3));
        QCOMPARE(previewSet(frm.get())->RecordCount(), 0);
        finish(frm.get());
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        QCOMPARE(f.scalar("select count(*) from Client").toInt(), 0);
    }

    // Rows deleted from the preview stay out; the table is not touched by the delete.
    void deletedPreviewRowsStayOut()
    {
        f.exec("insert into Client(Id, Name) values (1, '老客户')");
        auto frm = makeImporter("customers");
        QVERIFY(advance(frm.get(), workbook({{"客户名称"}, {"甲"}, {"乙"}, {"丙"}, {"丁"}}), 3));
        // SelectRow counts from 0, so 乙 and 丙 are selected and 甲 and 丁 remain.
        frm->DBGrid1->SelectRow(1);
        frm->DBGrid1->SelectRow(2);
        // The confirmation is answered yes in advance; its text is checked next.
        m_messages->answers = {true};
        frm->N2->trigger();
        QCOMPARE(m_messages->texts().last(), QStringLiteral("\r确定要删除所选中的行吗?"));
        QCOMPARE(column(previewSet(frm.get()), "Name"), QStringList({"甲", "丁"}));
        // Deleting from the preview does not touch the table; only finish writes to it.
        QCOMPARE(f.scalar("select count(*) from Client").toInt(), 1);
        finish(frm.get());
        // The existing client keeps Id order first, and the imported names follow in preview
        // order.
        QCOMPARE(tableColumn("select Name from Client order by Id"),
                 QStringList({"老客户", "甲", "丁"}));
    }

    // Batch change writes the typed value into the chosen column of the selected rows only.
    void batchChange()
    {
        auto frm = makeImporter("goods");
        QVERIFY(advance(frm.get(),
                        workbook({QVariantList {"货号", "品名"},
                                  {"A1", "螺钉"},
                                  {"A2", "螺母"},
                                  {"A3", "垫片"}}),
                        3));
        TqxDBGrid *grid = frm->DBGrid1;
        // The grid column for the CostPrice field becomes the current column; batch change writes
        // into that column.
        TColumnEh *price = grid->FindColumn(previewSet(frm.get())->FieldByName("CostPrice"));
        QVERIFY(price);
        grid->setSelectedIndex(price->Index());
        grid->SelectRow(0);
        grid->SelectRow(2);
        QString prompt;
        // The text asker stands in for the input dialog. It records the title and the prompt, and
        // it returns a value with a group separator, which must be stored as 1250.5.
        TDataImporterFrm::SetTextAsker([&](const QString &title, const QString &p) {
            prompt = title + "/" + p;
            return std::optional<QString>("1,250.5");
        });
        frm->N1->trigger();
        QCOMPARE(prompt, QStringLiteral("批量修改/入库成本价"));
        // Row 1 was not selected, so its price stays empty.
        QCOMPARE(column(previewSet(frm.get()), "CostPrice"), QStringList({"1250.5", "", "1250.5"}));
    }

    // Going back and forward again copies the sheet afresh: edits and the old mapping go.
    void backAndForwardRebuilds()
    {
        auto frm = makeImporter("employees");
        QVERIFY(advance(frm.get(), workbook({{"姓名", "联系电话"}, {"张三", "1"}, {"李四", "2"}}),
                        3));
        // The same ds pointer is read after going back and forward, so the rebuild must refill
        // this data set rather than replace it.
        TDataSet *ds = previewSet(frm.get());
        ds->First();
        ds->Edit();
        ds->FieldByName("Name")->setAsString("改过的");
        ds->Post();
        // Back from the preview returns to the mapping page, and Next regains its ordinary
        // caption.
        frm->PriBtn1->click();
        QCOMPARE(frm->PageIndex(), 2);
        QCOMPARE(frm->NxtBtn1->text(), QStringLiteral("下一步(&N)"));
        QVERIFY(frm->PriBtn1->isEnabled());
        // Target row 1 is the telephone field, second in the employee key order; unmapping it
        // leaves Tel empty after the rebuild.
        frm->setMappedColumn(1, QString()); // 联系电话 left empty
        frm->NxtBtn1->click();
        QCOMPARE(frm->PageIndex(), 3);
        // The edit to the first name is gone, because the preview is copied from the sheet again.
        QCOMPARE(column(ds, "Name"), QStringList({"张三", "李四"}));
        QCOMPARE(column(ds, "Tel"), QStringList({"", ""}));
        // Three Back clicks go from page 3 to page 0, where Back is disabled.
        frm->PriBtn1->click();
        frm->PriBtn1->click();
        frm->PriBtn1->click();
        QCOMPARE(frm->PageIndex(), 0);
        QVERIFY(!frm->PriBtn1->isEnabled());
    }

    // An insert refused on the fifth of ten rows stores none of them and says which row;
    // the next finish, once the cause is gone, inserts all ten.
    void failureInTheMiddleStoresNone()
    {
        Rows rows {QVariantList {"货号", "品名"}};
        // The codes are padded to two digits, G01 to G10, so the fifth data row is exactly G05.
        for (int i = 1; i <= 10; ++i)
            rows << QVariantList {QStringLiteral("G%1").arg(i, 2, 10, QChar('0')),
                                  QStringLiteral("货品%1").arg(i)};
        refuseCode("G05");
        auto frm = makeImporter("goods");
        QVERIFY(advance(frm.get(), workbook(rows), 3));
        finish(frm.get());
        // A refused save does not accept the dialog and keeps the wizard on the preview, ready for
        // another try.
        QVERIFY(frm->result() != int(QDialog::Accepted));
        QCOMPARE(frm->PageIndex(), 3);
        // The message counts data rows from 1, so the refused G05 is row 5.
        QVERIFY2(m_messages->texts().last().contains(QStringLiteral("第5行导入失败")),
                 qPrintable(m_messages->texts().last()));
        // Rows G01 to G04 were inserted before the refusal, yet none remain: the save is undone as
        // a whole.
        QCOMPARE(f.scalar("select count(*) from Ware").toInt(), 0);
        // The failed save leaves all ten preview rows in place for the next finish.
        QCOMPARE(frm->ImportableRows(), 10);

        allowCodes();
        finish(frm.get());
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        QCOMPARE(f.scalar("select count(*) from Ware").toInt(), 10);
        // max(Id) is 10 on an empty table, so the failed attempt used up no ids.
        QCOMPARE(f.scalar("select max(Id) from Ware").toInt(), 10);
        QCOMPARE(f.scalar("select Name from Ware where Code='G05'").toString(),
                 QStringLiteral("货品5"));
    }

    // Each fault marks its row with the reason and leaves it out; the good row goes in.
    void faultyRowsSkipped_data()
    {
        QTest::addColumn<QVariantList>("bad");
        QTest::addColumn<QString>("reason");
        // The bad row is always the second data row. The name is 31 characters against a limit of
        // 30, and a name of blanks counts as empty.
        QTest::newRow("name too long")
                << QVariantList {"B1", QString(31, QChar(u'长')), QVariant(), QVariant()}
                << "品名超过30个字符";
        QTest::newRow("name missing") << QVariantList {"B1", "  ", 3.0, "01"} << "品名不能为空";
        // A1 repeats the first data row, and OLD is inserted into the table by the test itself.
        QTest::newRow("code twice in the file")
                << QVariantList {"A1", "另一个", QVariant(), QVariant()} << "货号'A1'与第1行重复";
        QTest::newRow("code in the table")
                << QVariantList {"OLD", "重名", QVariant(), QVariant()} << "货号'OLD'已存在";
        // Class 09 does not exist, while 01 and 0101 do; the price case is a word instead of a
        // number.
        QTest::newRow("no such class")
                << QVariantList {"B1", "螺栓", QVariant(), "09"} << "类别编码'09'不存在";
        QTest::newRow("price no number") << QVariantList {"B1", "螺栓", "面议", QVariant()}
                                         << "入库成本价的值'面议'不是有效的数字";
    }
    void faultyRowsSkipped()
    {
        QFETCH(QVariantList, bad);
        QFETCH(QString, reason);
        f.exec("insert into Ware(Id, Code, Name) values (1, 'OLD', '旧货')");
        auto frm = makeImporter("goods");
        QVERIFY(advance(frm.get(),
                        workbook({QVariantList {"货号", "品名", "入库成本价", "ClassId(Id号)"},
                                  {"A1", "螺钉", 1.5, "0101"},
                                  bad}),
                        3));
        // RowProblem takes a preview row from 0; the good row has no problem.
        QCOMPARE(frm->RowProblem(0), QString());
        QCOMPARE(frm->RowProblem(1), reason);
        QCOMPARE(previewSet(frm.get())->FieldByName("ImportError")->DisplayLabel(),
                 QStringLiteral("错误原因"));
        // The reason column is the grid's first column.
        QCOMPARE(frm->DBGrid1->Column(0)->TitleCaption(), QStringLiteral("错误原因"));
        QCOMPARE(frm->lblSummary1->text(), QStringLiteral("将导入1行,跳过1行"));
        // Saving the errors is offered only while some row has a problem.
        QVERIFY(frm->btnSaveErrors1->isEnabled());
        // The yes answer goes to the warning about faulty rows, which comes first; the save then
        // goes ahead with the good row only.
        m_messages->answers = {true};
        finish(frm.get());
        QVERIFY(m_messages->texts().first().contains(QStringLiteral("有1行数据有错误")));
        QCOMPARE(tableColumn("select Code from Ware order by Id"), QStringList({"OLD", "A1"}));
    }

    // What the preview's columns tell a user: the class column by what it holds, and a
    // reason longer than its column in full when the mouse rests on it.
    void previewReadsForTheUser()
    {
        auto frm = makeImporter("goods");
        QVERIFY(advance(frm.get(),
                        workbook({QVariantList {"货号", "品名", "入库成本价", "ClassId(Id号)"},
                                  {"A1", QVariant(), "面议", "0101"}}),
                        3));
        TqxDBGrid *grid = frm->DBGrid1;
        TDataSet *ds = previewSet(frm.get());
        // The class column is titled by what it holds, class codes, not by the raw field name.
        QCOMPARE(grid->FindColumn(ds->FieldByName("ClassId"))->TitleCaption(),
                 QStringLiteral("类别编码"));
        // A tooltip needs a shown and exposed widget, so the form is shown before the hover events
        // are sent.
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
        const QString reason = frm->RowProblem(0);
        // The two problems of one row are joined with "; ", the name problem first and the price
        // problem second.
        QCOMPARE(reason, QStringLiteral("品名不能为空; 入库成本价的值'面议'不是有效的数字"));
        // Cell (0, 0) is the reason column, whose text is longer than the column is wide.
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QHelpEvent hover(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &hover);
        // QTRY_COMPARE waits for the tooltip, because the tooltip appears through the event loop
        // and not during sendEvent.
        QTRY_COMPARE(QToolTip::text(), reason);
        // A cell whose text fits shows no tip.
        const QRect code = grid->visualRect(
                grid->model()->index(0, grid->FindColumn(ds->FieldByName("Code"))->Index()));
        // The short code A1 fits its cell, so hovering over it must clear the tip.
        QHelpEvent fits(QEvent::ToolTip, code.center(), grid->viewport()->mapToGlobal(code.center()));
        QApplication::sendEvent(grid->viewport(), &fits);
        QTRY_VERIFY(QToolTip::text().isEmpty());
    }

    // Correcting the fault in the preview lets the row in.
    void correctedRowGoesIn()
    {
        auto frm = makeImporter("goods");
        QVERIFY(advance(
                frm.get(),
                workbook({QVariantList {"货号", "品名", "入库成本价"}, {"A1", "螺钉", "面议"}}),
                3));
        // The non-numeric price makes the only row a skipped one.
        QCOMPARE(frm->SkippedRows(), 1);
        TDataSet *ds = previewSet(frm.get());
        ds->First();
        ds->Edit();
        ds->FieldByName("CostPrice")->setAsFloat(2.5);
        // Posting the edit checks the row again, so its problem and the skipped count both clear
        // without leaving the page.
        ds->Post();
        QCOMPARE(frm->RowProblem(0), QString());
        QCOMPARE(frm->SkippedRows(), 0);
        finish(frm.get());
        QCOMPARE(f.scalar("select CostPrice from Ware where Code='A1'").toDouble(), 2.5);
    }

    // Cancelling the copy leaves the wizard on the mapping page with no preview; cancelling
    // the save writes nothing, and a later finish writes every row.
    void cancel_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("while copying") << 2;
        QTest::newRow("while saving") << 3;
    }
    void cancel()
    {
        QFETCH(int, page);
        auto frm = makeImporter("employees");
        QVERIFY(advance(frm.get(), workbook({{"姓名"}, {"甲"}, {"乙"}, {"丙"}}), page));
        // The probe returns false from position 2 on; the wizard treats that as a cancel partway
        // through the three rows.
        TDataImporterFrm::SetProgressProbe([](int position, int) { return position < 2; });
        frm->NxtBtn1->click();
        QCOMPARE(frm->PageIndex(), page);
        QCOMPARE(f.scalar("select count(*) from employee").toInt(), 0);
        if (page == 2) {
            // A copy cancelled on the mapping page leaves the preview empty.
            QCOMPARE(previewSet(frm.get())->RecordCount(), 0);
            return;
        }
        QCOMPARE(m_messages->texts().last(), QStringLiteral("\r\n导入已取消,没有导入任何数据.\t"));
        QVERIFY(frm->result() != int(QDialog::Accepted));
        // With the probe cleared, finish saves all three rows: the cancelled save wrote nothing
        // and kept the preview.
        TDataImporterFrm::SetProgressProbe({});
        finish(frm.get());
        QCOMPARE(tableColumn("select Name from employee order by Id"),
                 QStringList({"甲", "乙", "丙"}));
    }

    // The message that ends a save stands alone: the run's progress (the bar and the dialog,
    // which shows itself once its delay has passed in any event loop, the message box's
    // included, and then takes the box's input) has ended before the message is shown.
    void progressEndsBeforeTheClosingMessage_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << "success" << "导入非常成功";
        QTest::newRow("cancelled") << "cancelled" << "导入已取消";
        QTest::newRow("refused") << "refused" << "全部导入已撤消";
    }
    void progressEndsBeforeTheClosingMessage()
    {
        QFETCH(QString, ending);
        QFETCH(QString, message);
        // G2 is the second data row, so the refusal comes after G1 has been inserted.
        if (ending == "refused")
            refuseCode("G2");
        auto frm = makeImporter("goods");
        QVERIFY(advance(frm.get(), workbook({{"货号", "品名"}, {"G1", "甲"}, {"G2", "乙"}}), 3));
        if (ending == "cancelled")
            TDataImporterFrm::SetProgressProbe([](int position, int) { return position < 2; });
        QStringList seen;
        // The previous responder is kept and restored by the scope guard, so the fixture's
        // recorder answers again after this test.
        const MessageResponder recorder = SetMessageResponder([&](MsgKind, const QString &text) {
            // When each message appears, the responder checks whether the progress bar or any
            // top-level progress dialog is still visible, and marks the text if so.
            bool running = !frm->ProgressBar1->isHidden();
            for (QWidget *w : QApplication::topLevelWidgets())
                running |= qobject_cast<QProgressDialog *>(w) && w->isVisible();
            seen << text + (running ? " (progress still running)" : "");
            return true;
        });
        const auto restore = qScopeGuard([&] { SetMessageResponder(recorder); });
        finish(frm.get());
        // Each ending shows exactly one message.
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().contains(message), qPrintable(seen.first()));
        QVERIFY2(!seen.first().endsWith(" (progress still running)"), qPrintable(seen.first()));
    }

    // The rows left out go to a workbook with their reasons, under the fields' captions, a
    // refused cell as it was typed.
    void errorWorkbook()
    {
        auto frm = makeImporter("goods");
        // A1 is valid, A2 lacks a name, and A3 has a word as its price, so two rows go to the
        // error workbook.
        QVERIFY(advance(frm.get(),
                        workbook({QVariantList {"货号", "品名", "入库成本价"},
                                  {"A1", "螺钉", 1.5},
                                  {"A2", QVariant(), 2.0},
                                  {"A3", "螺母", "面议"}}),
                        3));
        const QString out = m_dir->filePath("errors");
        // The file asker returns the path only for a save dialog offering xlsx, and an empty
        // string, as for a cancelled dialog, otherwise. The path has no suffix, and the file is
        // opened with ".xlsx" added.
        TDataImporterFrm::SetFileAsker([&](QWidget *, bool save, const QString &filter) {
            return save && filter.contains("xlsx") ? out : QString();
        });
        frm->btnSaveErrors1->click();
        auto book = TWorkbook::open(out + ".xlsx");
        const TSheetTable sheet = book->readSheet(book->sheetNames().first());
        // The columns are all the field captions in table order, with the reason column last.
        QCOMPARE(sheet.columns.first(), QStringLiteral("助查码"));
        QCOMPARE(sheet.columns.last(), QStringLiteral("错误原因"));
        QCOMPARE(sheet.rows.size(), 2);
        const int code = int(sheet.columns.indexOf("货号"));
        const int price = int(sheet.columns.indexOf("入库成本价"));
        QCOMPARE(sheet.rows.at(0).at(code).toString(), QStringLiteral("A2"));
        QCOMPARE(sheet.rows.at(0).last().toString(), QStringLiteral("品名不能为空"));
        // A price that was a number stays a number, while the refused text 面议 is written back as
        // typed.
        QCOMPARE(sheet.rows.at(0).at(price).toDouble(), 2.0);
        QCOMPARE(sheet.rows.at(1).at(price).toString(), QStringLiteral("面议"));
        QCOMPARE(sheet.rows.at(1).last().toString(),
                 QStringLiteral("入库成本价的值'面议'不是有效的数字"));
    }

    // The first page stays with a message for a missing file and for a file that is no
    // workbook.
    void firstPageRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The %1 is filled with the path before the message is checked; the no-workbook case
        // checks only that the path appears.
        QTest::newRow("missing") << "missing.xls" << QByteArray() << "源文件%1不存在,请检查.";
        QTest::newRow("no workbook") << "notes.xls" << QByteArray("just some text\n") << "";
    }
    void firstPageRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString path = m_dir->filePath(name);
        // The missing case writes no file at all.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        auto frm = makeImporter("goods");
        // Asking only for page 1 is enough: the wizard must refuse to leave page 0.
        QVERIFY(!advance(frm.get(), path, 1));
        QCOMPARE(frm->PageIndex(), 0);
        // Each refusal shows exactly one message.
        QCOMPARE(m_messages->count(), 1);
        if (!message.isEmpty())
            QVERIFY(m_messages->texts().first().contains(message.arg(path)));
        else
            QVERIFY(m_messages->texts().first().contains(path));
    }

    // What a cell becomes in the table: numbers as their plain digits in a code, numbers
    // typed as text (full-width, with separators) as numbers, blanks trimmed.
    void conversions_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("code typed as number")
                << "货号" << QVariant(123.0) << "Code" << QVariant("123");
        QTest::newRow("long code as number")
                << "条码" << QVariant(6901234567892.0) << "Barcode" << QVariant("6901234567892");
        // Codes are trimmed and turned into half-width text, while a model number is only trimmed
        // and keeps its full-width characters.
        QTest::newRow("full-width code")
                << "货号" << QVariant(" ＡＢ－１２ ") << "Code" << QVariant("AB-12");
        QTest::newRow("name keeps full-width")
                << "型号" << QVariant(" Ｍ８×２０ ") << "PartNo" << QVariant("Ｍ８×２０");
        QTest::newRow("price as text")
                << "入库成本价" << QVariant("12.50") << "CostPrice" << QVariant(12.5);
        QTest::newRow("price with separators")
                << "销售建议价1" << QVariant("1,234.5") << "SalePrice1" << QVariant(1234.5);
        QTest::newRow("price in full-width digits")
                << "对内结算价" << QVariant("１２３") << "InnerPrice" << QVariant(123.0);
        QTest::newRow("rate as text")
                << "销售提成率" << QVariant("5") << "ProfitRate" << QVariant(5);
        QTest::newRow("decimal price")
                << "销售建议价2" << QVariant(0.1) << "SalePrice2" << QVariant(0.1);
    }
    void conversions()
    {
        QFETCH(QString, title);
        QFETCH(QVariant, cell);
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        auto frm = makeImporter("goods");
        // The name column is there so the row is valid and the converted cell alone decides the
        // outcome.
        QVERIFY(advance(frm.get(), workbook({QVariantList {"品名", title}, {"货品", cell}}), 3));
        QCOMPARE(frm->RowProblem(0), QString());
        finish(frm.get());
        const QVariant got = f.scalar(QStringLiteral("select %1 from Ware").arg(column));
        // Text columns are compared as strings and others as doubles, since the stored number may
        // come back as an integer or a real.
        if (stored.typeId() == QMetaType::QString)
            QCOMPARE(got.toString(), stored.toString());
        else
            QCOMPARE(got.toDouble(), stored.toDouble());
    }

    // The conversions' own edges, without a workbook.
    void convertValue_data()
    {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<int>("type"); // 0 text, 1 code, 2 float, 3 integer
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("123.0 as text") << QVariant(123.0) << 0 << QVariant("123") << true;
        QTest::newRow("large number")
                << QVariant(123456789012345.0) << 1 << QVariant("123456789012345") << true;
        QTest::newRow("fraction") << QVariant(2.75) << 0 << QVariant("2.75") << true;
        QTest::newRow("small fraction") << QVariant(0.0005) << 0 << QVariant("0.0005") << true;
        QTest::newRow("ideographic blanks")
                << QVariant("\u3000甲\u3000") << 0 << QVariant("甲") << true;
        QTest::newRow("blank is empty") << QVariant("   ") << 2 << QVariant() << true;
        QTest::newRow("currency sign") << QVariant("￥12.5") << 2 << QVariant(12.5) << true;
        // A comma that does not group thousands, as in "1,5", is rejected, while "1,234.5" is
        // accepted.
        QTest::newRow("not grouped comma") << QVariant("1,5") << 2 << QVariant() << false;
        QTest::newRow("words") << QVariant("abc") << 2 << QVariant() << false;
        QTest::newRow("whole rate") << QVariant(5.0) << 3 << QVariant(5) << true;
        // An integer field accepts 5.0 as 5 but refuses 5.5.
        QTest::newRow("fractional rate") << QVariant(5.5) << 3 << QVariant() << false;
    }
    void convertValue()
    {
        QFETCH(QVariant, cell);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(bool, ok);
        TWareSet set;
        // Types 0 and 1 both use the code field and differ only in the flag passed below; type 2
        // uses a float field and type 3 uses the integer rate field.
        TField *field = type <= 1 ? static_cast<TField *>(set.CodeFld)
                : type == 2       ? static_cast<TField *>(set.CostPriceFld)
                                  : static_cast<TField *>(set.ProfitRateFld);
        // The third argument is true only for type 1, which keeps a large number such as
        // 123456789012345 as its plain digits.
        const TImportValue got = ConvertImportValue(field, cell, type == 1);
        QCOMPARE(got.ok, ok);
        // A failed or blank conversion leaves the value null, so only non-null values are compared
        // as text.
        QCOMPARE(got.value.isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(got.value.toString(), value.toString());
    }
};

QTEST_MAIN(TestImporter)
#include "test_importer.moc"
