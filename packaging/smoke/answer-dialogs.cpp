// Loaded into the installed program by scripts/package-smoke (LD_PRELOAD): a run without a
// display has nobody to answer a modal dialog, so each one (message boxes too: they run
// QDialog::exec) writes what it shows to standard error, one line starting "smoke-dialog:",
// and is cancelled. The first dialog that is not the
// login window comes after a successful login (the company profile, the tip of the day): it
// also closes the main window, so the program ends through its own close handling.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <cstdio>

namespace {

void describe(QWidget *w)
{
    QStringList texts;
    for (const QLabel *label : w->findChildren<QLabel *>()) {
        const QString t = label->text().simplified();
        if (!t.isEmpty())
            texts << t;
    }
    std::fprintf(stderr, "smoke-dialog: %s name=%s title=%s texts=%s\n",
                 w->metaObject()->className(), qPrintable(w->objectName()),
                 qPrintable(w->windowTitle()), qPrintable(texts.join(QStringLiteral(" | "))));
    std::fflush(stderr);
}

void closeAfterLogin(QWidget *w)
{
    if (w->objectName() == QLatin1String("LoginFrm"))
        return;
    static bool scheduled = false;
    if (std::exchange(scheduled, true))
        return;
    QTimer::singleShot(0, qApp, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("mainFrm") && top->isVisible())
                top->close();
        }
    });
}

} // namespace

int QDialog::exec()
{
    describe(this);
    closeAfterLogin(this);
    return QDialog::Rejected;
}
