#include "shell/a.h"

#include "platform/core/Guard.h"
#include "shell/Help.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

HitArea HitTest(int x, int y, int w, int h)
{
    // The corners come first, so that a position near a corner resizes both edges.
    if (x < 10 && y < 10)
        return HitArea::TopLeft;
    if (x > w - 10 && y < 10)
        return HitArea::TopRight;
    if (x > w - 10 && y > h - 10)
        return HitArea::BottomRight;
    if (x < 10 && y > h - 10)
        return HitArea::BottomLeft;
    if (x < 5)
        return HitArea::Left;
    if (y < 5)
        return HitArea::Top;
    if (x > w - 5)
        return HitArea::Right;
    if (y > h - 5)
        return HitArea::Bottom;
    return HitArea::Client;
}

Qt::Edges HitAreaEdges(HitArea area)
{
    switch (area) {
    case HitArea::Client:
        return {};
    case HitArea::Left:
        return Qt::LeftEdge;
    case HitArea::Top:
        return Qt::TopEdge;
    case HitArea::Right:
        return Qt::RightEdge;
    case HitArea::Bottom:
        return Qt::BottomEdge;
    case HitArea::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case HitArea::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case HitArea::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case HitArea::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    }
    return {};
}

QString HelpTopicFor(const QString &objectName)
{
    return objectName.left(qMax(0, int(objectName.size()) - 3));
}

QString PlatformWindowTitle(const QString &title, const QString &programName)
{
    if (programName.isEmpty() || title.endsWith(programName) || !title.contains(programName))
        return title;
    // The title's parts between " - " (or a dash of another length); the name must be one of
    // them, a name inside other words is left as it is.
    static const QRegularExpression separator(QStringLiteral("\\s+[-\\x{2013}\\x{2014}]\\s+"));
    QStringList parts;
    QStringList separators;
    qsizetype from = 0;
    for (auto it = separator.globalMatch(title); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        parts << title.mid(from, m.capturedStart() - from);
        separators << m.captured();
        from = m.capturedEnd();
    }
    parts << title.mid(from);
    const qsizetype at = parts.indexOf(programName);
    if (at < 0 || parts.size() < 2)
        return title;
    // The part goes with the separator after it (before it, for the last part).
    const QString joint = separators.takeAt(at < separators.size() ? at : at - 1);
    parts.removeAt(at);
    QString shown = parts.first();
    for (qsizetype i = 1; i < parts.size(); ++i)
        shown += separators.at(i - 1) + parts.at(i);
    return shown + joint + programName;
}

QWidget *MainForm()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w->objectName() == QLatin1String("mainFrm"))
            return w;
    }
    return nullptr;
}

namespace {

Qt::CursorShape cursorFor(HitArea area)
{
    switch (area) {
    case HitArea::Left:
    case HitArea::Right:
        return Qt::SizeHorCursor;
    case HitArea::Top:
    case HitArea::Bottom:
        return Qt::SizeVerCursor;
    case HitArea::TopLeft:
    case HitArea::BottomRight:
        return Qt::SizeFDiagCursor;
    case HitArea::TopRight:
    case HitArea::BottomLeft:
        return Qt::SizeBDiagCursor;
    case HitArea::Client:
        break;
    }
    return Qt::ArrowCursor;
}

// Memos and grids take Enter for themselves (a line break, the grid's own navigation); so does
// everything inside them, such as a grid's cell editor.
bool usesEnterItself(QWidget *control, const QWidget *form)
{
    for (QWidget *w = control; w && w != form; w = w->parentWidget()) {
        if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w)
            || qobject_cast<QAbstractItemView *>(w))
            return true;
    }
    return false;
}

} // namespace

TaFrm::TaFrm(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("aFrm"));
}

bool TaFrm::event(QEvent *event)
{
    const bool done = QDialog::event(event);
    switch (event->type()) {
    case QEvent::WindowTitleChange:
    case QEvent::WinIdChange:
    case QEvent::Show:
        updatePlatformTitle();
        break;
    default:
        break;
    }
    return done;
}

void TaFrm::updatePlatformTitle()
{
    QWindow *window = isWindow() ? windowHandle() : nullptr;
    if (!window)
        return;
    const QString title = windowTitle();
    const QString shown = PlatformWindowTitle(title, QGuiApplication::applicationDisplayName());
    // Titles that need nothing keep what Qt gave the window (it may mark a modified window).
    if (shown != title && window->title() != shown)
        window->setTitle(shown);
}

void TaFrm::ShowHelp(const QString &topic)
{
    THelpFrm::ShowTopic(topic.isEmpty() ? HelpTopicFor(objectName()) : topic);
}

bool TaFrm::HandleFormKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_F1:
        ShowHelp(QString());
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        QWidget *active = focusWidget();
        if (active && usesEnterItself(active, this))
            return false;
        // A push button with the focus is pressed by Enter as by Space: the user chose it.
        if (auto *button = qobject_cast<QAbstractButton *>(active); button
            && (qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        focusNextPrevChild(true);
        return true;
    }
    default:
        return false;
    }
}

void TaFrm::keyPressEvent(QKeyEvent *event)
{
    if (HandleFormKey(event)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (EscCancels())
            reject();
        else
            event->ignore();
        return;
    }
    // QDialog's own handling would press the default button on Enter: skip it.
    QWidget::keyPressEvent(event);
}

bool TaFrm::EscCancels() const
{
    return isModal();
}

void TaFrm::closeEvent(QCloseEvent *event)
{
    // A check that fails (its data could not be read or saved) keeps the window open, as a
    // refusal does.
    if (!GuardedValue(this, false, [this] { return CloseQuery(); })) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TaFrm::SetBorderless(bool on)
{
    const bool visible = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, on);
    // Without tracking the form would see the mouse only while a button is down, and the
    // resize cursors could not show over the edges.
    setMouseTracking(on);
    if (!on)
        unsetCursor();
    if (visible)
        show();
}

bool TaFrm::IsBorderless() const
{
    return windowFlags().testFlag(Qt::FramelessWindowHint);
}

void TaFrm::mousePressEvent(QMouseEvent *event)
{
    if (IsBorderless() && event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        const Qt::Edges edges = HitAreaEdges(HitTest(p.x(), p.y(), width(), height()));
        if (edges && windowHandle() && windowHandle()->startSystemResize(edges)) {
            event->accept();
            return;
        }
    }
    QDialog::mousePressEvent(event);
}

void TaFrm::mouseMoveEvent(QMouseEvent *event)
{
    if (IsBorderless() && event->buttons() == Qt::NoButton) {
        const QPoint p = event->position().toPoint();
        const HitArea area = HitTest(p.x(), p.y(), width(), height());
        if (area == HitArea::Client)
            unsetCursor();
        else
            setCursor(cursorFor(area));
    }
    QDialog::mouseMoveEvent(event);
}
