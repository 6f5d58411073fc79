#pragma once

// Small pieces the document windows build their header and footer from: a named control, the
// customer's "..." button, a caption beside its control, binding a data control to a header
// field, the keyboard's way through the window, and where a document made from another one
// shows its window.

#include "platform/dataset/DBCtrls.h"

class QLabel;
class QPushButton;
class QWidget;

namespace BillParts {

// A new control of the window, known by its name (tests and users' scripts find it so).
template<class Control>
Control *Named(QWidget *parent, const QString &name)
{
    auto *control = new Control(parent);
    control->setObjectName(name);
    return control;
}

// The "..." button beside the customer box that opens the customer picker ("Button1"). It
// takes no focus from the keyboard: Enter walks on from the customer box to the next control
// instead of pressing the button.
QPushButton *ClientButton(QWidget *parent);

// A right-aligned caption that gives the focus to its control (Alt plus the caption's key).
QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent);

// A data control shows and writes the field of the data source's set. A lookup box is bound
// to the key field's name lookup (NameFld), through which it writes the key.
template<class Control>
void Bind(Control *control, TDataSource *source, const TField *field)
{
    control->setDataSource(source);
    control->setDataField(field->FieldName());
}

// The keyboard's way through a window: each control hands on to the next (Tab, and Enter
// where the window passes Enter on).
void ChainFocus(const QList<QWidget *> &controls);

// A window made from the document of another one shows 30 pixels right of and below that
// window's top-left corner, in front.
void ShowBeside(QWidget *made, const QWidget *from);

} // namespace BillParts
