#pragma once

// Small pieces every report window builds with.

#include <QStringList>

class QPushButton;
class QWidget;
class TqxDBGrid;

// A button of a window's tool row: Enter in the window's edits never presses it by default.
QPushButton *ToolButton(QWidget *parent, const QString &caption, const QString &name);

// Puts the columns of the fields named first, in that order, the others after them as they
// were. For a grid whose user has not saved a layout of its own.
void DefaultColumnOrder(TqxDBGrid *grid, const QStringList &fieldNames);
