/*
 * Runs a single help window that shows HTML pages from the help folder beside the executable.
 * ShowTopic creates the window on first use, re-parents it to the active modal dialog or else the
 * main window, and calls OpenTopic. OpenTopic loads the topic's page or, when there is none, a
 * no-page page. The browser's sourceChanged handler keeps m_topic and m_hasPage current as links
 * are followed, and updateTitle copies the page's title into the window caption. s_instance is a
 * QPointer, so once the window deletes itself on close it reads null and the next ShowTopic builds
 * a new window.
 */
#include "shell/Help.h"

#include "data/Paths.h"
#include "shell/a.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

QPointer<THelpFrm> THelpFrm::s_instance;

namespace {

const char *const NoPageFile = "nopage.htm";

} // namespace

QString THelpFrm::HelpDir()
{
    return Paths::besideExe(QStringLiteral("help"));
}

QString THelpFrm::PageFile(const QString &topic)
{
    // The topic is used as is: "faq" gives "<help dir>/faq.htm".
    return HelpDir() + QLatin1Char('/') + topic + QStringLiteral(".htm");
}

QString THelpFrm::NoPageText()
{
    return QStringLiteral("这个主题还没有帮助页面。");
}

THelpFrm *THelpFrm::Instance()
{
    return s_instance.data();
}

THelpFrm *THelpFrm::ShowTopic(const QString &topic)
{
    if (!s_instance)
        s_instance = new THelpFrm;
    // A modal dialog blocks every window but its own: help asked for from inside one must
    // belong to it to be read and scrolled. Otherwise it belongs to the main window.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = MainForm();
    // Passing the window's own flags keeps it a separate top-level window under its new owner; Qt
    // hides a re-parented widget, which the show() below undoes. The second test keeps the window
    // from being made its own parent.
    if (s_instance->parentWidget() != owner && owner != s_instance)
        s_instance->setParent(owner, s_instance->windowFlags());
    s_instance->OpenTopic(topic);
    s_instance->show();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance.data();
}

THelpFrm::THelpFrm()
    : QWidget(MainForm(), Qt::Window)
{
    setObjectName(QStringLiteral("HelpFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 560);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Browser1 = new QTextBrowser(this);
    Browser1->setObjectName(QStringLiteral("Browser1"));
    // Pages link to each other by file name; addresses outside go to the desktop's browser.
    Browser1->setOpenExternalLinks(true);
    // Relative links and images in the pages resolve against the help folder.
    Browser1->setSearchPaths({HelpDir()});

    QAction *back = ToolBar1->addAction(QIcon::fromTheme(QStringLiteral("go-previous")),
                                        QStringLiteral("后退"));
    QAction *forward = ToolBar1->addAction(QIcon::fromTheme(QStringLiteral("go-next")),
                                           QStringLiteral("前进"));
    QAction *home = ToolBar1->addAction(QIcon::fromTheme(QStringLiteral("go-home")),
                                        QStringLiteral("目录"));
    QAction *faq = ToolBar1->addAction(QIcon::fromTheme(QStringLiteral("help-faq")),
                                       QStringLiteral("常见问题"));
    // Both start disabled; the browser enables them once it reports history in that direction.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, Browser1, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, Browser1, &QTextBrowser::forward);
    connect(Browser1, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(Browser1, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(home, &QAction::triggered, this, [this] { OpenTopic(QStringLiteral("index")); });
    connect(faq, &QAction::triggered, this, [this] { OpenTopic(QStringLiteral("faq")); });
    connect(Browser1, &QTextBrowser::sourceChanged, this, [this](const QUrl &url) {
        // Following a link changes the topic too.
        if (url.isLocalFile()) {
            const QFileInfo fi(url.toLocalFile());
            // The no-page file is skipped so it never becomes the topic; a non-local address
            // leaves the topic unchanged but still refreshes the title.
            if (fi.fileName() != QLatin1String(NoPageFile)) {
                // "faq.htm" gives the topic "faq".
                m_topic = fi.completeBaseName();
                m_hasPage = true;
            }
        }
        updateTitle();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Browser1, 1);
}

void THelpFrm::OpenTopic(const QString &topic)
{
    const QString file = PageFile(topic);
    // An empty topic always takes the no-page path, even if a file named ".htm" exists.
    if (!topic.isEmpty() && QFileInfo::exists(file)) {
        m_topic = topic;
        m_hasPage = true;
        Browser1->setSource(QUrl::fromLocalFile(file));
        updateTitle();
        return;
    }
    m_topic = topic;
    m_hasPage = false;
    // The shipped page tells the user more (and links on); without it a line of our own does.
    QString html;
    QFile page(HelpDir() + QLatin1Char('/') + QLatin1String(NoPageFile));
    if (page.open(QIODevice::ReadOnly))
        html = QString::fromUtf8(page.readAll());
    // The shipped page is used only if it contains NoPageText; an unreadable file leaves html
    // empty, so the built-in page replaces it.
    if (!html.contains(NoPageText()))
        html = QStringLiteral("<html><body><h2>%1</h2><p>%2</p></body></html>")
                       .arg(topic.toHtmlEscaped(), NoPageText());
    // The "{topic}" placeholder is filled with the escaped topic; the built-in page has no
    // placeholder, so this changes nothing there.
    html.replace(QLatin1String("{topic}"), topic.toHtmlEscaped());
    Browser1->setHtml(html);
    updateTitle();
}

void THelpFrm::updateTitle()
{
    const QString title = Browser1->documentTitle();
    // A page whose title is T gives the caption "帮助 - T"; a page without a title gives just "帮助".
    setWindowTitle(title.isEmpty() ? QStringLiteral("帮助") : QStringLiteral("帮助 - ") + title);
}
