#include "masterdata/Uis.h"

#include "controls/qxCtrls.h"
#include "data/Dialogs.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "masterdata/Objs.h"
#include "platform/core/Guard.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QScopeGuard>
#include <vector>

namespace {

// Changing the classes needs the right that keeps the goods.
constexpr int wareRight = 14;

constexpr int codeRole = Qt::UserRole;

// The tree stands below the shared image list of the windows layer; it takes the same
// theme icons that list gives its "分类" images.
QIcon rootIcon()
{
    return QIcon::fromTheme(QStringLiteral("folder-open"), QIcon::fromTheme(QStringLiteral("folder")));
}

QIcon classIcon()
{
    return QIcon::fromTheme(QStringLiteral("folder"));
}

QString nodeCaption(const QString &code, const QString &name)
{
    return code + QLatin1Char('-') + name;
}

// The class name in a node's caption: what follows the code and the hyphen.
QString nodeName(const QTreeWidgetItem *node)
{
    const QString code = TWareClassTree::NodeCode(node);
    const QString caption = node->text(0);
    if (caption.startsWith(code + QLatin1Char('-')))
        return caption.mid(code.size() + 1);
    return caption;
}

// The node before `node` in tree order: the last descendant of the previous sibling, or the
// parent when there is no previous sibling.
QTreeWidgetItem *nodeBefore(QTreeWidgetItem *node)
{
    QTreeWidgetItem *parent = node->parent();
    if (!parent)
        return nullptr;
    const int index = parent->indexOfChild(node);
    if (index == 0)
        return parent;
    QTreeWidgetItem *prev = parent->child(index - 1);
    while (prev->childCount() > 0)
        prev = prev->child(prev->childCount() - 1);
    return prev;
}

// What the user reads of a refused delete. A refusal the engine words itself (an unknown
// table, a trigger) carries its own language and the statement: it is said plainly instead.
QString deleteFailureText(const Exception &e)
{
    if (dynamic_cast<const EStatementError *>(&e) && !dynamic_cast<const EIntegrityError *>(&e))
        return QStringLiteral("数据库拒绝删除该类别.");
    return e.message();
}

void expandSubtree(QTreeWidgetItem *node)
{
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        expandSubtree(node->child(i));
}

TWareClassTree::NameAsker &nameAsker()
{
    static TWareClassTree::NameAsker asker;
    return asker;
}

std::optional<QString> askWithBox(QWidget *parent, const QString &title, const QString &prompt,
                                  const QString &text)
{
    QInputDialog box(parent);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(text);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace

TWareClassTree::TWareClassTree(QWidget *parent)
    : QTreeWidget(parent)
    , m_menu(new TqxPopupMenu(this))
{
    setObjectName(QStringLiteral("WareClassTree"));
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Captions change only through the menu, which keeps them in step with the classes.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    resize(180, height());

    m_menu->setObjectName(QStringLiteral("TreeMenu1"));
    AddMenuItem(m_menu, QStringLiteral("刷新"), false, [this] { ReloadTree(); });
    AddMenuItem(m_menu, QStringLiteral("-"), false);
    AddMenuItem(m_menu, QStringLiteral("添加子类"), false, [this] { AddChildClass(); });
    AddMenuItem(m_menu, QStringLiteral("添加同类"), false, [this] { AddSiblingClass(); });
    AddMenuItem(m_menu, QStringLiteral("-"), false);
    AddMenuItem(m_menu, QStringLiteral("修改"), false, [this] { RenameSelectedClass(); });
    AddMenuItem(m_menu, QStringLiteral("删除(包含子级)"), false, [this] { DeleteSelectedClass(); });

    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        Guarded(this, [&] { emit OnChange(NodeCode(current)); });
    });
}

TWareClassTree::NameAsker TWareClassTree::SetNameAsker(NameAsker asker)
{
    NameAsker old = std::move(nameAsker());
    nameAsker() = std::move(asker);
    return old;
}

std::optional<QString> TWareClassTree::askName(const QString &title, const QString &prompt,
                                               const QString &text)
{
    if (nameAsker())
        return nameAsker()(this, title, prompt, text);
    return askWithBox(this, title, prompt, text);
}

void TWareClassTree::contextMenuEvent(QContextMenuEvent *event)
{
    m_menu->popup(event->globalPos());
    event->accept();
}

