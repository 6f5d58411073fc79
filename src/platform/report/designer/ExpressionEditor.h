#pragma once

// The expression editor: the text of an item with its bracketed expressions, the field tree
// beside it (double-click inserts at the cursor), and a check that compiles the text against
// the design's data sets and variables and says in Chinese what is wrong.

#include "platform/report/designer/DesignSources.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QLabel;
class TFieldTree;

class TExpressionEditorDlg : public QDialog
{
    Q_OBJECT
public:
    // objectName "ExpressionEditorFrm", caption "表达式编辑器"
    explicit TExpressionEditorDlg(const TDesignSources &sources, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

    // Empty when the text compiles; otherwise the message shown to the user.
    static QString checkText(const QString &text, const TDesignSources &sources);

    // "确定" on a text that does not compile asks whether to keep it anyway; the data layer
    // routes the question through its message boxes and tests answer it. Returns the previous
    // asker.
    using KeepAsker = std::function<bool(QWidget *parent, const QString &question)>;
    static KeepAsker setKeepAsker(KeepAsker asker);

private:
    void insert(const QString &entry);
    void showStatus(const QString &message, bool error);

    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_status = nullptr;
    TFieldTree *m_tree = nullptr;
    TDesignSources m_sources;
};
