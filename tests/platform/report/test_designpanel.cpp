/*
 * Qt Test cases that drive the report designer's property panel and expression editor dialog the
 * way a user would. A Designer fixture connects a design document, a scene over that document and
 * a panel over the scene, loads a three-band template and two one-row data sets, and then lets
 * tests select items or bands through the scene. Tests find editors by object name, feed them
 * values through enter() and read back the document and its undo stack count. Data-driven rows
 * pair an editor with a getter lambda, so one test body checks the edit, the single undo step, and
 * that undo restores both the model and what the editor shows. Static hooks for the keep-asker and
 * the image chooser are swapped for each test and restored by scope guards.
 */
#include "../dataset/ListReader.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/designer/DesignScene.h"
#include "platform/report/designer/ExpressionEditor.h"
#include "platform/report/designer/FieldTree.h"
#include "platform/report/designer/PropertyPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using ItemGetter = std::function<QVariant(const TReportItem &)>;
using BandGetter = std::function<QVariant(const TReportBand &)>;
// Declaring these as metatypes lets QTest::addColumn and QFETCH carry getter functions and item
// references as columns of test data.
Q_DECLARE_METATYPE(ItemGetter)
Q_DECLARE_METATYPE(BandGetter)
Q_DECLARE_METATYPE(TItemRef)

namespace {

// Two data sets plus the TDesignSources that names them, one variable and one function. The
// sources hold pointers to this object's own d0 and d1, so the struct is used where it was built.
struct Sources
{
    // d0 holds one header row and d1 holds one line row, each loaded from a ListReader.
    TDataSet d0, d1;
    TDesignSources sources;

    Sources()
    {
        // A ListReader takes field names, their types and the rows. Here that is one row with Id
        // 7.
        ListReader header({"Id", "ClientName"}, {TFieldType::Integer, TFieldType::WideString},
                          {{7, "东方五金"}});
        d0.LoadFrom(header);
        // Id is hidden. The checkText row "hidden field still exists" relies on this, because it
        // expects a hidden field still to compile.
        d0.FieldByName(QStringLiteral("Id"))->setVisible(false);
        ListReader lines({"Brand", "Qty"}, {TFieldType::WideString, TFieldType::Float}, {{"永固", 3.0}});
        d1.LoadFrom(lines);
        // These keys are the names that expressions use, as in [d1."Brand"], and that a band's
        // dataSet refers to.
        sources.dataSets = {{QStringLiteral("d0"), &d0}, {QStringLiteral("d1"), &d1}};
        // checkText expects this variable to resolve whether it is written as u_Company or
        // U_COMPANY.
        sources.variables = {{QStringLiteral("u_Company"), QStringLiteral("澄川贸易")}};
        // Only this function is known, so a call to InWords is reported as an unknown function.
        sources.functions = {QStringLiteral("AmountInWords")};
    }
};

// Sets only the kind, geometry and text. Every other field keeps its default, which later tests
// depend on: font size 10, frame width 0.2, no frame sides, and pictures keeping their aspect.
TReportItem item(TItemKind kind, QRectF g, const QString &text = {})
{
    TReportItem i;
    i.kind = kind;
    i.geometry = g;
    i.text = text;
    return i;
}

// Band 0 page header (a line, a rectangle and a picture), band 1 the lines' data band (two text
// items that differ in text, boldness, font, fill and format), band 2 the page footer.
TReportTemplate fixture()
{
    TReportTemplate t;
    TReportBand header;
    header.kind = TBandKind::PageHeader;
    header.height = 20;
    // The line has zero height and sits at y 19 of the 20-high band, so it runs along the band's
    // bottom edge.
    header.items = {item(TItemKind::Line, {0, 19, 190, 0}), item(TItemKind::Rect, {0, 0, 50, 10}),
                    item(TItemKind::Image, {150, 0, 30, 15})};
    TReportBand rows;
    rows.kind = TBandKind::MasterData;
    rows.dataSet = QStringLiteral("d1");
    rows.height = 6;
    TReportItem a = item(TItemKind::Text, {0, 0, 30, 5}, QStringLiteral("[d1.\"Brand\"]"));
    TReportItem b = item(TItemKind::Text, {32, 0, 30, 5}, QStringLiteral("[d1.\"Qty\"]"));
    b.bold = true;
    b.fontFamily = QStringLiteral("黑体");
    // Only b has a fill. That lets "fill removed" clear a real value, and it leaves FillCombo with
    // no entry when a and b are selected together.
    b.fill = QColor(217, 217, 217);
    // noChangeNoStep re-enters this same format and expects no undo step.
    b.displayFormat = QStringLiteral("0.00");
    rows.items = {a, b};
    TReportBand footer;
    footer.kind = TBandKind::PageFooter;
    footer.height = 8;
    t.bands = {header, rows, footer};
    return t;
}

// Each reference is {band index, item index} into fixture() in the order it builds them.
// Reordering bands or items there changes what these point at.
constexpr TItemRef kLine {0, 0}, kRect {0, 1}, kImage {0, 2}, kA {1, 0}, kB {1, 1};

// Members are built in declaration order and destroyed in reverse. The doc exists before the scene
// that takes its address, the scene before the panel, and the sources outlive the panel that was
// given them.
struct Designer
{
    Sources sources;
    TDesignDocument doc;
    TDesignScene scene {&doc};
    TPropertyPanel panel {&scene};

