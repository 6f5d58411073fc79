/*
 * Builds the small widgets, focus order and window placement the document windows share. Each
 * function makes or adjusts the widgets it is given and hands them back, and nothing is kept
 * between calls.
 */
#include "docwindows/BillParts.h"

#include <QLabel>
#include <QPushButton>

namespace BillParts {

QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *ClientButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QStringLiteral("Button1"));
    button->setAutoDefault(false);
    // The fixed width is the width of four dots plus 12 pixels, one dot more than the caption
    // holds.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    button->setToolTip(QStringLiteral("选择客户"));
    button->setFocusPolicy(Qt::ClickFocus);
    return button;
}

void ChainFocus(const QList<QWidget *> &controls)
{
    // Starts at 1 so that each control is linked to the one before it. A list of fewer than two
    // controls sets no order.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void ShowBeside(QWidget *made, const QWidget *from)
{
    made->move(from->pos() + QPoint(30, 30));
    made->show();
    made->raise();
    made->activateWindow();
}

} // namespace BillParts
