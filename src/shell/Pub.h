#pragma once

#include <QApplication>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

// The application object. Every error that escapes an event handler (a button's click, a menu
// command, a timer ...) ends here instead of ending the program: it goes to the exception
// handler installed by PubFrm. The silent abort (EAbort) is swallowed without a word.
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;
    // Installs the handler and returns the previous one. Without a handler an error is shown
    // in an information box.
    static ExceptionHandler SetExceptionHandler(ExceptionHandler handler);
};

// Shows the hourglass while it lives (also when an error ends the work early).
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// The class name of an error as a report shows it ("Exception", "std::bad_alloc").
QString ExceptionClassName(const std::exception &error);
// The text of an error: the program's own message, or what the library says.
QString ExceptionMessage(const std::exception &error);

// Posts form fields to a web page and reads its one-word answer.
class THttper
{
public:
    // One "name=value" line per form field.
    QStringList Fields;

    // Sets the value of a field (adding the field when it is missing).
    void SetValue(const QString &name, const QString &value);

    // Posts the fields as a form to `url`. True exactly when the page answers "ok"; `answer`
    // gets the answer text, empty when the post failed (no network, HTTP error, time-out).
    // Shows nothing itself.
    bool Post(const QString &url, QString &answer);
};

// The maker's feedback page and instant-messaging number, from cfg.ini beside the program
// (section "feedback", keys "url" and "qq"); both empty when not set.
QString FeedbackUrl();
QString FeedbackQQ();
// What the user reads when a report or feedback could not be sent and the page said nothing.
QString FeedbackFailureText();

// Posts `text` as the form field "Data" to the feedback page; see THttper::Post. Without a
// configured page the send fails with an empty answer.
bool SendReport(const QString &text, QString &answer);

// The shared data module: the image list of the tool bars, the application-wide exception
// handler and the document opener.
class TPubFrm : public QObject
{
    Q_OBJECT
public:
    explicit TPubFrm(QObject *parent = nullptr);
    ~TPubFrm() override;

    // Positions in the shared image list of the document and list windows' tool bars.
    enum ImageIndex {
        imgHelp,
        imgNew,
        imgCopy,
        imgSave,
        imgCancel,
        imgDelete,
        imgPrint,
        imgFind,
        imgPrior,
        imgNext,
        imgExit,
        imgCheck,
        imgUnCheck,
        imgRefresh,
        imgSort,
        imgExport,
        imgImport,
        imgSettings,
        imgEdit,
        imgClass,
        imgAdd,
        imgRemove,
        imgFirst,
        imgLast,
        imgCount
    };

    // ImageList1: icons from the desktop's icon theme, in ImageIndex order.
    const QList<QIcon> &ImageList1() const { return m_images; }
    QIcon Image(int index) const;

    // The application-wide exception handler: tells the user about the error and offers to
    // send an error report. Never raises.
    void ApplicationEvents1Exception(QObject *sender, const std::exception &error);

    // The document opener (see data/BillOpener.h).
    QWidget *OpenBillWindow(int kind, QWidget *owner, int id);

private:
    QList<QIcon> m_images;
    TApplication::ExceptionHandler m_previousHandler;
};

// The one PubFrm, while it exists.
extern TPubFrm *PubFrm;
