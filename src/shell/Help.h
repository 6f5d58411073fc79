#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QTextBrowser;
class QToolBar;

// The help window: shows the bundled HTML page of a help topic, "<exe folder>/help/<topic>.htm",
// and follows the links between pages. One window serves every request, as one help viewer
// would; it frees itself when closed.
class THelpFrm : public QWidget
{
    Q_OBJECT
public:
    // Shows the page of `topic` in the help window (created on first use) and raises it.
    static THelpFrm *ShowTopic(const QString &topic);
    // The open help window, or null.
    static THelpFrm *Instance();

    // The folder of the help pages and the page file of a topic.
    static QString HelpDir();
    static QString PageFile(const QString &topic);
    // The sentence every topic without a page shows.
    static QString NoPageText();

    QString Topic() const { return m_topic; }
    // Whether the current topic has a page of its own.
    bool HasPage() const { return m_hasPage; }
    QTextBrowser *Browser() const { return Browser1; }

    void OpenTopic(const QString &topic);

private:
    THelpFrm();
    void updateTitle();

    QToolBar *ToolBar1;
    QTextBrowser *Browser1;
    QString m_topic;
    bool m_hasPage = false;
    static QPointer<THelpFrm> s_instance;
};
