#include "data/RepDesigner.h"

#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/qxRep.h"
#include "platform/report/designer/DesignerFrm.h"
#include "platform/report/designer/ExpressionEditor.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>

namespace {

QString errorText(const std::exception &error)
{
    // The engine's text of a refused statement is neither Chinese nor meant for the user.
    if (dynamic_cast<const EStatementError *>(&error))
        return QStringLiteral("数据库拒绝保存该报表样式, 报表样式没有保存.");
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->message();
    if (const auto *report = dynamic_cast<const EReportError *>(&error))
        return report->message();
    return QStringLiteral("操作没有完成: %1").arg(QString::fromUtf8(error.what()));
}

void showError(const std::exception &error)
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    // A database that cannot take the save is an error to read; a file that is no template
    // is information.
    if (dynamic_cast<const EDatabaseError *>(&error))
        ShowError(errorText(error));
    else
        ShowInfo(errorText(error));
}

// The application's windows that stay on top of others, made ordinary until the guard goes.
class TLoweredWindows
{
public:
    TLoweredWindows()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (!(w->windowFlags() & Qt::WindowStaysOnTopHint)
                || (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool))
                continue;
            m_windows.append(w);
            setOnTop(w, false);
        }
    }
    ~TLoweredWindows()
    {
        for (const QPointer<QWidget> &w : m_windows)
            if (w)
                setOnTop(w, true);
    }
    TLoweredWindows(const TLoweredWindows &) = delete;
    TLoweredWindows &operator=(const TLoweredWindows &) = delete;

private:
    static void setOnTop(QWidget *w, bool onTop)
    {
        // Changing the flags hides a window; it comes back as it was.
        const bool shown = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (shown)
            w->show();
    }

    QList<QPointer<QWidget>> m_windows;
};

QString designTitle(TRep &rep)
{
    QString title;
    if (rep.HasPendingTemplate())
        title = rep.PendingTitle();
    else if (rep.Tag() > 0)
        title = gDatabase
                        ->Scalar(QStringLiteral("select Title from report where Id=:Id"),
                                 {{QStringLiteral("Id"), rep.Tag()}})
                        .toString();
    if (title.isEmpty())
        title = rep.ReportTitle();
    if (title.isEmpty())
        title = rep.Report().Template().title;
    return title;
}

void runDesigner(TRep &rep)
{
    TReportEngine &engine = rep.Report();
    TReportTemplate saved = engine.Template();
    // Reading a file, saving and previewing go through the report's template; whatever the
    // designer did, the report ends with the template as last saved.
    const auto keepSaved = qScopeGuard([&] { engine.setTemplate(saved); });
    const TLoweredWindows lowered;

    TDesignSources sources;
    for (const QString &name : engine.dataSetNames())
        sources.dataSets.append({name, engine.dataSet(name)});
    sources.variables = rep.Variables();
    sources.functions = engine.functionNames();

    TDesignerCommands commands;
    commands.open = [&](QWidget *parent) -> std::optional<TReportTemplate> {
        const auto back = qScopeGuard([&] { engine.setTemplate(saved); });
        // The report's own open command: the Tag stays, so the next save replaces the
        // template being designed.
        if (!rep.OpenTemplateFile(parent))
            return std::nullopt;
        return engine.Template();
    };
    commands.saveAs = [&](QWidget *parent, const TReportTemplate &t) {
        const auto back = qScopeGuard([&] { engine.setTemplate(saved); });
        engine.setTemplate(t);
        return rep.SaveTemplateFileAs(parent);
    };
    commands.save = [&](const TReportTemplate &t) {
        const auto back = qScopeGuard([&] { engine.setTemplate(saved); });
        engine.setTemplate(t);
        rep.SaveTemplate();
        saved = t;
    };
    commands.preview = [&](const TReportTemplate &t) {
        const auto back = qScopeGuard([&] { engine.setTemplate(saved); });
        engine.setTemplate(t);
        rep.PreviewCurrent();
    };

    TDesignerFrm frm(saved, designTitle(rep), sources, commands, QApplication::activeWindow());
    frm.exec();
}

} // namespace

void InstallReportDesigner()
{
    TRep::SetDesignerHook([](TRep &rep) { runDesigner(rep); });
    TDesignerFrm::setUnsavedAsker([](QWidget *, const QString &question) {
        switch (AskYesNoCancel(question)) {
        case YesNoCancel::Yes: return TDesignerFrm::Answer::Yes;
        case YesNoCancel::No: return TDesignerFrm::Answer::No;
        case YesNoCancel::Cancel: break;
        }
        return TDesignerFrm::Answer::Cancel;
    });
    TDesignerFrm::setErrorSink([](QWidget *, const std::exception &error) { showError(error); });
    // The expression editor's "keep a faulty expression?" goes through the program's boxes too,
    // so a test answers it like every other question.
    TExpressionEditorDlg::setKeepAsker(
            [](QWidget *, const QString &question) { return AskYesNo(question); });
}
