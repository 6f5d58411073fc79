#pragma once

#include "shell/a.h"

// Base of the non-modal business windows: a top-level window that belongs to the main window
// (so it stays above it and goes with it) and frees itself when it is closed, so that each
// command opens a fresh instance.
class TWinFrm : public TaFrm
{
    Q_OBJECT
public:
    // Without an owner the window belongs to the main window, when there is one.
    explicit TWinFrm(QWidget *owner = nullptr);
};