    Designer()
    {
        // The template is loaded before any test selects anything. Tests assert that the undo
        // stack is still empty afterwards.
        doc.setTemplate(fixture());
        panel.setSources(sources.sources);
    }
    // Looks up an editor by object name anywhere under the panel, hidden or not. On a miss it logs
    // the name and returns null, which itemProperty catches with QVERIFY.
    template<class W>
    W *widget(const QString &name)
    {
        W *w = panel.findChild<W *>(name);
        if (!w)
            qWarning("no editor %s", qPrintable(name));
        return w;
    }
    // The number of commands on the document's undo stack. Each committed edit is expected to add
    // exactly one.
    int steps() { return doc.undoStack()->count(); }
};

// Does what the user does in the editor and finishes with it.
void enter(QWidget *w, const QVariant &value)
{
    // QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand to make
    // the panel commit, as it would when the user leaves the field.
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(value.toString());
        emit edit->editingFinished();
    } else if (auto *box = qobject_cast<QCheckBox *>(w)) {
        // setChecked emits only when the state actually changes, so entering the value a box
        // already shows produces no signal.
        box->setChecked(value.toBool());
    } else if (auto *spin = qobject_cast<QDoubleSpinBox *>(w)) {
        // setValue emits valueChanged only for a different value. The panel is expected to commit
        // on that signal, since no editingFinished follows here.
        spin->setValue(value.toDouble());
    } else if (auto *ispin = qobject_cast<QSpinBox *>(w)) {
        ispin->setValue(value.toInt());
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // Editable combos such as the font and format lists take free text, committed when their
        // line edit finishes.
        if (combo->isEditable()) {
            combo->setEditText(value.toString());
            emit combo->lineEdit()->editingFinished();
        } else {
            // Fixed combos are matched by item data, for example an int alignment flag, a QColor
            // fill, or a data set name. If nothing matches, QVERIFY2 records the failure and
            // returns from enter only.
            const int i = combo->findData(value);
            QVERIFY2(i >= 0, qPrintable(value.toString()));
            combo->setCurrentIndex(i);
        }
    }
}

// What an editor shows now.
QVariant shown(QWidget *w)
{
    // Each branch mirrors enter(). Other widget types give an invalid QVariant, which compares
    // equal before and after.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    // The check state is returned as an int so a partially checked box is distinguishable from
    // checked and unchecked.
    if (auto *box = qobject_cast<QCheckBox *>(w))
        return int(box->checkState());
    // The text rather than the value, so formatting and a blank display, as in severalItems, are
    // part of what gets compared.
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(w))
        return spin->text();
    if (auto *ispin = qobject_cast<QSpinBox *>(w))
        return ispin->value();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    return {};
}

} // namespace