void TWareClassTree::BuildTree()
{
    // Always from a fresh read: classes added or renamed on another workstation since this
    // program last read the list show up in every new tree.
    if (gWareClassSet)
        gWareClassSet->Load();
    TWareClassSet *classes = GetWareClassSet();
    TDataSet *ds = classes->DataSet();

    setUpdatesEnabled(false);
    auto repaint = qScopeGuard([this] { setUpdatesEnabled(true); });
    clear();
    auto *root = new QTreeWidgetItem(this, {QStringLiteral("货品分类")});
    root->setData(0, codeRole, QString());
    root->setIcon(0, rootIcon());

    // The list is in code order, which visits every parent before its children and puts a
    // class's subtree right after it; so the tree's order is the list's, and a class's
    // FatherIdx (its parent's 1-based place in the list, 0 for the root) picks its parent
    // straight from the nodes made so far.
    std::vector<QTreeWidgetItem *> nodes;
    nodes.reserve(size_t(ds->RecordCount()) + 1);
    nodes.push_back(root);
    const QIcon icon = classIcon();
    if (ds->Active()) {
        const TBookmark where = ds->GetBookmark();
        ds->DisableControls();
        auto restore = qScopeGuard([ds, where] {
            if (ds->BookmarkValid(where))
                ds->GotoBookmark(where);
            ds->EnableControls();
        });
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString code = classes->CodeFld->AsString();
            const int father = classes->FatherIndexFld->AsInteger();
            QTreeWidgetItem *parent
                    = father >= 0 && size_t(father) < nodes.size() ? nodes[size_t(father)] : root;
            auto *node = new QTreeWidgetItem(parent,
                                             {nodeCaption(code, classes->NameFld->AsString())});
            node->setData(0, codeRole, code);
            node->setIcon(0, icon);
            nodes.push_back(node);
        }
    }
    root->setExpanded(true);
    setCurrentItem(root);
}

void TWareClassTree::ReloadTree()
{
    BuildTree();
}

void TWareClassTree::AddChildClass()
{
    // The child add changes the classes as much as the others do: it takes the same right.
    gOperator->CheckRight(wareRight);
    QTreeWidgetItem *node = currentItem() ? currentItem() : RootNode();
    if (!node)
        return;
    const std::optional<QString> name
            = askName(QStringLiteral("添加 %1 的子类").arg(node->text(0)),
                      QStringLiteral("子类名称\t\t"));
    if (!name)
        return;
    QString code;
    try {
        code = GetWareClassSet()->AddClass(NodeCode(node), *name);
    } catch (const EWareClassCode &e) {
        ShowInfo(e.message());
        return;
    }
    AddClassNode(node, code, nodeCaption(code, *name));
}

void TWareClassTree::AddSiblingClass()
{
    gOperator->CheckRight(wareRight);
    QTreeWidgetItem *node = currentItem();
    if (!node || node == RootNode()) {
        ShowInfo(QStringLiteral("不能添加根类的同级别类,该类别只能添加子类"));
        return;
    }
    const std::optional<QString> name
            = askName(QStringLiteral("添加 %1 的同级类").arg(node->text(0)),
                      QStringLiteral("类别名称\t\t"));
    if (!name)
        return;
    QTreeWidgetItem *parent = node->parent() ? node->parent() : RootNode();
    QString code;
    try {
        code = GetWareClassSet()->AddClass(NodeCode(parent), *name);
    } catch (const EWareClassCode &e) {
        ShowInfo(e.message());
        return;
    }
    AddClassNode(parent, code, nodeCaption(code, *name));
}

void TWareClassTree::RenameSelectedClass()
{
    gOperator->CheckRight(wareRight);
    QTreeWidgetItem *node = currentItem();
    // The root stands for all classes and has no code: there is no class to rename.
    if (!node || node == RootNode()) {
        ShowInfo(QStringLiteral("根项\"货品分类\"不是一个类别,不能修改.请先选中要修改的类别."));
        return;
    }
    const std::optional<QString> name = askName(QStringLiteral("修改"),
                                                QStringLiteral("类别名称\t\t"), nodeName(node));
    if (!name)
        return;
    const QString code = NodeCode(node);
    GetWareClassSet()->RenameClass(code, *name);
    node->setText(0, nodeCaption(code, *name));
}

void TWareClassTree::DeleteSelectedClass()
{
    gOperator->CheckRight(wareRight);
    QTreeWidgetItem *node = currentItem();
    if (!node || node == RootNode()) {
        ShowInfo(QStringLiteral("不能操作，因为没有选中项目或者项目为根项."));
        return;
    }
    if (!ConfirmDelete(node->text(0)))
        return;
    try {
        GetWareClassSet()->DeleteClass(NodeCode(node));
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        ShowInfo(QStringLiteral("删除类别失败，可能的原因是该类别下已有货品资料，这种情况是不能被删除的."
                                "\r\n如果是初始使用，请选择“文件”菜单里的初始数据功能来清除. "
                                "系统描述如下:\r\n")
                 + deleteFailureText(e));
        return;
    }
    if (QTreeWidgetItem *before = nodeBefore(node))
        setCurrentItem(before);
    delete node;
}

QTreeWidgetItem *TWareClassTree::AddClassNode(QTreeWidgetItem *parent, const QString &code,
                                              const QString &caption)
{
    if (!parent)
        parent = RootNode();
    if (!parent)
        return nullptr;
    auto *node = new QTreeWidgetItem(parent, {caption});
    node->setData(0, codeRole, code);
    node->setIcon(0, classIcon());
    expandSubtree(parent);
    return node;
}

QString TWareClassTree::NodeCode(const QTreeWidgetItem *node)
{
    return node ? node->data(0, codeRole).toString() : QString();
}

QString TWareClassTree::SelectedCode() const
{
    return NodeCode(currentItem());
}

QString TWareClassTree::SelectedPath() const
{
    const QString code = SelectedCode();
    return code.isEmpty() ? QString() : GetWareClassSet()->GetPath(code);
}

QTreeWidgetItem *TWareClassTree::RootNode() const
{
    return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}
