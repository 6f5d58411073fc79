#pragma once

// The designer window: the design surface with rulers in millimetres and zoom, the field tree and
// the property panel, and a tool bar with "保存", "另存为", "打开", "撤销", "重做", "预览", "页面设置"
// and "关闭" (there is deliberately no command that starts a new report: a template always
// belongs to the row it was opened from), plus the commands that add items and bands, align and
// size several items. The database and file commands reach it as callbacks, so the window knows
// nothing of where templates are kept.

#include "platform/report/ReportModel.h"
#include "platform/report/designer/DesignSources.h"

#include <QDialog>
#include <functional>
#include <optional>

class TDesignDocument;
class TDesignScene;

struct TDesignerCommands
{
    // A template read from a file the user chose; nothing when the user cancelled.
    std::function<std::optional<TReportTemplate>(QWidget *parent)> open;
    // Writes the template to a file the user chooses; false when the user cancelled.
    std::function<bool(QWidget *parent, const TReportTemplate &t)> saveAs;
    // Writes the template where it came from (the database row).
    std::function<void(const TReportTemplate &t)> save;
    // Prepares and shows the template with the live data.
    std::function<void(const TReportTemplate &t)> preview;
};

class TDesignerFrm : public QDialog
{
    Q_OBJECT
public:
    // objectName "DesignerFrm", caption "报表设计 - <title>"
    TDesignerFrm(const TReportTemplate &t, const QString &title, const TDesignSources &sources,
                 const TDesignerCommands &commands, QWidget *parent = nullptr);
    ~TDesignerFrm() override;

    TDesignDocument *document() const;
    TDesignScene *scene() const;
    TReportTemplate reportTemplate() const;

    // Leaving with unsaved changes asks whether to save: the answer is Yes (save, then close),
    // No (close without saving) or Cancel (stay). The data layer routes it through its message
    // boxes; tests answer it. Returns the previous asker.
    enum class Answer { Yes, No, Cancel };
    using Asker = std::function<Answer(QWidget *parent, const QString &question)>;
    static Asker setUnsavedAsker(Asker asker);

    // Errors of the callbacks (a file that cannot be read, a database error) are shown through
    // this; the data layer installs its message box. Returns the previous one.
    using ErrorSink = std::function<void(QWidget *parent, const std::exception &error)>;
    static ErrorSink setErrorSink(ErrorSink sink);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    struct Private;
    Private *d;
};
