/*
 * Keeps a picker window's keyboard moving between its search edit, its grid and its choose button,
 * and builds the search bar such a window shows. PickerSearch filters the events of the window and
 * of its children, hands each key press to key, and gives the focus to the edit when the window is
 * shown or activated. placeLow and FilterContains are free helpers the window calls for itself.
 */
#include "masterdata/PickerSearch.h"

#include "controls/qxCtrls.h"
#include "masterdata/Picker.h"
#include "platform/dataset/DataSet.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

PickerSearch::PickerSearch(QWidget *window, QLineEdit *edit, QWidget *grid,
                           QAbstractButton *choose, std::function<bool()> hasRows)
    : QObject(window)
    , m_window(window)
    , m_edit(edit)
    , m_grid(grid)
    , m_choose(choose)
    , m_hasRows(std::move(hasRows))
{
    // The object is the window's child, so it goes when the window does. Only controls that exist
    // now are watched: a control added later gets none of these keys.
    window->installEventFilter(this);
    for (QWidget *w : window->findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool PickerSearch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // A true result from key swallows the press; every other event passes on unchanged.
        return key(watched, static_cast<QKeyEvent *>(event));
    case QEvent::WindowActivate:
        if (watched == m_window)
            m_edit->setFocus(Qt::ActiveWindowFocusReason);
        break;
    case QEvent::Show:
        if (watched == m_window)
            m_edit->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    return false;
}

bool PickerSearch::key(QObject *watched, const QKeyEvent *event) const
{
    // F3 counts from any watched control, and only without modifiers.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        m_edit->setFocus(Qt::ShortcutFocusReason);
        m_edit->selectAll();
        return true;
    }
    if (watched == m_edit) {
        if (PickerKeys::isPlainEnter(event)) {
            // Enter is swallowed here so that it reaches no button or dialog default; the text
            // stays selected, ready to be typed over by the next search.
            m_edit->selectAll();
            return true;
        }
        if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier) {
            // Down is swallowed even when the grid has no rows, so the focus then stays in the
            // edit.
            if (m_hasRows())
                m_grid->setFocus(Qt::OtherFocusReason);
            return true;
        }
    } else if (watched == m_grid) {
        if (PickerKeys::isPlainEnter(event)) {
            m_choose->click();
            return true;
        }
        // When the edit cannot take the focus the key falls through to the grid.
        if (PickerKeys::typesCharacter(event) && PickerKeys::typeIntoSearch(event, m_edit))
            return true;
    }
    return false;
}

void PickerSearch::placeLow(QWidget *window)
{
    placeLow(window, window->frameGeometry().left());
}

void PickerSearch::placeLow(QWidget *window, int left)
{
    // Falls back to the primary screen, and does nothing when there is no screen at all.
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    // QRect::bottom is the last pixel row, hence the +1 below: on a 1080-high screen bottom is
    // 1079-30=1049, and a 400-high frame lands at 650 with its last row on 1049.
    const int bottom = screen->geometry().bottom() - 30;
    window->move(left, bottom - frame.height() + 1);
}

namespace {

QPushButton *makeButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

PickerSearchBar MakePickerSearchBar(QWidget *parent, const QString &otherCaption,
                                    const QString &otherName)
{
    PickerSearchBar b;
    b.Panel = new QWidget(parent);
    b.Panel->setObjectName(QStringLiteral("Panel2"));
    auto *bar = new QHBoxLayout(b.Panel);
    bar->setContentsMargins(0, 0, 0, 0);
    b.FieldLabel = new QLabel(QStringLiteral("搜索(&L)"), b.Panel);
    b.FieldLabel->setObjectName(QStringLiteral("Label1"));
    b.Field = new TqxComboBox(b.Panel);
    b.Field->setObjectName(QStringLiteral("cmbItem1"));
    b.Field->setEditable(false);
    b.FieldLabel->setBuddy(b.Field);
    b.ValueLabel = new QLabel(QStringLiteral("值为(F3)"), b.Panel);
    b.ValueLabel->setObjectName(QStringLiteral("Label2"));
    b.Value = new TqxEdit(b.Panel);
    b.Value->setObjectName(QStringLiteral("edtValue1"));
    b.Choose = makeButton(b.Panel, QStringLiteral("选入"), QStringLiteral("Button1"));
    b.Other = makeButton(b.Panel, otherCaption, otherName);
    bar->addWidget(b.FieldLabel);
    bar->addWidget(b.Field);
    bar->addWidget(b.ValueLabel);
    // Only the edit stretches, so it takes all the spare width.
    bar->addWidget(b.Value, 1);
    bar->addWidget(b.Choose);
    bar->addWidget(b.Other);
    return b;
}

void FilterContains(TDataSet *ds, int fieldIndex, const QString &text)
{
    // Switched off first, so that empty text or a bad index leaves all rows shown.
    ds->setFiltered(false);
    if (text.isEmpty() || fieldIndex < 0 || fieldIndex >= ds->FieldCount())
        return;
    ds->setFilter(ContainsCondition(ds->Fields().at(fieldIndex)->FieldName(), text));
    ds->setFiltered(true);
}
