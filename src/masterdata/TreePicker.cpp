/*
 * Builds the goods-class chooser: a base dialog with a panel and three buttons, and a descendant
 * that fills the panel with a goods-class tree. Choosing always ends in accept, reached from
 * Button1, from Enter on the tree and from a double click on a leaf. PickWareClass creates the
 * picker, selects the starting code, runs it modally and reads the chosen code back only after an
 * accept.
 */
#include "masterdata/TreePicker.h"

#include "controls/qxCtrls.h"
#include "masterdata/Uis.h"
#include "platform/core/Guard.h"
#include "shell/aDlg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <memory>

namespace {

QPushButton *makeButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter presses a button only when it has the focus (the base window's rule).
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TTreePickerFrm::TTreePickerFrm(QWidget *owner)
    : TaFrm(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("TreePickerFrm"));
    auto *outer = new QVBoxLayout(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1, 1);

    auto *row = new QHBoxLayout;
    edtBtn1 = makeButton(this, QStringLiteral("高级 ▼"), QStringLiteral("edtBtn1"));
    Button1 = makeButton(this, QStringLiteral("选定"), QStringLiteral("Button1"));
    Button2 = makeButton(this, QStringLiteral("取消"), QStringLiteral("Button2"));
    row->addWidget(edtBtn1);
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    outer->addLayout(row);

    // accept and reject end exec with Accepted or Rejected, the result PickWareClass tests.
    connect(Button1, &QPushButton::clicked, this, [this] { accept(); });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
    resize(300, 400);
}

void TTreePickerFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // The window is centred on its first show only; later shows leave it where it stands.
    if (!m_placed) {
        m_placed = true;
        // Centres on the top-level window of the owner, or passes null when there is no owner.
        DialogPlacement::centreOn(this, parentWidget() ? parentWidget()->window() : nullptr);
    }
}

TWareClassPickerFrm::TWareClassPickerFrm(QWidget *owner)
    : TTreePickerFrm(owner)
{
    setObjectName(QStringLiteral("WareClassPickerFrm"));
    setWindowTitle(QStringLiteral("选择 货品类别"));
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    Tree = new TWareClassTree(Panel1);
    layout->addWidget(Tree);
    // The tree is built here, so SelectCode can find its nodes before the dialog is shown.
    Tree->BuildTree();
    // Without this the tree's key presses never reach eventFilter below.
    Tree->installEventFilter(this);

    // A class without subclasses is a choice; a class with subclasses opens or closes, which
    // the tree does by itself.
    connect(Tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
        Guarded(this, [&] {
            if (node && node->childCount() == 0)
                accept();
        });
    });
    connect(edtBtn1, &QPushButton::clicked, this, [this] {
        Guarded(this, [this] {
            Tree->PopupMenu()->popup(edtBtn1->mapToGlobal(QPoint(0, edtBtn1->height())));
        });
    });
}

void TWareClassPickerFrm::showEvent(QShowEvent *event)
{
    TTreePickerFrm::showEvent(event);
    // After the base placement the focus goes to the tree, so Enter and the arrows act on it at
    // once.
    Tree->setFocus(Qt::OtherFocusReason);
}

bool TWareClassPickerFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the tree chooses its node, as "选定" does: the tree has no use for it.
    if (watched == Tree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            Button1->click();
            return true;
        }
    }
    // Every other event goes through the base filter.
    return TTreePickerFrm::eventFilter(watched, event);
}

void TWareClassPickerFrm::SelectCode(const QString &code)
{
    // Walks every node in tree order, whether its parent is expanded or not.
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
        if (TWareClassTree::NodeCode(*it) == code) {
            Tree->setCurrentItem(*it);
            Tree->scrollToItem(*it);
            return;
        }
    }
}

QString TWareClassPickerFrm::GetSelectedCode() const
{
    return Tree->SelectedCode();
}

bool PickWareClass(QString &code)
{
    // Made without an owner and deleted on return by the unique_ptr.
    auto picker = std::make_unique<TWareClassPickerFrm>();
    picker->SelectCode(code);
    if (picker->exec() != QDialog::Accepted)
        return false;
    // Reached only after an accept; on cancel code keeps the value it came with.
    code = picker->GetSelectedCode();
    return true;
}
