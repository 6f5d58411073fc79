#pragma once

// The modal goods-class picker.

#include "shell/a.h"

#include <QString>

class QPushButton;
class QWidget;
class TWareClassTree;

// A small modal chooser over a tree: "选定", "取消" and "高级 ▼" under a panel that holds
// the tree.
class TTreePickerFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TTreePickerFrm(QWidget *owner = nullptr);

    QPushButton *Button1; // "选定"
    QPushButton *Button2; // "取消"
    QPushButton *edtBtn1; // "高级 ▼"
    QWidget *Panel1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_placed = false;
};

// "选择 货品类别".
class TWareClassPickerFrm : public TTreePickerFrm
{
    Q_OBJECT
public:
    explicit TWareClassPickerFrm(QWidget *owner = nullptr);

    // Selects the first node, in tree order, that carries `code`; nothing happens when none
    // does.
    void SelectCode(const QString &code);
    // The selected node's code; empty when nothing or the root is selected.
    QString GetSelectedCode() const;

    TWareClassTree *Tree;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

// Lets the user choose a goods class, starting at `code`. On OK `code` takes the chosen one
// (empty for the root) and the result is true.
bool PickWareClass(QString &code);
