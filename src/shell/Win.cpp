/*
 * Top-level window owned by the main window by default, deleted when closed.
 */
#include "shell/Win.h"

TWinFrm::TWinFrm(QWidget *owner)
    : TaFrm(owner ? owner : MainForm(), Qt::Window)
{
    setObjectName(QStringLiteral("WinFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
}
