#pragma once

// What the report window tests share: the small report firm with "sa" logged in, the document
// windows registered with the opener, errors that reach the program's handler and message
// boxes recorded instead of shown, and the windows of a test freed when it ends.

#include "../reports/ReportFixture.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/BillOpener.h"
#include "data/Operators.h"
#include "data/Reporter.h"
#include "docwindows/DocWindows.h"
#include "docwindows/OrderWindows.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DBCtrls.h"
#include "reportwindows/ReportTbl.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

class ReportWindowsFixture : public ReportFixture
{
public:
    bool setUp()
    {
        if (!ReportFixture::setUp())
            return false;
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
        InstallGoodsBillWindows({});
        InstallOrderWindows({});
        errors.clear();
        m_reporter = SetErrorReporter([this](QObject *, const std::exception &e) {
            if (!dynamic_cast<const EAbort *>(&e))
                errors << QString::fromUtf8(e.what());
        });
        messages = std::make_unique<MessageRecorder>();
        return true;
    }

    void tearDown()
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName().endsWith(QLatin1String("Frm")))
                windows << w;
        }
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        messages.reset();
        SetErrorReporter(std::move(m_reporter));
        gOperator->Clear();
        ReportFixture::tearDown();
    }

    // Errors that reached the program's handler (the silent abort left out).
    QStringList errors;
    std::unique_ptr<MessageRecorder> messages;

private:
    ErrorReporter m_reporter;
};

#define REPORTWINDOWS_SETUP(fixture)                                                               \
    do {                                                                                           \
        if (!(fixture).setUp())                                                                    \
            PELMAR_REQUIRE_DB(*(fixture).db);                                                      \
    } while (false)

template<class T = QWidget>
T *child(QWidget *w, const QString &name)
{
    return w->findChild<T *>(name);
}

// The caption of a criteria control, as its buddy label shows it.
inline QString captionOf(QWidget *window, QWidget *control)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy() == control)
            return label->text();
    return {};
}

// The field name a criteria control is bound to.
inline QString boundField(QWidget *control)
{
    if (auto *c = qobject_cast<::TDBEdit *>(control))
        return c->DataField();
    if (auto *c = qobject_cast<::TDBDateTimeEditEh *>(control))
        return c->DataField();
    if (auto *c = qobject_cast<::TDBLookupComboBoxEh *>(control))
        return c->DataField();
    if (auto *c = qobject_cast<::TDBCheckBox *>(control))
        return c->DataField();
    return {};
}

// The grid menu's captions, separators as "-".
inline QStringList menuTexts(const TReportTblFrm *w)
{
    QStringList out;
    for (const QAction *a : w->DBGrid1->PopupMenuQx()->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// The grid's standard menu, as it follows the window's own items.
inline const QStringList kGridMenu = {QStringLiteral("排序"), QStringLiteral("-"),
                                      QStringLiteral("列选择"), QStringLiteral("保存表格样式"),
                                      QStringLiteral("-"), QStringLiteral("导出到Excel文档"),
                                      QStringLiteral("导出到Html网页文件")};

// The fields whose column footers sum, in column order.
inline QStringList footerSums(const TReportTblFrm *w)
{
    QStringList out;
    for (const TColumnEh *c : w->DBGrid1->Columns())
        if (c->FooterValueType() == fvtSum)
            out << c->FieldName();
    return out;
}

// Chooses a report as the user does: the chooser's selection.
inline void choose(TReportTblFrm *w, const QString &caption)
{
    const int index = w->ComboBox1->findText(caption);
    QVERIFY2(index >= 0, qPrintable(caption));
    w->ComboBox1->setCurrentIndex(index);
    Q_EMIT w->ComboBox1->activated(index);
}

// Types text into a widget as a person would, Chinese included.
inline void typeText(QWidget *w, const QString &text)
{
    w->setFocus();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The document windows of a kind on the screen.
inline QList<QWidget *> windowsNamed(const QString &name)
{
    QList<QWidget *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            out << w;
    return out;
}

// Double-clicks the grid's current row (the first when there is none) as a mouse does.
inline void doubleClickRow(TReportTblFrm *w)
{
    TqxDBGrid *grid = w->DBGrid1;
    const int row = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QVERIFY(cell.isValid());
    QWidget *viewport = grid->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell.center());
}
