#pragma once

// The master-data editing that every list and picker shares: the editor factory, whose
// operations add, change and delete customers, employees, departments, goods and accounts on
// the global sets, the two goods operations usable on any goods set, and the goods-class tree.
//
// This header is the unit's face; the factory lives in Uis.cpp, the class tree in
// WareClassTree.cpp.

#include <QObject>
#include <QString>
#include <QTreeWidget>
#include <functional>
#include <optional>

class QTreeWidgetItem;
class TqxPopupMenu;
class TWareSet;

// The process-wide editor factory. Each operation checks its right (the aborting form) and then
// opens its dialog modally; the list windows and pickers bind their buttons and menu items to
// these operations, so the same dialogs serve everywhere.
class TFactory : public QObject
{
    Q_OBJECT
public:
    explicit TFactory(QObject *parent = nullptr);

    void AddClient();
    void EditClient();
    void DeleteClient();
    void AddEmployee();
    void EditEmployee();
    void DeleteEmployee();
    void AddHouse();
    void EditHouse();
    void DeleteHouse();
    void AddWare();
    void EditWare();
    void DeleteWare();
    void AddBank();
    void EditBank();
    void DeleteBank();
};

// Created at start-up, lives for the whole run.
extern TFactory *gFactory;
// Creates gFactory when there is none.
void CreateFactory();

// Adds goods to `set` through the goods dialog, preset with the class of the set's current
// record; with keepAdding the dialog comes back empty (the class kept) after each save.
void AddWareTo(TWareSet *set, bool keepAdding);
// Changes the current record of `set` through the goods dialog.
void EditWareIn(QWidget *owner, TWareSet *set);

// A tree of the goods classes: the root "货品分类" (empty code) and one node per class,
// captioned code + "-" + name, each node carrying its class code. Its own menu adds, renames and
// deletes classes.
class TWareClassTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TWareClassTree(QWidget *parent = nullptr);

    // Reads the goods-class list afresh and rebuilds every node from it.
    void BuildTree();
    // "刷新": the same as BuildTree.
    void ReloadTree();
    void AddChildClass(); // "添加子类"
    void AddSiblingClass(); // "添加同类"
    void RenameSelectedClass(); // "修改"
    void DeleteSelectedClass(); // "删除(包含子级)"

    // Adds a child node under `parent` with that code and caption, then expands `parent` with
    // all its descendants.
    QTreeWidgetItem *AddClassNode(QTreeWidgetItem *parent, const QString &code,
                                  const QString &caption);

    // The class code a node carries (empty for the root and for no node).
    static QString NodeCode(const QTreeWidgetItem *node);
    // The code of the selected node; empty when nothing or the root is selected.
    QString SelectedCode() const;
    // The class path of the selected node's code; empty when nothing is selected.
    QString SelectedPath() const;
    QTreeWidgetItem *RootNode() const;

    // The tree's menu: "刷新", "-", "添加子类", "添加同类", "-", "修改", "删除(包含子级)".
    TqxPopupMenu *PopupMenu() const { return m_menu; }

    // Asks the user for a class name: the box's title and prompt and the text it starts
    // with; nothing when the user cancels. Replaceable so that scripted runs and tests can
    // answer; an empty asker restores the real box. Returns the previous one.
    using NameAsker = std::function<std::optional<QString>(
            QWidget *parent, const QString &title, const QString &prompt, const QString &text)>;
    static NameAsker SetNameAsker(NameAsker asker);

signals:
    // The selected node changed; `code` is its class code (empty for the root).
    void OnChange(const QString &code);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::optional<QString> askName(const QString &title, const QString &prompt,
                                   const QString &text = QString());

    TqxPopupMenu *m_menu;
};
