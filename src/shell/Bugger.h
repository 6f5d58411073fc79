#pragma once

#include "shell/aDlg.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

// What an error report says about the program and the error.
struct TBugReport
{
    QString productName;
    QString productVersion; // gEdition + " " + gBuild
    QString os;
    QString companyName;
    QString activeForm; // objectName of the active window
    QString activeControl; // objectName of the control with the focus
    QString exceptionClass;
    QString exceptionMessage;
    QDateTime time;

    // The report of an error that happens now, in the window and control that are active now.
    static TBugReport Capture(const QString &message, const QString &className);

    // The 26 lines of the report memo, labels padded so that the values share a column.
    QStringList Lines() const;
};

// "Debian GNU/Linux 12 (bookworm) Version 6.1.0-18-amd64" from the text of /etc/os-release and
// the kernel release; "Unknown" when neither says anything.
QString OsDescription(const QString &osRelease, const QString &kernelRelease);
// The description of the system the program runs on.
QString CurrentOsDescription();

// The error report window: the report in an editable memo; OK sends it to the maker's page.
class TBuggerFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TBuggerFrm(const TBugReport &report, QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;

    // The memo's text as it is sent (lines ended by "\r\n").
    QString ReportText() const;

    // Sends the report; keeps the window open when that fails.
    bool CloseQuery() override;
};