// Each slot builds its own Designer or Sources, so only the static hooks could carry state between
// tests, and those are restored by scope guards.
class TestDesignPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a template text with the first error that checkText should report for it.
    void checkText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // empty: the text compiles

        // Field names are accepted both quoted and bare, and literal text may surround the
        // bracketed expressions.
        QTest::newRow("field among literal text") << "品牌: [d1.\"Brand\"] 数量: [d1.Qty]" << "";
        QTest::newRow("hidden field still exists") << "[d0.\"Id\"]" << "";
        QTest::newRow("unknown field") << "[d1.\"Colour\"]" << "字段 d1.\"Colour\" 不存在";
        QTest::newRow("unknown data set") << "[d9.\"Brand\"]" << "数据集 d9 不存在";
        QTest::newRow("bad syntax") << "[d1.\"Qty\" * ]" << "表达式不完整";
        // A missing closing bracket is reported even though the expression inside it would
        // compile.
        QTest::newRow("unclosed bracket") << "合计 [SUM(d1.Qty)" << "\"[\" 没有对应的 \"]\"";
        QTest::newRow("aggregate") << "[SUM(d1.\"Qty\")] / [COUNT(d1)]" << "";
        // An aggregate's argument must mention at least one data set field. A constant alone is
        // refused.
        QTest::newRow("aggregate without a field") << "[SUM(1)]" << "SUM 的参数中没有数据集的字段";
        QTest::newRow("variable, in any case as it prints") << "[u_Company] [U_COMPANY]" << "";
        QTest::newRow("unknown variable") << "[u_Nobody]" << "未知的名称 u_Nobody";
        QTest::newRow("built-ins") << "第 [Page] 页 共 [Pages] 页 [CopyLabel]" << "";
        QTest::newRow("function") << "[AmountInWords(SUM(d1.\"Qty\"))]" << "";
        QTest::newRow("unknown function") << "[InWords(1)]" << "未知的函数 InWords";
        // Only the first error in text order is reported. The unknown function after it goes
        // unmentioned.
        QTest::newRow("first of two errors") << "[d9.X] [InWords(1)]" << "数据集 d9 不存在";
        // A doubled opening bracket is literal text, so this text holds no expression to check.
        QTest::newRow("literal bracket") << "[[注]" << "";
    }
    // checkText is static and needs no dialog. It returns an empty string when the text compiles,
    // otherwise the first error message.
    void checkText()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        Sources s;
        QCOMPARE(TExpressionEditorDlg::checkText(text, s.sources), error);
    }

    // An entry of the tree joins the expression the cursor stands in, or opens one.
    void editorInserts_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursorAfter");

        // The cursor lands after the inserted text: [d1."Brand"] is 12 characters long, so the
        // cursor goes from 0 to 12.
        QTest::newRow("field into empty text") << "" << 0 << "[d1.\"Brand\"]" << "[d1.\"Brand\"]" << 12;
        // Outside any expression the entry is wrapped in brackets. Inserting [SUM()] at 4 puts the
        // cursor at 4 + 5 = 9, just inside the parentheses.
        QTest::newRow("aggregate opens an expression, cursor in its parentheses")
                << "合计: " << 4 << "SUM()" << "合计: [SUM()]" << 9;
        // The cursor at 5 is inside an open expression, so the field is inserted without its
        // brackets: d1."Qty" has 8 characters, giving 5 + 8 = 13.
        QTest::newRow("field into the aggregate") << "[SUM()]" << 5 << "[d1.\"Qty\"]" << "[SUM(d1.\"Qty\")]" << 13;
        // The text before position 5 starts with a doubled bracket, which is literal, so the
        // cursor is not inside an expression and the 11-character entry keeps its brackets: 5 + 11
        // = 16.
        QTest::newRow("literal bracket is not an expression")
                << "[[注] " << 5 << "[u_Company]" << "[[注] [u_Company]" << 16;
        // The ']' inside quotes does not close the expression, so the cursor at 16 is still inside
        // it and Page goes in bare: 16 + 4 = 20.
        QTest::newRow("closing bracket in quotes") << "[d1.Qty + ']' + " << 16 << "[Page]"
                                                   << "[d1.Qty + ']' + Page" << 20;
        // Position 7 follows a closed [Page], so [Pages] is inserted whole: 7 + 7 = 14.
        QTest::newRow("after a closed expression") << "[Page]/" << 7 << "[Pages]" << "[Page]/[Pages]" << 14;
    }
    void editorInserts()
    {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, entry);
        QFETCH(QString, after);
        QFETCH(int, cursorAfter);
        Sources s;
        TExpressionEditorDlg dlg(s.sources);
        dlg.setText(before);
        // The dialog inserts at the edit's own text cursor, so the position is set on that widget
        // before the tree signal is emitted.
        auto *edit = dlg.findChild<QPlainTextEdit *>(QStringLiteral("ExpressionEdit"));
        QVERIFY(edit);
        QTextCursor c = edit->textCursor();
        c.setPosition(cursor);
        edit->setTextCursor(c);
        // The tree's signal is emitted directly, as the tree would emit it when an entry is
        // chosen.
        emit dlg.findChild<TFieldTree *>(QStringLiteral("FieldTree"))->insertRequested(entry);
        QCOMPARE(dlg.text(), after);
        QCOMPARE(edit->textCursor().position(), cursorAfter);
    }

    void editorButtons_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keep"); // the answer to "keep it anyway?"
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("accepted");

        // Good text is accepted on OK without any question. Bad text always prompts once, and the
        // answer decides whether the dialog accepts.
        QTest::newRow("good text closes without asking") << "[d1.Brand]" << false << false << true;
        QTest::newRow("bad text, kept") << "[d1.Colour]" << true << true << true;
        QTest::newRow("bad text, not kept") << "[d1.Colour]" << false << true << false;
    }
    void editorButtons()
    {
        QFETCH(QString, text);
        QFETCH(bool, keep);
        QFETCH(bool, asked);
        QFETCH(bool, accepted);
        Sources s;
        QStringList questions;
        // The static asker is replaced by a lambda that records each question and returns the
        // row's answer. The old asker is returned so it can be put back.
        const auto old = TExpressionEditorDlg::setKeepAsker([&](QWidget *, const QString &q) {
            questions << q;
            return keep;
        });
        // The guard restores the asker even when a QCOMPARE returns from the test early, so later
        // tests see the original hook.
        const auto restore = qScopeGuard([&] { TExpressionEditorDlg::setKeepAsker(old); });
        TExpressionEditorDlg dlg(s.sources);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("表达式编辑器"));
        dlg.setText(text);
        // The expected status comes from the static checkText, so the Check button and the static
        // check must agree.
        const QString error = TExpressionEditorDlg::checkText(text, s.sources);

        // The Check button writes either a fixed success message or the error itself into the
        // status label.
        dlg.findChild<QPushButton *>(QStringLiteral("CheckButton"))->click();
        const QString status = dlg.findChild<QLabel *>(QStringLiteral("StatusLabel"))->text();
        QCOMPARE(status, error.isEmpty() ? QStringLiteral("表达式正确。") : error);

        dlg.findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
        // A question is asked only for bad text, and it must quote the same error message.
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(questions.first().contains(error), qPrintable(questions.first()));
        // A dialog that is never accepted keeps QDialog's Rejected result.
        QCOMPARE(dlg.result() == QDialog::Accepted, accepted);
    }

    // Every kind of property, set through its editor: one undo step that undo takes back, after
    // which the editor shows the old value again.
    void itemProperty_data()
    {
        QTest::addColumn<TItemRef>("ref");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<ItemGetter>("get");
        QTest::addColumn<QVariant>("expected");

        // Each getter pulls one field out as a QVariant, so a single test body can compare any
        // property with its expected value.
        const ItemGetter text = [](const TReportItem &i) { return QVariant(i.text); };
        const ItemGetter family = [](const TReportItem &i) { return QVariant(i.fontFamily); };
        const ItemGetter size = [](const TReportItem &i) { return QVariant(i.fontSize); };
        const ItemGetter bold = [](const TReportItem &i) { return QVariant(i.bold); };
        const ItemGetter italic = [](const TReportItem &i) { return QVariant(i.italic); };
        const ItemGetter underline = [](const TReportItem &i) { return QVariant(i.underline); };
        // Alignment flags are compared as an int. The two alignment rows show that the default
        // alignment is left with vertical centre.
        const ItemGetter align = [](const TReportItem &i) { return QVariant(int(i.alignment)); };
        const ItemGetter wrap = [](const TReportItem &i) { return QVariant(i.wordWrap); };
        const ItemGetter stretch = [](const TReportItem &i) { return QVariant(i.stretch); };
        // Summarises the frame as four 0/1 digits for left, top, right and bottom, then the width.
        // Setting only the left side with the default width 0.2 gives "1000 0.2".
        const ItemGetter frame = [](const TReportItem &i) {
            return QVariant(QStringLiteral("%1%2%3%4 %5")
                                    .arg(int(i.frame.left)).arg(int(i.frame.top)).arg(int(i.frame.right))
                                    .arg(int(i.frame.bottom))
                                    .arg(i.frame.width));
        };
        const ItemGetter fill = [](const TReportItem &i) { return QVariant(i.fill); };
        const ItemGetter color = [](const TReportItem &i) { return QVariant(i.color); };
        const ItemGetter format = [](const TReportItem &i) { return QVariant(i.displayFormat); };
        const ItemGetter geometry = [](const TReportItem &i) { return QVariant(i.geometry); };
        const ItemGetter lineWidth = [](const TReportItem &i) { return QVariant(i.lineWidth); };
        const ItemGetter aspect = [](const TReportItem &i) { return QVariant(i.keepAspect); };

        QTest::newRow("text") << kA << "TextEdit" << QVariant("品牌: [d1.\"Brand\"]") << text
                              << QVariant("品牌: [d1.\"Brand\"]");
        // A 10-character phrase repeated 50 times. The text must be stored whole, without
        // truncation, and restored by undo.
        const QString longText = QStringLiteral("本单货物请当面点清，").repeated(50);
        QTest::newRow("text of 500 characters, whole") << kA << "TextEdit" << QVariant(longText) << text
                                                      << QVariant(longText);
        QTest::newRow("font") << kA << "FontCombo" << QVariant("WenQuanYi Micro Hei") << family
                              << QVariant("WenQuanYi Micro Hei");
        // Choosing the font combo's default entry on b, which has a font, stores an empty family
        // rather than the entry's text.
        QTest::newRow("font back to the default") << kB << "FontCombo" << QVariant("默认") << family << QVariant("");
        QTest::newRow("size") << kA << "FontSizeSpin" << QVariant(12.5) << size << QVariant(12.5);
        QTest::newRow("bold") << kA << "BoldCheck" << QVariant(true) << bold << QVariant(true);
        QTest::newRow("bold off") << kB << "BoldCheck" << QVariant(false) << bold << QVariant(false);
        QTest::newRow("italic") << kA << "ItalicCheck" << QVariant(true) << italic << QVariant(true);
        QTest::newRow("underline") << kA << "UnderlineCheck" << QVariant(true) << underline << QVariant(true);
        // Choosing a horizontal alignment replaces only the horizontal bits, so the vertical
        // centre from the default survives.
        QTest::newRow("right, keeping the vertical centre")
                << kA << "HAlignCombo" << QVariant(int(Qt::AlignRight)) << align
                << QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        QTest::newRow("top, keeping the left") << kA << "VAlignCombo" << QVariant(int(Qt::AlignTop)) << align
                                               << QVariant(int(Qt::AlignLeft | Qt::AlignTop));
        QTest::newRow("word wrap") << kA << "WordWrapCheck" << QVariant(true) << wrap << QVariant(true);
        QTest::newRow("stretch") << kA << "StretchCheck" << QVariant(true) << stretch << QVariant(true);
        QTest::newRow("frame left") << kA << "FrameLeftCheck" << QVariant(true) << frame << QVariant("1000 0.2");
        QTest::newRow("frame top") << kA << "FrameTopCheck" << QVariant(true) << frame << QVariant("0100 0.2");
        QTest::newRow("frame right") << kA << "FrameRightCheck" << QVariant(true) << frame << QVariant("0010 0.2");
        QTest::newRow("frame bottom") << kA << "FrameBottomCheck" << QVariant(true) << frame << QVariant("0001 0.2");
        QTest::newRow("frame width") << kA << "FrameWidthSpin" << QVariant(0.5) << frame << QVariant("0000 0.5");
        QTest::newRow("fill") << kA << "FillCombo" << QVariant(QColor(255, 255, 0)) << fill
                              << QVariant(QColor(255, 255, 0));
        // An invalid QColor in the fill combo's data stands for no fill. b starts with a grey
        // fill, so removing it is a real change.
        QTest::newRow("fill removed") << kB << "FillCombo" << QVariant(QColor()) << fill << QVariant(QColor());
        QTest::newRow("text colour") << kA << "ColorCombo" << QVariant(QColor(255, 0, 0)) << color
                                     << QVariant(QColor(255, 0, 0));
        QTest::newRow("format") << kA << "FormatCombo" << QVariant("#,##0.00") << format << QVariant("#,##0.00");
        // Clearing b's "0.00" format stores an empty string.
        QTest::newRow("format cleared") << kB << "FormatCombo" << QVariant("") << format << QVariant("");
        // Changing the left edge moves the item: the x becomes 40.5 while the width stays 30.
        QTest::newRow("left keeps the width") << kB << "LeftSpin" << QVariant(40.5) << geometry
                                              << QVariant(QRectF(40.5, 0, 30, 5));
        QTest::newRow("top") << kA << "TopSpin" << QVariant(0.5) << geometry << QVariant(QRectF(0, 0.5, 30, 5));
        QTest::newRow("width") << kA << "WidthSpin" << QVariant(45.0) << geometry << QVariant(QRectF(0, 0, 45, 5));
        QTest::newRow("height") << kA << "HeightSpin" << QVariant(5.5) << geometry << QVariant(QRectF(0, 0, 30, 5.5));
        QTest::newRow("line width") << kLine << "LineWidthSpin" << QVariant(0.5) << lineWidth << QVariant(0.5);
        QTest::newRow("line colour") << kLine << "ColorCombo" << QVariant(QColor(0, 0, 255)) << color
                                     << QVariant(QColor(0, 0, 255));
        QTest::newRow("rectangle fill") << kRect << "FillCombo" << QVariant(QColor(217, 217, 217)) << fill
                                        << QVariant(QColor(217, 217, 217));
        QTest::newRow("rectangle line width") << kRect << "LineWidthSpin" << QVariant(1.0) << lineWidth
                                              << QVariant(1.0);
        // Entering false produces a step only if the picture's aspect flag was set before, so this
        // row relies on pictures keeping their aspect by default.
        QTest::newRow("picture keeps no aspect") << kImage << "KeepAspectCheck" << QVariant(false) << aspect
                                                 << QVariant(false);
        QTest::newRow("picture height") << kImage << "HeightSpin" << QVariant(20.0) << geometry
                                        << QVariant(QRectF(150, 0, 30, 20));
    }
    // One row: select the item, check that its editor is visible, enter the value, check one step,
    // then undo and compare both the model and the display with their earlier values.
    void itemProperty()
    {
        QFETCH(TItemRef, ref);
        QFETCH(QString, editor);
        QFETCH(QVariant, value);
        QFETCH(ItemGetter, get);
        QFETCH(QVariant, expected);
        Designer d;
        d.scene.setSelection({ref});
        // Selecting an item only fills the editors, which must not push a command.
        QCOMPARE(d.steps(), 0); // showing the item changes nothing
        auto *w = d.widget<QWidget>(editor);
        QVERIFY(w);
        // isVisibleTo measures visibility relative to the panel, which is never shown in this
        // test.
        QVERIFY2(w->isVisibleTo(&d.panel), "editor hidden for this item");
        const QVariant before = get(d.doc.item(ref));
        const QVariant shownBefore = shown(w);

        enter(w, value);
        QCOMPARE(get(d.doc.item(ref)), expected);
        QCOMPARE(d.steps(), 1);

        d.doc.undoStack()->undo();
        QCOMPARE(get(d.doc.item(ref)), before);
        // Comparing the editor's display checks that the panel refreshes from the document on
        // undo, not just that the model changed back.
        QCOMPARE(shown(w), shownBefore);
    }

    // A row shows only where its property belongs to every selected item.
    void rowsByKind_data()
    {
        QTest::addColumn<QList<TItemRef>>("selection");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");

        QTest::newRow("text") << QList<TItemRef> {kA}
                              << QStringList {"TextEdit", "FontCombo", "BoldCheck", "FrameLeftCheck",
                                              "FillCombo", "ColorCombo", "FormatCombo", "LeftSpin"}
                              << QStringList {"LineWidthSpin", "LoadImageButton", "KeepAspectCheck",
                                              "BandKindCombo", "HintLabel"};
        // The line keeps geometry rows such as WidthSpin but has no text, fill, frame or format
        // rows.
        QTest::newRow("line") << QList<TItemRef> {kLine} << QStringList {"LineWidthSpin", "ColorCombo", "WidthSpin"}
                              << QStringList {"TextEdit", "FontSizeSpin", "FillCombo", "FrameLeftCheck",
                                              "FormatCombo", "LoadImageButton"};
        QTest::newRow("rectangle") << QList<TItemRef> {kRect}
                                   << QStringList {"LineWidthSpin", "ColorCombo", "FillCombo", "TopSpin"}
                                   << QStringList {"TextEdit", "BoldCheck", "WordWrapCheck", "KeepAspectCheck"};
        QTest::newRow("picture") << QList<TItemRef> {kImage}
                                 << QStringList {"LoadImageButton", "KeepAspectCheck", "HeightSpin"}
                                 << QStringList {"TextEdit", "ColorCombo", "FillCombo", "LineWidthSpin"};
        // With a text item and a line selected, only the rows both kinds have stay visible.
        QTest::newRow("text and line: what both have")
                << QList<TItemRef> {kA, kLine} << QStringList {"ColorCombo", "LeftSpin"}
                << QStringList {"TextEdit", "LineWidthSpin", "FillCombo"};
        // With nothing selected and no current band, only the hint shows, and even the title label
        // is hidden.
        QTest::newRow("nothing") << QList<TItemRef> {} << QStringList {"HintLabel"}
                                 << QStringList {"TextEdit", "LeftSpin", "BandKindCombo", "TitleLabel"};
    }
    void rowsByKind()
    {
        QFETCH(QList<TItemRef>, selection);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        Designer d;
        d.scene.setSelection(selection);
        // Clearing the current band leaves the panel with neither items nor a band to describe.
        if (selection.isEmpty())
            d.scene.setCurrentBand(-1);
        for (const QString &name : shown)
            QVERIFY2(d.widget<QWidget>(name)->isVisibleTo(&d.panel), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!d.widget<QWidget>(name)->isVisibleTo(&d.panel), qPrintable(name));
    }

    // a and b share their top and font size but differ in text, boldness, fill, format and left
    // edge. Edits to several items must reach each of them in one undo step.
    void severalItems()
    {
        Designer d;
        d.scene.setSelection({kA, kB});
        QCOMPARE(d.steps(), 0);
        // What they share shows, what differs stands blank.
        QCOMPARE(d.widget<QDoubleSpinBox>("FontSizeSpin")->value(), 10.0);
        QCOMPARE(d.widget<QDoubleSpinBox>("TopSpin")->value(), 0.0);
        // a is not bold and b is, so the box shows the partial state.
        QCOMPARE(d.widget<QCheckBox>("BoldCheck")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(d.widget<QCheckBox>("ItalicCheck")->checkState(), Qt::Unchecked);
        QCOMPARE(d.widget<QLineEdit>("TextEdit")->text(), QString());
        // Only b has a fill, so the combo selects no entry.
        QCOMPARE(d.widget<QComboBox>("FillCombo")->currentIndex(), -1);
        QCOMPARE(d.widget<QComboBox>("FormatCombo")->currentText(), QString());
        // a sits at left 0 and b at 32, so the spin box shows no number.
        QCOMPARE(d.widget<QDoubleSpinBox>("LeftSpin")->text().trimmed(), QString());
        // The title shows how many items are selected.
        QCOMPARE(d.widget<QLabel>("TitleLabel")->text(), QStringLiteral("2 个项目"));

        // Leaving the blank fields untouched changes nothing.
        emit d.widget<QLineEdit>("TextEdit")->editingFinished();
        emit d.widget<QComboBox>("FormatCombo")->lineEdit()->editingFinished();
        emit d.widget<QDoubleSpinBox>("LeftSpin")->editingFinished();
        QCOMPARE(d.steps(), 0);

        // A change reaches both in one step.
        d.widget<QDoubleSpinBox>("FontSizeSpin")->setValue(14);
        QCOMPARE(d.doc.item(kA).fontSize, 14.0);
        QCOMPARE(d.doc.item(kB).fontSize, 14.0);
        QCOMPARE(d.steps(), 1);
        // The half-set box becomes set for both.
        d.widget<QCheckBox>("BoldCheck")->click();
        QVERIFY(d.doc.item(kA).bold && d.doc.item(kB).bold);
        QCOMPARE(d.widget<QCheckBox>("BoldCheck")->checkState(), Qt::Checked);
        QCOMPARE(d.steps(), 2);
        // Each item keeps its width of 30, and both started at top 0, so both end up with the same
        // rectangle.
        d.widget<QDoubleSpinBox>("LeftSpin")->setValue(10);
        QCOMPARE(d.doc.item(kA).geometry, QRectF(10, 0, 30, 5));
        QCOMPARE(d.doc.item(kB).geometry, QRectF(10, 0, 30, 5));

        // Two undos take back the left edge and then the bold. a is plain again, b keeps its own
        // earlier bold, and the box returns to partial.
        d.doc.undoStack()->undo();
        d.doc.undoStack()->undo();
        QVERIFY(!d.doc.item(kA).bold && d.doc.item(kB).bold);
        QCOMPARE(d.widget<QCheckBox>("BoldCheck")->checkState(), Qt::PartiallyChecked);
        // The third undo restores the font size. b's left of 32 was already restored by the first
        // undo.
        d.doc.undoStack()->undo();
        QCOMPARE(d.doc.item(kA).fontSize, 10.0);
        QCOMPARE(d.doc.item(kB).fontSize, 10.0);
        QCOMPARE(d.doc.item(kB).geometry.left(), 32.0);
    }

    // Entering the value an item already has, or leaving a field alone, is no undo step.
    void noChangeNoStep()
    {
        // Each value entered here equals b's current one: its text, its format, an untouched font
        // combo and an untouched width.
        Designer d;
        d.scene.setSelection({kB});
        enter(d.widget<QWidget>("TextEdit"), QStringLiteral("[d1.\"Qty\"]"));
        enter(d.widget<QWidget>("FormatCombo"), QStringLiteral("0.00"));
        emit d.widget<QComboBox>("FontCombo")->lineEdit()->editingFinished();
        emit d.widget<QDoubleSpinBox>("WidthSpin")->editingFinished();
        QCOMPARE(d.steps(), 0);
    }

    void bandProperty_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<BandGetter>("get");
        QTest::addColumn<QVariant>("expected");

        // firstPageOnly is read by two rows, because two different checkboxes both write it.
        const BandGetter firstOnly = [](const TReportBand &b) { return QVariant(b.firstPageOnly); };
        QTest::newRow("header on the first page only") << 0 << "FirstPageOnlyCheck" << QVariant(true) << firstOnly
                                                       << QVariant(true);
        // RepeatHeaderCheck is the inverse view of firstPageOnly: unchecking it sets the flag to
        // true.
        QTest::newRow("header not repeated on new pages") << 0 << "RepeatHeaderCheck" << QVariant(false)
                                                          << firstOnly << QVariant(true);
        QTest::newRow("footer on the last page only")
                << 2 << "LastPageOnlyCheck" << QVariant(true)
                << BandGetter([](const TReportBand &b) { return QVariant(b.lastPageOnly); }) << QVariant(true);
        QTest::newRow("rows per page") << 1 << "RowsPerPageSpin" << QVariant(12)
                                       << BandGetter([](const TReportBand &b) { return QVariant(b.rowsPerPage); })
                                       << QVariant(12);
        QTest::newRow("data set") << 1 << "DataSetCombo" << QVariant("d0")
                                  << BandGetter([](const TReportBand &b) { return QVariant(b.dataSet); })
                                  << QVariant("d0");
        QTest::newRow("height") << 2 << "BandHeightSpin" << QVariant(12.5)
                                << BandGetter([](const TReportBand &b) { return QVariant(b.height); })
                                << QVariant(12.5);
        // Changing band 2's kind to Summary must be one step that undo reverses.
        QTest::newRow("kind") << 2 << "BandKindCombo" << QVariant(int(TBandKind::Summary))
                              << BandGetter([](const TReportBand &b) { return QVariant(int(b.kind)); })
                              << QVariant(int(TBandKind::Summary));
    }
    // An empty selection plus a current band makes the panel show band editors instead of item
    // editors.
    void bandProperty()
    {
        QFETCH(int, band);
        QFETCH(QString, editor);
        QFETCH(QVariant, value);
        QFETCH(BandGetter, get);
        QFETCH(QVariant, expected);
        Designer d;
        d.scene.setSelection({});
        d.scene.setCurrentBand(band);
        QCOMPARE(d.steps(), 0);
        auto *w = d.widget<QWidget>(editor);
        QVERIFY2(w->isVisibleTo(&d.panel), "editor hidden for this band");
        QVERIFY(!d.widget<QWidget>("TextEdit")->isVisibleTo(&d.panel));
        const QVariant before = get(d.doc.band(band));
        const QVariant shownBefore = shown(w);
        // The item count is recorded so the test can check that a band edit leaves the band's
        // items untouched.
        const int items = int(d.doc.band(band).items.size());

        enter(w, value);
        QCOMPARE(get(d.doc.band(band)), expected);
        QCOMPARE(d.doc.band(band).items.size(), items);
        QCOMPARE(d.steps(), 1);

        d.doc.undoStack()->undo();
        QCOMPARE(get(d.doc.band(band)), before);
        QCOMPARE(shown(w), shownBefore);
    }

    void bandRowsByKind_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");

        // Each band kind shows only its own rows: the header has first-page and repeat options,
        // the data band has a data set and rows per page, and the footer has last-page only.
        QTest::newRow("page header") << 0 << QStringList {"BandKindCombo", "BandHeightSpin", "FirstPageOnlyCheck", "RepeatHeaderCheck"}
                                     << QStringList {"DataSetCombo", "RowsPerPageSpin", "LastPageOnlyCheck"};
        QTest::newRow("data") << 1 << QStringList {"DataSetCombo", "RowsPerPageSpin"}
                              << QStringList {"FirstPageOnlyCheck", "RepeatHeaderCheck", "LastPageOnlyCheck"};
        QTest::newRow("page footer") << 2 << QStringList {"LastPageOnlyCheck"}
                                     << QStringList {"DataSetCombo", "RowsPerPageSpin", "FirstPageOnlyCheck"};
    }
    void bandRowsByKind()
    {
        QFETCH(int, band);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        Designer d;
        d.scene.setCurrentBand(band);
        for (const QString &name : shown)
            QVERIFY2(d.widget<QWidget>(name)->isVisibleTo(&d.panel), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!d.widget<QWidget>(name)->isVisibleTo(&d.panel), qPrintable(name));
    }

    // The band's data set list: the sources' names, and a name the template uses that this
    // window was not given.
    void dataSetChoices()
    {
        Designer d;
        // The band is copied, given a data set name that the sources lack, and written back before
        // the band becomes current.
        TReportBand b = d.doc.band(1);
        b.dataSet = QStringLiteral("d5");
        d.doc.setBandProperties(1, b);
        d.scene.setCurrentBand(1);
        auto *c = d.widget<QComboBox>("DataSetCombo");
        QStringList entries;
        for (int i = 0; i < c->count(); ++i)
            entries << c->itemText(i);
        // The list holds the leading "(无)" entry, then the sources' names in order, then the
        // template's unknown name appended last.
        QCOMPARE(entries, (QStringList {"(无)", "d0", "d1", "d5"}));
        // The combo selects the band's own data set even though the sources lack it.
        QCOMPARE(c->currentText(), QStringLiteral("d5"));
    }

    void expressionButton()
    {
        Designer d;
        d.scene.setSelection({kA});
        QString offered;
        // The checks after click() pass only if the dialog runs its own event loop. This
        // zero-delay timer fires in that loop, finds the visible dialog among top-level windows,
        // records the text offered and accepts a new one.
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dlg = qobject_cast<TExpressionEditorDlg *>(w);
                if (!dlg || !dlg->isVisible())
                    continue;
                offered = dlg->text();
                dlg->setText(QStringLiteral("品牌: [d1.\"Brand\"]"));
                dlg->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
            }
        });
        d.widget<QToolButton>("ExpressionButton")->click();
        // The dialog opens with the item's current text.
        QCOMPARE(offered, QStringLiteral("[d1.\"Brand\"]"));
        QCOMPARE(d.doc.item(kA).text, QStringLiteral("品牌: [d1.\"Brand\"]"));
        QCOMPARE(d.widget<QLineEdit>("TextEdit")->text(), QStringLiteral("品牌: [d1.\"Brand\"]"));
        // The accepted text becomes one undo step and is shown in the panel's text field.
        QCOMPARE(d.steps(), 1);
    }

    void loadImage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("storedFormat"); // empty: refused

        // A 4 by 3 red image is encoded in memory, so each row carries real file bytes in its
        // format.
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::red);
        auto encoded = [&](const char *format) {
            QByteArray bytes;
            QBuffer b(&bytes);
            b.open(QIODevice::WriteOnly);
            image.save(&b, format);
            return bytes;
        };
        QTest::newRow("png kept") << encoded("PNG") << QByteArray("png");
        // A BMP picture is expected to be stored re-encoded as PNG.
        QTest::newRow("bmp stored as png") << encoded("BMP") << QByteArray("png");
        // Bytes that are no picture must be refused.
        QTest::newRow("not a picture") << QByteArray("plain text") << QByteArray();
    }
    void loadImage()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, storedFormat);
        QTemporaryDir dir;
        // The temporary directory and its file are removed when dir goes out of scope at the end
        // of the test.
        const QString path = dir.filePath(QStringLiteral("logo.pic"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // The chooser hook returns the prepared path without opening a dialog. The guard puts the
        // old chooser back however the test ends.
        const auto old = TPropertyPanel::setImageChooser([&](QWidget *) { return path; });
        const auto restore = qScopeGuard([&] { TPropertyPanel::setImageChooser(old); });

        Designer d;
        d.scene.setSelection({kImage});
        d.widget<QPushButton>("LoadImageButton")->click();
        const QByteArray stored = d.doc.item(kImage).image;
        // A refused file leaves the item's image empty, pushes no step and names the file in the
        // status label.
        if (storedFormat.isEmpty()) {
            QVERIFY(stored.isEmpty());
            QCOMPARE(d.steps(), 0);
            QCOMPARE(d.widget<QLabel>("StatusLabel")->text(), QStringLiteral("不能读取图片文件 logo.pic"));
            return;
        }
        QCOMPARE(d.steps(), 1);
        // QBuffer needs a non-const QByteArray, so the stored bytes are copied before reading.
        QByteArray copy = stored;
        QBuffer b(&copy);
        QImageReader reader(&b);
        // QImageReader detects the format from the bytes themselves, and the decoded size must
        // still be 4 by 3.
        QCOMPARE(reader.format(), storedFormat);
        QCOMPARE(reader.read().size(), QSize(4, 3));
    }

    // Tab walks the visible fields from the top down.
    void tabOrder()
    {
        Designer d;
        // The panel is made tall enough to lay out every row, so positions along the focus chain
        // reflect the real layout.
        d.panel.resize(320, 2000);
        d.panel.show();
        // The window must be exposed before widget positions and visibility are meaningful.
        QVERIFY(QTest::qWaitForWindowExposed(&d.panel));
        d.scene.setSelection({kA});
        // Positions are measured in the scroll area's content widget, the form that holds every
        // row.
        const QWidget *form = d.panel.findChild<QScrollArea *>()->widget();
        QWidget *first = d.widget<QWidget>("TextEdit");
        QWidget *w = first;
        QList<QWidget *> seen;
        int lastY = -1;
        do {
            // Only widgets that take Tab focus themselves are counted, and only those that are
            // visible, enabled and inside the form.
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
                && form->isAncestorOf(w)) {
                // Fields of one row (the frame's sides) share their line.
                const int y = w->mapTo(form, QPoint(0, w->height() / 2)).y();
                // Four pixels of slack let fields of one row differ slightly in their centre line
                // without counting as a step back up.
                QVERIFY2(y >= lastY - 4, qPrintable(w->objectName()));
                lastY = std::max(lastY, y);
                seen << w;
            }
            w = w->nextInFocusChain();
        } while (w != first && seen.size() < 100);
        // Reaching HeightSpin shows that the chain runs past the text rows down to the geometry
        // rows.
        QVERIFY(seen.contains(d.widget<QWidget>("HeightSpin")));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc include builds the Q_OBJECT
// class declared in this file.
QTEST_MAIN(TestDesignPanel)
#include "test_designpanel.moc"
