#include "platform/report/designer/ExpressionEditor.h"

#include "platform/core/Guard.h"
#include "platform/report/Expression.h"
#include "platform/report/designer/FieldTree.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// The names of the design, as the engine will bind them when the report is prepared (data sets
// by their exact names, variables and functions in any case). Functions
// are only looked up by name here: their bodies belong to the program and are not needed to
// see whether a text compiles.
class SourceBindings : public TExprBindings
{
public:
    explicit SourceBindings(const TDesignSources &sources)
        : m_sources(sources)
    { }
    TDataSet *dataSet(const QString &name) const override
    {
        for (const auto &[n, set] : m_sources.dataSets)
            if (n == name)
                return set;
        return nullptr;
    }
    std::optional<QString> variable(const QString &name) const override
    {
        for (const auto &[n, value] : m_sources.variables)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    }
    const Function *function(const QString &upperName) const override
    {
        for (const QString &n : m_sources.functions)
            if (n.toUpper() == upperName)
                return &m_stub;
        return nullptr;
    }

private:
    const TDesignSources &m_sources;
    Function m_stub = [](const QVariantList &) { return QVariant(); };
};

TExpressionEditorDlg::KeepAsker &keepAsker()
{
    static TExpressionEditorDlg::KeepAsker asker = [](QWidget *parent, const QString &question) {
        QMessageBox box(QMessageBox::Question, TExpressionEditorDlg::tr("表达式编辑器"), question,
                        QMessageBox::NoButton, parent);
        QPushButton *yes = box.addButton(TExpressionEditorDlg::tr("是"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(TExpressionEditorDlg::tr("否"), QMessageBox::NoRole);
        box.setDefaultButton(no);
        box.exec();
        return box.clickedButton() == yes;
    };
    return asker;
}

// Whether the cursor stands inside a bracketed expression (after its "[", before its "]"), by
// the rule the compiler uses: "[[" is a literal bracket and a "]" inside quotes does not close.
bool insideExpression(const QString &text, qsizetype cursor)
{
    bool inside = false;
    QChar quote;
    for (qsizetype i = 0; i < cursor && i < text.size(); ++i) {
        const QChar ch = text[i];
        if (!inside) {
            if (ch == u'[') {
                if (i + 1 < text.size() && text[i + 1] == u'[')
                    ++i;
                else
                    inside = true;
            }
        } else if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u']') {
            inside = false;
        }
    }
    return inside;
}

} // namespace

TExpressionEditorDlg::TExpressionEditorDlg(const TDesignSources &sources, QWidget *parent)
    : QDialog(parent)
    , m_sources(sources)
{
    setObjectName(QStringLiteral("ExpressionEditorFrm"));
    setWindowTitle(tr("表达式编辑器"));

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("ExpressionEdit"));
    m_edit->setTabChangesFocus(true);
    m_tree = new TFieldTree(this);
    m_tree->setSources(sources);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setWordWrap(true);
    m_status->setText(tr("双击右边的字段、变量或函数, 把它插入到光标处。"));

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_edit);
    splitter->addWidget(m_tree);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *check = new QPushButton(tr("检查"), this);
    check->setObjectName(QStringLiteral("CheckButton"));
    auto *ok = new QPushButton(tr("确定"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    auto *cancel = new QPushButton(tr("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    // Enter belongs to the text and the tree; the dialog closes only by its buttons.
    for (QPushButton *b : {check, ok, cancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(m_tree, &TFieldTree::insertRequested, this, [this](const QString &entry) {
        Guarded(this, [&] { insert(entry); });
    });
    connect(check, &QPushButton::clicked, this, [this] {
        Guarded(this, [&] {
            const QString error = checkText(text(), m_sources);
            showStatus(error.isEmpty() ? tr("表达式正确。") : error, !error.isEmpty());
        });
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        Guarded(this, [&] {
            const QString error = checkText(text(), m_sources);
            if (!error.isEmpty()) {
                showStatus(error, true);
                // A field of a data set that this window was not given may still exist where
                // the template is printed, so the user may keep the text.
                if (!keepAsker()(this, tr("表达式有错误: %1\n仍然保留这个表达式吗?").arg(error))) {
                    m_edit->setFocus();
                    return;
                }
            }
            accept();
        });
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_edit->setFocus();
}

void TExpressionEditorDlg::setText(const QString &text)
{
    m_edit->setPlainText(text);
    m_edit->moveCursor(QTextCursor::End);
}

QString TExpressionEditorDlg::text() const { return m_edit->toPlainText(); }

QString TExpressionEditorDlg::checkText(const QString &text, const TDesignSources &sources)
{
    const SourceBindings bindings(sources);
    std::vector<TAggregate> aggregates;
    return TCompiledText::compile(text, bindings, &aggregates, false).firstError();
}

TExpressionEditorDlg::KeepAsker TExpressionEditorDlg::setKeepAsker(KeepAsker asker)
{
    KeepAsker old = std::move(keepAsker());
    keepAsker() = std::move(asker);
    return old;
}

void TExpressionEditorDlg::insert(const QString &entry)
{
    QTextCursor cursor = m_edit->textCursor();
    const bool inside = insideExpression(m_edit->toPlainText(), cursor.selectionStart());
    QString piece = entry;
    const bool bracketed = piece.startsWith(u'[') && piece.endsWith(u']');
    // Within an expression the entry joins it ("SUM(" + field + ")"); outside it opens one.
    if (inside && bracketed)
        piece = piece.mid(1, piece.size() - 2);
    else if (!inside && !bracketed)
        piece = QLatin1Char('[') + piece + QLatin1Char(']');
    cursor.insertText(piece);
    // A function's arguments come next: the cursor waits between its parentheses.
    const qsizetype parens = piece.lastIndexOf(QStringLiteral("()"));
    if (parens >= 0 && parens + 2 >= piece.size() - 1)
        cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, int(piece.size() - parens - 1));
    m_edit->setTextCursor(cursor);
    m_edit->setFocus();
}

void TExpressionEditorDlg::showStatus(const QString &message, bool error)
{
    m_status->setText(message);
    m_status->setStyleSheet(error ? QStringLiteral("color: #b00020;") : QString());
}
