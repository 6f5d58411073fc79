#pragma once

// What the document window tests share: the document fixture with "sa" logged in, goods with a
// barcode and a goods code, errors that reach the program's handler recorded instead of shown,
// and the windows of a test freed when it ends.

#include "../documents/FacadeFixture.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/qxProj.h"
#include "docwindows/SaleBill.h"
#include "docwindows/SalePicker.h"
#include "platform/core/Guard.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

// The goods of the fixture: 螺丝 (Id 1) has a barcode, 螺母 (Id 2) only a goods code.
inline const QString kScrewBarcode = QStringLiteral("6901234567892");
inline const QString kNutCode = QStringLiteral("B-02");

class DocWindowsFixture : public FacadeFixture
{
public:
    bool setUp()
    {
        if (!FacadeFixture::setUp())
            return false;
        gKeyValues->DataSet()->Close();
        gPickListSet->DataSet()->Close();
        exec("update Ware set Code='A-01', Barcode='" + kScrewBarcode + "' where Id=1");
        exec("update Ware set Code='" + kNutCode + "' where Id=2");
        OpenGlobalSet(gWareSet);
        errors.clear();
        m_reporter = SetErrorReporter([this](QObject *, const std::exception &e) {
            if (!dynamic_cast<const EAbort *>(&e))
                errors << QString::fromUtf8(e.what());
        });
        return true;
    }

    void tearDown()
    {
        for (const QPointer<QWidget> &w : std::as_const(m_windows))
            delete w.data();
        m_windows.clear();
        SetErrorReporter(std::move(m_reporter));
        FacadeFixture::tearDown();
    }

    // A delivery note window, freed at the end of the test (also after it closed itself).
    TSaleBillFrm *openWindow(QWidget *owner = nullptr)
    {
        auto *w = new TSaleBillFrm(owner);
        keep(w);
        return w;
    }
    void keep(QWidget *w) { m_windows << w; }

    // A delivery note saved by the operator logged in, with lines of the quantities given.
    static int savedNote(const QList<double> &quantities = {2, 3})
    {
        TSaleMgr note;
        return saveNew(note, quantities);
    }
    // The same, made by another operator.
    static int noteOf(const QString &maker)
    {
        const QString login = gOperator->LoginId;
        logInAs(maker, {16, 17});
        const int id = savedNote();
        gOperator->Clear();
        gOperator->LoginId = login;
        return id;
    }

    // Errors that reached the program's handler (the silent abort left out).
    QStringList errors;

private:
    ErrorReporter m_reporter;
    QList<QPointer<QWidget>> m_windows;
};

#define DOCWINDOWS_SETUP(fixture)                                                                  \
    do {                                                                                           \
        if (!(fixture).setUp())                                                                    \
            PELMAR_REQUIRE_DB(*(fixture).db);                                                      \
    } while (false)

// The document actions a window offers now (帮助 and 退出 are always there), by name.
inline QStringList enabledActions(const TBillFrm *w)
{
    QStringList names;
    for (const QAction *a : w->ActionList1) {
        if (a != w->HelpAction1 && a != w->ExitAction1 && a->isEnabled())
            names << a->objectName();
    }
    names.sort();
    return names;
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

inline bool isCream(const QWidget *w)
{
    return ControlColor(w) == VclColor(clCream);
}

// Types text into the focused widget as a person would, Chinese included.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

inline void pressEnter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}
