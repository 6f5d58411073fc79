/*
 * Tests the shared display settings and the options window against a new database whose keyvalue
 * and options tables are emptied in init. The first group checks rounding and formatting by a
 * format string, the formats built from stored decimal counts, and the loading of captions and
 * price options into globals. The second group drives TOptionSettingFrm through real key and mouse
 * events: opening fills it from the stored lists and globals, Cancel discards, and OK validates
 * the decimal counts, then writes every key and then every list. init also installs an error
 * reporter that records exception texts and resets the globals the window reads; cleanup restores
 * the previous reporter.
 */
#include "TestSupport.h"
#include "controls/qxCtrls.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/OptionSetting.h"
#include "masterdata/SharedSettings.h"
#include "platform/core/Guard.h"

#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QtTest>

namespace {

QVariant scalar(const QString &sql)
{
    return gDatabase->Scalar(sql);
}

// The rows of a table as text, to see whether anything was written.
QStringList rows(const QString &sql)
{
    // Each row becomes its cells joined with '|', with a null cell shown as <null>, so whole
    // tables compare as string lists.
    QSqlQuery q = gDatabase->OpenQuery(sql);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList keyValueRows()
{
    return rows("select KeyId, Vstr, Vint, Vbool from keyvalue order by KeyId");
}

QStringList optionRows()
{
    // A list nobody filled may be null or empty; both read as an empty list.
    return rows("select Key, coalesce(List, '') from options order by Key");
}

// Writes a pick list row directly, bypassing the shared list set.
void addList(int key, const QString &text)
{
    gDatabase->Execute("insert into options(Key, List) values (:K, :L)",
                       {{"K", key}, {"L", text}});
}

// Types text as the keyboard would, one character at a time (Chinese included); a line
// break is the Enter key.
void typeText(QWidget *w, const QString &text)
{
    // Other characters are sent as text with an unknown key code, so characters that have no Qt
    // key, such as Chinese, still reach the widget.
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void clickRow(QListWidget *list, int row)
{
    // Clicks the centre of the row's rectangle in the viewport, so selection and focus change as
    // they would for a real click.
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // Selecting all and pressing Delete clears the box through key events; with empty text the box
    // is simply left cleared.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// The window shown and active, so that focus moves as it does for a user.
std::unique_ptr<TOptionSettingFrm> openWindow()
{
    auto frm = std::make_unique<TOptionSettingFrm>();
    frm->show();
    frm->activateWindow();
    // Focus changes need an active window; if it never becomes active, the test only warns and
    // goes on.
    if (!QTest::qWaitForWindowActive(frm.get()))
        qWarning("the option window did not become active");
    return frm;
}

// The texts of the message boxes, without the blank frame ShowInfo puts around them.
QStringList messageTexts(const MessageRecorder &recorder)
{
    QStringList texts = recorder.texts();
    for (QString &t : texts)
        t = t.trimmed();
    return texts;
}

// Looks the box up by object name; the test rows treat Edit1 as the quantity decimals box and
// Edit2 as the price decimals box.
QLineEdit *edit1(TOptionSettingFrm &frm)
{
    return frm.findChild<QLineEdit *>("Edit1");
}

QLineEdit *edit2(TOptionSettingFrm &frm)
{
    return frm.findChild<QLineEdit *>("Edit2");
}

} // namespace

class TestOptions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<MessageRecorder> messages;
    // Keeps whatever reporter was installed before init, so cleanup can put it back.
    ErrorReporter previousReporter;
    // Each exception text the code under test hands to the reporter, in order.
    QStringList reported;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // The window's rules are tested from an empty settings store, not from what a new
        // database starts with.
        gDatabase->Execute("delete from keyvalue");
        gDatabase->Execute("delete from options");
        messages = std::make_unique<MessageRecorder>();
        reported.clear();
        // The lambda captures this, so cleanup must restore the previous reporter before the test
        // object's state is reset.
        previousReporter = SetErrorReporter([this](QObject *, const std::exception &e) {
            reported << QString::fromUtf8(e.what());
        });
        // Operator sa, no captions, both price options 0 and formats with no decimal places: the
        // state each window test starts from.
        gOperator->Clear();
        gOperator->LoginId = "sa";
        gWareLabels = TWareLabels();
        gOrderPriceOption = 0;
        gSalePriceOption = 0;
        gQtyFormat = gPriceFormat = "0.";
    }
    void cleanup()
    {
        SetErrorReporter(std::move(previousReporter));
        messages.reset();
        db.reset();
        gOperator->Clear();
    }

    // ---- the shared settings ------------------------------------------------------------

    void roundByFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("rounded");
        QTest::addColumn<QString>("text");

        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        QTest::newRow("half, no places") << 2.5 << "0." << 3.0 << "3";
        QTest::newRow("negative half, no places") << -2.5 << "0." << -3.0 << "-3";
        QTest::newRow("below half") << 0.49 << "0." << 0.0 << "0";
        QTest::newRow("half at two places") << 0.125 << "0.00" << 0.13 << "0.13";
        QTest::newRow("negative half at two places") << -0.125 << "0.00" << -0.13 << "-0.13";
        // Binary values a hair below the half they are written as.
        QTest::newRow("2.675") << 2.675 << "0.00" << 2.68 << "2.68";
        QTest::newRow("-2.675") << -2.675 << "0.00" << -2.68 << "-2.68";
        QTest::newRow("1.005") << 1.005 << "0.00" << 1.01 << "1.01";
        QTest::newRow("1.2345 to three") << 1.2345 << "0.000" << 1.235 << "1.235";
        // In a large value the half still rounds up, although fewer binary digits are left for the
        // fraction.
        QTest::newRow("large amount") << 123456.785 << "0.00" << 123456.79 << "123456.79";
        // Rounding can add a digit: 9.995 becomes 10.00, and the text keeps both places.
        QTest::newRow("carry into a new digit") << 9.995 << "0.00" << 10.0 << "10.00";
        QTest::newRow("small half") << 0.0005 << "0.000" << 0.001 << "0.001";
        // -0.004 rounds to zero, which must come back as +0 and print without a minus sign.
        QTest::newRow("negative rounds to zero") << -0.004 << "0.00" << 0.0 << "0.00";
        QTest::newRow("eight places") << 0.123456785 << "0.00000000" << 0.12345679
                                      << "0.12345679";
        // The text is padded to the format's places, so 1.5 prints as 1.500.
        QTest::newRow("whole value keeps its zeros") << 1.5 << "0.000" << 1.5 << "1.500";
        // 1e20 has no fraction to round and is printed with all its digits, not in exponent form.
        QTest::newRow("beyond the value's precision") << 1e20 << "0.00" << 1e20
                                                      << "100000000000000000000.00";
    }
    void roundByFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(double, rounded);
        QFETCH(QString, text);
        const double got = RoundByFormat(value, format);
        QCOMPARE(got, rounded);
        // Fails only for negative zero, where the sign bit is set and the value compares equal to
        // zero.
        QVERIFY(!std::signbit(got) || got != 0); // never -0
        QCOMPARE(FormatByFormat(value, format), text);
    }

    void displayFormats_data()
    {
        QTest::addColumn<QVariant>("qtyPlaces"); // null: no row for the key
        QTest::addColumn<QVariant>("pricePlaces");
        QTest::addColumn<QString>("qtyFormat");
        QTest::addColumn<QString>("priceFormat");

        QTest::newRow("no rows") << QVariant() << QVariant() << "0." << "0.";
        QTest::newRow("three and two") << QVariant(3) << QVariant(2) << "0.000" << "0.00";
        // Eight is the largest count kept; zero gives the bare '0.' format with no places.
        QTest::newRow("the most") << QVariant(8) << QVariant(0) << "0.00000000" << "0.";
        // Counts an older program or a damaged row may hold.
        QTest::newRow("too many") << QVariant(100) << QVariant(9) << "0.00000000"
                                  << "0.00000000";
        // Negative counts fall back to no places.
        QTest::newRow("negative") << QVariant(-1) << QVariant(-5) << "0." << "0.";
    }
    void displayFormats()
    {
        QFETCH(QVariant, qtyPlaces);
        QFETCH(QVariant, pricePlaces);
        QFETCH(QString, qtyFormat);
        QFETCH(QString, priceFormat);
        if (!qtyPlaces.isNull())
            gKeyValues->SetInt(SettingKey::QtyDecimals, qtyPlaces.toInt());
        if (!pricePlaces.isNull())
            gKeyValues->SetInt(SettingKey::PriceDecimals, pricePlaces.toInt());
        // Cleared first to show that BuildDisplayFormats sets the money format itself, to two
        // places here.
        gMoneyFormat.clear();
        BuildDisplayFormats();
        QCOMPARE(gQtyFormat, qtyFormat);
        QCOMPARE(gPriceFormat, priceFormat);
        QCOMPARE(gMoneyFormat, QStringLiteral("0.00"));
        // FormatPlaces counts the digits after the point: '0.000' has size 5, so 3; '0.' gives 0.
        QCOMPARE(FormatPlaces(gQtyFormat), qtyFormat.size() - 2);
    }

    void loadSharedSettings()
    {
        // Nine captions stored in consecutive keys from WareLabelFirst, in the same order as the
        // gWareLabels fields compared below.
        const QStringList captions {"名称", "型号", "商标", "包装", "色", "尺寸", "图", "码", "计量"};
        for (int i = 0; i < captions.size(); ++i)
            gKeyValues->SetStr(SettingKey::WareLabelFirst + i, captions.at(i));
        gKeyValues->SetInt(SettingKey::OrderPriceOption, 1);
        gKeyValues->SetInt(SettingKey::SalePriceOption, 0);
        // A stale value in the global, to show that LoadSharedSettings overwrites it with the
        // stored 0.
        gSalePriceOption = 7;

        LoadSharedSettings();
        const QStringList loaded {gWareLabels.Name,  gWareLabels.PartNo, gWareLabels.Brand,
                                  gWareLabels.Package, gWareLabels.Color, gWareLabels.Size,
                                  gWareLabels.Prop,  gWareLabels.Barcode, gWareLabels.Unit};
        QCOMPARE(loaded, captions);
        QCOMPARE(gOrderPriceOption, 1);
        QCOMPARE(gSalePriceOption, 0);
    }

    // ---- the window ---------------------------------------------------------------------

    void openingFillsUpLists_data()
    {
        QTest::addColumn<int>("existing");
        QTest::addColumn<int>("after");
        // The window tops the stored lists up to three rows; more than three are kept as they are.
        QTest::newRow("none") << 0 << 3;
        QTest::newRow("one") << 1 << 3;
        QTest::newRow("more than three stay") << 4 << 4;
    }
    void openingFillsUpLists()
    {
        QFETCH(int, existing);
        QFETCH(int, after);
        for (int i = 0; i < existing; ++i)
            addList(i, QStringLiteral("表%1").arg(i));
        {
            // Opening alone creates the missing rows, so the count is three even after Cancel.
            auto frm = openWindow();
            frm->CancelBtn1->click();
            QCOMPARE(frm->result(), int(QDialog::Rejected));
        }
        QCOMPARE(scalar("select count(*) from options").toInt(), after);
        // An existing list keeps its text through the fill-up.
        if (existing > 0)
            QCOMPARE(gPickListSet->GetList(0), QStringLiteral("表0"));
        QCOMPARE(gPickListSet->Count(), after);
    }

    void openingShowsStoredValues()
    {
        // One list with two lines separated by a newline, shown as two lines in the memo.
        addList(0, "箱\n个");
        gKeyValues->SetInt(SettingKey::QtyDecimals, 3);
        // A count the window does not offer shows as the nearest it does.
        gKeyValues->SetInt(SettingKey::PriceDecimals, 12);
        gWareLabels.Name = "名称";
        gWareLabels.Unit = "计量";
        gOrderPriceOption = 1;
        gSalePriceOption = 0;

        auto frm = openWindow();
        QCOMPARE(frm->objectName(), QStringLiteral("OptionSettingFrm"));
        QCOMPARE(frm->windowTitle(), QStringLiteral("选项"));
        QCOMPARE(frm->PageControl1->currentIndex(), 0);
        QCOMPARE(frm->PageControl1->tabText(2), QStringLiteral("其他配置"));
        QCOMPARE(frm->ListBox1->count(), 3);
        QCOMPARE(frm->ListBox1->item(2)->text(), QStringLiteral("运输商"));
        QCOMPARE(frm->ListBox1->currentRow(), 0);
        QCOMPARE(frm->Memo1->toPlainText(), QStringLiteral("箱\n个"));
        QCOMPARE(edit1(*frm)->text(), QStringLiteral("3"));
        QCOMPARE(edit2(*frm)->text(), QStringLiteral("8"));
        QCOMPARE(frm->edtWareName1->text(), QStringLiteral("名称"));
        QCOMPARE(frm->edtWareUnit1->text(), QStringLiteral("计量"));
        QCOMPARE(frm->rgOrderpriceOptions1->ItemIndex(), 1);
        QCOMPARE(frm->rgSalepriceOptions1->ItemIndex(), 0);
        QCOMPARE(frm->rgSalepriceOptions1->Items().at(1), QStringLiteral("自动引用上次报价"));

        // Tab goes through the caption boxes in the order of their settings keys.
        const QStringList order {"edtWareName1",  "edtWarePartNo1", "edtWareBrand1",
                                 "edtWarePackage1", "edtWareColor1", "edtWareSize1",
                                 "edtWareProp1",  "edtWareBarcode1", "edtWareUnit1"};
        QStringList chain;
        // Follows the focus chain from the name box and keeps only caption boxes until all nine
        // have been seen; other widgets in between are skipped.
        for (QWidget *w = frm->edtWareName1; chain.size() < order.size();
             w = w->nextInFocusChain()) {
            if (w->objectName().startsWith("edtWare"))
                chain << w->objectName();
        }
        QCOMPARE(chain, order);
        frm->CancelBtn1->click();
    }

    void memoTypingAndCancel()
    {
        addList(0, "箱");
        addList(1, "★");
        addList(2, "顺丰");
        // Both tables are captured before the window opens, to compare after Cancel.
        const QStringList before = optionRows();
        const QStringList keysBefore = keyValueRows();
        {
            auto frm = openWindow();
            frm->Memo1->setFocus();
            // Ctrl+End puts the cursor after the existing text, so the typed line is appended.
            QTest::keyClick(frm->Memo1, Qt::Key_End, Qt::ControlModifier);
            typeText(frm->Memo1, "\n个");
            // Leaving the memo stores into the window's copy of the list.
            clickRow(frm->ListBox1, 1);
            QCOMPARE(frm->Memo1->toPlainText(), QStringLiteral("★"));
            QCOMPARE(gPickListSet->GetList(0), QStringLiteral("箱\n个"));
            retype(frm->edtWareBrand1, "X");
            retype(edit1(*frm), "4");
            frm->CancelBtn1->click();
            // Cancel hides the window as well as rejecting it.
            QVERIFY(!frm->isVisible());
        }
        // Nothing reached the database, and the shared copy was read again.
        QCOMPARE(optionRows(), before);
        QCOMPARE(keyValueRows(), keysBefore);
        QCOMPARE(gPickListSet->GetList(0), QStringLiteral("箱"));
        // Caption and decimal edits made in the window do not reach the globals on Cancel.
        QCOMPARE(gWareLabels.Brand, QString());
        QCOMPARE(gQtyFormat, QStringLiteral("0."));
    }

    void memoTypingReachesItsList_data()
    {
        QTest::addColumn<bool>("okByMouse");
        QTest::newRow("OK clicked") << true;
        // A script pressing OK leaves the focus where it is.
        QTest::newRow("OK pressed with the focus still in the memo") << false;
    }
    void memoTypingReachesItsList()
    {
        QFETCH(bool, okByMouse);
        addList(0, "箱");
        addList(1, "★");
        addList(2, "顺丰");
        {
            auto frm = openWindow();
            clickRow(frm->ListBox1, 2);
            QCOMPARE(frm->Memo1->toPlainText(), QStringLiteral("顺丰"));
            frm->Memo1->setFocus();
            QTest::keyClick(frm->Memo1, Qt::Key_End, Qt::ControlModifier);
            typeText(frm->Memo1, "\n德邦");
            // By mouse, clicking another row first stores the memo; by click() the focus never
            // leaves the memo, so OK itself has to store the memo's text.
            if (okByMouse) {
                clickRow(frm->ListBox1, 0);
                QCOMPARE(frm->Memo1->toPlainText(), QStringLiteral("箱"));
                QTest::mouseClick(frm->OkBtn1, Qt::LeftButton);
            } else {
                QCOMPARE(QApplication::focusWidget(), frm->Memo1);
                frm->OkBtn1->click();
            }
            QCOMPARE(frm->result(), int(QDialog::Accepted));
            // A successful OK shows no message.
            QVERIFY(messageTexts(*messages).isEmpty());
        }
        // Only list 2 changed, and its added line is kept after a newline.
        QCOMPARE(optionRows(),
                 QStringList({"0|箱", "1|★", "2|顺丰\n德邦"}));
        QCOMPARE(gPickListSet->GetList(2), QStringLiteral("顺丰\n德邦"));
    }

    void decimalPlacesApplyAtOnce_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("qtyFormat");
        QTest::addColumn<QString>("priceFormat");
        QTest::newRow("quantities 3") << "Edit1" << "3" << "0.000" << "0.00";
        QTest::newRow("quantities 0") << "Edit1" << "0" << "0." << "0.00";
        QTest::newRow("prices 8") << "Edit2" << "8" << "0." << "0.00000000";
    }
    void decimalPlacesApplyAtOnce()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, qtyFormat);
        QFETCH(QString, priceFormat);
        // Price places start at 2, so rows that change only quantities keep the price format at
        // 0.00.
        gKeyValues->SetInt(SettingKey::PriceDecimals, 2);
        auto frm = openWindow();
        // Switches to the page holding the decimal boxes before typing into them.
        frm->PageControl1->setCurrentWidget(frm->TabSheet3);
        retype(frm->findChild<QLineEdit *>(box), typed);
        QTest::mouseClick(frm->OkBtn1, Qt::LeftButton);
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        QCOMPARE(gQtyFormat, qtyFormat);
        QCOMPARE(gPriceFormat, priceFormat);
        // Both the settings store and the table hold the new counts; KeyId 7 is read straight from
        // the table for the price places.
        QCOMPARE(gKeyValues->GetInt(SettingKey::QtyDecimals), FormatPlaces(qtyFormat));
        QCOMPARE(scalar("select Vint from keyvalue where KeyId=7").toInt(),
                 FormatPlaces(priceFormat));
    }

    void upDownStaysInRange()
    {
        auto frm = openWindow();
        // The up-down control is attached to Edit1 and bounded from 0 to 8.
        auto *upDown = frm->findChild<TUpDownEdit *>("UpDown1");
        QVERIFY(upDown);
        QCOMPARE(upDown->Edit(), edit1(*frm));
        upDown->setPosition(8);
        // Stepping past either end stays at the bound.
        upDown->stepBy(1);
        QCOMPARE(upDown->Position(), std::optional<int>(8));
        upDown->setPosition(0);
        upDown->stepBy(-1);
        QCOMPARE(upDown->Position(), std::optional<int>(0));
        // From a typed value out of range the arrows come back into it.
        retype(edit1(*frm), "40");
        // 40 lies above the range; one step down gives 8, the top, rather than 39.
        upDown->stepBy(-1);
        QCOMPARE(upDown->Position(), std::optional<int>(8));
        // Letters cannot be typed at all.
        retype(edit1(*frm), "a2");
        // Only the digit survives typing 'a2'.
        QCOMPARE(edit1(*frm)->text(), QStringLiteral("2"));
        frm->CancelBtn1->click();
    }

    void decimalPlacesRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        const QString qty = "数量的小数位数必须是0到8之间的整数。";
        const QString price = "单价的小数位数必须是0到8之间的整数。";
        QTest::newRow("quantities 9") << "Edit1" << "9" << qty;
        QTest::newRow("quantities -1") << "Edit1" << "-1" << qty;
        // An empty box is refused just like an out-of-range count.
        QTest::newRow("quantities empty") << "Edit1" << "" << qty;
        QTest::newRow("prices 9") << "Edit2" << "9" << price;
        QTest::newRow("prices 100") << "Edit2" << "100" << price;
    }
    void decimalPlacesRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        addList(0, "箱");
        gWareLabels.Brand = "品牌";
        const QStringList keysBefore = keyValueRows();
        auto frm = openWindow();
        // Taken after opening, because opening itself fills up the lists to three.
        const QStringList listsBefore = optionRows();
        frm->Memo1->setFocus();
        typeText(frm->Memo1, "个");
        retype(frm->edtWareBrand1, "Y");
        retype(frm->findChild<QLineEdit *>(box), typed);
        // Moves to another page, so the check below can see the window go back to the decimal
        // page.
        frm->PageControl1->setCurrentWidget(frm->TabSheet1);
        QTest::mouseClick(frm->OkBtn1, Qt::LeftButton);

        // Exactly one message, naming which count is wrong.
        QCOMPARE(messageTexts(*messages), QStringList {message});
        QVERIFY(frm->isVisible());
        QCOMPARE(frm->result(), int(QDialog::Rejected));
        // The user's value stays, on its page, ready to be corrected.
        QCOMPARE(frm->findChild<QLineEdit *>(box)->text(), typed);
        QCOMPARE(frm->PageControl1->currentWidget(), frm->TabSheet3);
        // A refusal writes nothing: keys, lists and globals keep their earlier values, including
        // the typed memo text and caption.
        QCOMPARE(keyValueRows(), keysBefore);
        QCOMPARE(optionRows(), listsBefore);
        QCOMPARE(gWareLabels.Brand, QStringLiteral("品牌"));
        QCOMPARE(gQtyFormat, QStringLiteral("0."));

        // Corrected, the same window saves.
        retype(frm->findChild<QLineEdit *>(box), "2");
        QTest::mouseClick(frm->OkBtn1, Qt::LeftButton);
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        QCOMPARE(gWareLabels.Brand, QStringLiteral("Y"));
        // The memo text was typed without Ctrl+End, so it went in before the existing text.
        QCOMPARE(optionRows().first(), QStringLiteral("0|个箱"));
    }

    void clearedCaptionIsStored()
    {
        // Offsets 2 and 3 from WareLabelFirst are read back below as the brand (KeyId 12) and the
        // package caption.
        gKeyValues->SetStr(SettingKey::WareLabelFirst + 2, "牌子");
        gKeyValues->SetStr(SettingKey::WareLabelFirst + 3, "外包装");
        LoadSharedSettings();
        auto frm = openWindow();
        QCOMPARE(frm->edtWareBrand1->text(), QStringLiteral("牌子"));
        frm->PageControl1->setCurrentWidget(frm->TabSheet2);
        retype(frm->edtWareBrand1, "");
        QTest::mouseClick(frm->OkBtn1, Qt::LeftButton);
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        // An emptied caption is written as empty text, not skipped, so the old brand text is gone.
        QCOMPARE(scalar("select Vstr from keyvalue where KeyId=12").toString(), QString());
        QCOMPARE(gWareLabels.Brand, QString());
        QCOMPARE(gWareLabels.Package, QStringLiteral("外包装"));
        // A goods set built afterwards takes the new captions.
        TWareSet wares;
        // The caption that was not edited is written back unchanged and taken by a newly built
        // set.
        QCOMPARE(wares.PackageFld->DisplayLabel(), QStringLiteral("外包装"));
    }

    void okWithoutChangeRewritesEverything()
    {
        gKeyValues->SetInt(SettingKey::QtyDecimals, 2);
        gKeyValues->SetStr(SettingKey::WareLabelFirst, "名称");
        gKeyValues->SetInt(SettingKey::SalePriceOption, 1);
        LoadSharedSettings();
        addList(0, "箱");
        // List 1 exists with empty text; list 2 is created when the window opens.
        addList(1, QString());
        auto frm = openWindow();
        // Another workstation changes values while the window is open: OK writes back what
        // the window shows, every key and every list.
        gDatabase->Execute("update keyvalue set Vstr='别处' where KeyId=10");
        gDatabase->Execute("update keyvalue set Vint=5 where KeyId=6");
        gDatabase->Execute("update options set List='别处' where Key=0");
        gDatabase->Execute("update options set List='别处' where Key in (1, 2)");
        QTest::mouseClick(frm->OkBtn1, Qt::LeftButton);
        QCOMPARE(frm->result(), int(QDialog::Accepted));

        // All thirteen keys the window writes are present after OK, including ones never set
        // before, such as the price places.
        QCOMPARE(scalar("select count(*) from keyvalue where KeyId in "
                        "(6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20)")
                         .toInt(),
                 13);
        // The values changed elsewhere are overwritten with what the window showed: the name
        // caption and quantity places 2.
        QCOMPARE(scalar("select Vstr from keyvalue where KeyId=10").toString(), QStringLiteral("名称"));
        QCOMPARE(scalar("select Vint from keyvalue where KeyId=6").toInt(), 2);
        // Price places were never stored, so the window showed and wrote 0.
        QCOMPARE(scalar("select Vint from keyvalue where KeyId=7").toInt(), 0);
        QCOMPARE(scalar("select Vint from keyvalue where KeyId=19").toInt(), 0);
        QCOMPARE(scalar("select Vint from keyvalue where KeyId=20").toInt(), 1);
        // Keys 5, 8 and 9 are not among those the window writes, so none are created.
        QCOMPARE(scalar("select count(*) from keyvalue where KeyId in (9, 8, 5)").toInt(), 0);
        // Lists edited elsewhere are overwritten as well, and the empty ones come back empty.
        QCOMPARE(optionRows(), QStringList({"0|箱", "1|", "2|"}));
    }

    void priceOptionsStored()
    {
        auto frm = openWindow();
        frm->PageControl1->setCurrentWidget(frm->TabSheet3);
        // Selects the second choice of the order price group; the sale group stays at 0.
        frm->rgOrderpriceOptions1->click(1);
        QTest::mouseClick(frm->OkBtn1, Qt::LeftButton);
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        QCOMPARE(gOrderPriceOption, 1);
        QCOMPARE(gSalePriceOption, 0);
        QCOMPARE(scalar("select Vint from keyvalue where KeyId=19").toInt(), 1);
        QCOMPARE(scalar("select Vint from keyvalue where KeyId=20").toInt(), 0);
    }

    void databaseErrorKeepsWindowOpen_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("keysWritten");
        QTest::newRow("settings table fails first") << "keyvalue" << false;
        QTest::newRow("lists fail last") << "options" << true;
    }
    void databaseErrorKeepsWindowOpen()
    {
        QFETCH(QString, table);
        QFETCH(bool, keysWritten);
        addList(0, "箱");
        gKeyValues->SetStr(SettingKey::WareLabelFirst + 2, "品牌");
        LoadSharedSettings();
        auto frm = openWindow();
        retype(frm->edtWareBrand1, "Z");
        retype(edit1(*frm), "3");
        // Dropping one table makes its writes fail: keyvalue fails before anything is written,
        // options only after all keys have been written.
        gDatabase->Execute("drop table " + table);

        QTest::mouseClick(frm->OkBtn1, Qt::LeftButton);
        // The exception reaches the error reporter once, and the window stays open with the typed
        // values.
        QCOMPARE(reported.size(), 1);
        QVERIFY(frm->isVisible());
        QCOMPARE(frm->result(), int(QDialog::Rejected));
        QCOMPARE(frm->edtWareBrand1->text(), QStringLiteral("Z"));
        QCOMPARE(edit1(*frm)->text(), QStringLiteral("3"));
        // What reached the database before the failure stays, and so do its copies.
        if (keysWritten) {
            QCOMPARE(scalar("select Vstr from keyvalue where KeyId=12").toString(),
                     QStringLiteral("Z"));
            QCOMPARE(gQtyFormat, QStringLiteral("0.000"));
        } else {
            QCOMPARE(gWareLabels.Brand, QStringLiteral("品牌"));
            QCOMPARE(gQtyFormat, QStringLiteral("0."));
        }
        frm->CancelBtn1->click();
    }

    void commandChecksTheRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<bool>("opens");
        // Only the rights list that contains 8 allows the options window to open.
        QTest::newRow("without right 8") << EncodeRights({7, 9, 80}) << false;
        QTest::newRow("with right 8") << EncodeRights({8}) << true;
    }
    void commandChecksTheRight()
    {
        QFETCH(QString, rights);
        QFETCH(bool, opens);
        gOperator->LoginId = "li";
        gOperator->Rights = rights;
        QString shown;
        // Runs on the modal window once it is shown, recording its name and closing it with
        // Cancel.
        ModalScript script {[&](QWidget *w) {
            shown = w->objectName();
            qobject_cast<TOptionSettingFrm *>(w)->CancelBtn1->click();
        }};
        if (opens) {
            TOptionSettingFrm::Execute(nullptr);
            QCOMPARE(shown, QStringLiteral("OptionSettingFrm"));
            QVERIFY(messageTexts(*messages).isEmpty());
        } else {
            // Without right 8, Execute shows the refusal and throws EAbort before any window
            // opens, so no lists are filled up.
            QVERIFY_THROWS_EXCEPTION(EAbort, TOptionSettingFrm::Execute(nullptr));
            QCOMPARE(messageTexts(*messages),
                     QStringList {"对不起,您没有该功能的操作权限,请与管理员联系(8)."});
            QCOMPARE(scalar("select count(*) from options").toInt(), 0);
        }
    }
};

QTEST_MAIN(TestOptions)
#include "test_options.moc"
