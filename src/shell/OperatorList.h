#pragma once

#include "shell/aInfoDlg.h"

#include <memory>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TOperatorEditorFrm;
class TOperatorSet;

// "操作员及权限": the operators (never "sa") as large icons, with their properties, a new
// operator and deleting one. The rights themselves are checked by the operations on the
// operator table, so the window cannot be used to go round them.
class TOperatorsFrm : public TAInfoDlgFrm
{
    Q_OBJECT
public:
    explicit TOperatorsFrm(QWidget *parent = nullptr);
    ~TOperatorsFrm() override;

    QListWidget *ListView1;
    QPushButton *btnProperty1; // "属性"
    QPushButton *btnAdd1; // "添加"
    QPushButton *btnDelete1; // "删除"

    TOperatorEditorFrm *Editor() const { return m_editor; }
    TOperatorSet *OperatorSet() const { return m_set.get(); }

    // Adds the system rights to the editor (the caller added the business rights) and shows
    // the window modally.
    int ShowModal();

    void PropertyClick();
    void AddClick();
    void DeleteClick();

    // The menu command: checks right 100001, then shows the window with every right.
    static void Execute(QWidget *parent = nullptr);

private:
    void updateButtons();
    QListWidgetItem *addItem(const QString &loginId);

    TOperatorEditorFrm *m_editor;
    std::unique_ptr<TOperatorSet> m_set;
};
