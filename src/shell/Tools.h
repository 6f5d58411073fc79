#pragma once

#include "shell/aInfoDlg.h"

class QListWidget;
class QPushButton;

// "工具菜单设置": the links of the tools menu, with new, properties and delete.
class TToolsFrm : public TAInfoDlgFrm
{
    Q_OBJECT
public:
    explicit TToolsFrm(QWidget *parent = nullptr);

    QListWidget *ListBox1; // titles, each item carrying its link's Id
    QPushButton *btnNew1; // "创建新链接..."
    QPushButton *btnProperty1; // "属性..."
    QPushButton *btnDelete1; // "删除(&D)"

    void Reload();
    void NewClick();
    void PropertyClick();
    void DeleteClick();

    // The menu command: checks right 10007, then shows the window modally.
    static void Execute(QWidget *parent = nullptr);

private:
    bool requireSelection();
};
