/*
 * Shows the operators' login ids as icons beside Property, Add and Delete buttons, backed by a
 * TOperatorSet that the window owns. A single editor dialog is made once and reused. Property and
 * Add each clear it, fill it, install a save closure that writes through m_set, and run it. The
 * editor's rights list is filled once per window: Execute adds the business rights, then ShowModal
 * adds the system rights. updateButtons keeps Property and Delete enabled only while an item is
 * selected.
 */
#include "shell/OperatorList.h"

#include "data/Dialogs.h"
#include "data/Operators.h"
#include "platform/core/Exception.h"
#include "platform/core/Guard.h"
#include "shell/OperatorEditor.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TOperatorsFrm::TOperatorsFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
{
    setObjectName(QStringLiteral("OperatorsFrm"));
    setWindowTitle(QStringLiteral("操作员及权限"));

    auto *row = new QHBoxLayout(ClientArea());
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("用户列表"), ClientArea()));
    ListView1 = new QListWidget(ClientArea());
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setMovement(QListView::Static);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setMinimumSize(360, 240);
    left->addWidget(ListView1, 1);
    row->addLayout(left, 1);

    auto *buttons = new QVBoxLayout;
    btnProperty1 = addSideButton(buttons, QStringLiteral("属性"), QStringLiteral("btnProperty1"));
    btnAdd1 = addSideButton(buttons, QStringLiteral("添加"), QStringLiteral("btnAdd1"));
    btnDelete1 = addSideButton(buttons, QStringLiteral("删除"), QStringLiteral("btnDelete1"));
    buttons->addStretch(1);
    row->addLayout(buttons);

    // The editor is a child of this window and dies with it; m_set is held by a unique_ptr.
    m_editor = new TOperatorEditorFrm(this);
    m_set = std::make_unique<TOperatorSet>();
    // The list is built once from the ids the set gives; after that, Add and Delete keep it in
    // step by hand.
    for (const QString &id : m_set->LoginIds())
        addItem(id);

    connect(btnProperty1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { PropertyClick(); }); });
    connect(btnAdd1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { AddClick(); }); });
    connect(btnDelete1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { DeleteClick(); }); });
    // A double-click on an icon does what the Property button does.
    connect(ListView1, &QListWidget::itemDoubleClicked, this,
            [this] { Guarded(this, [this] { PropertyClick(); }); });
    connect(ListView1, &QListWidget::itemSelectionChanged, this,
            [this] { Guarded(this, [this] { updateButtons(); }); });
    // At construction nothing is selected yet, so Property and Delete start disabled.
    updateButtons();
}

// Defined here rather than in the header, where TOperatorSet is only declared, because the
// unique_ptr's deleter needs the complete type.
TOperatorsFrm::~TOperatorsFrm() = default;

// Takes the theme's "avatar-default" icon, falling back to "user-info". The item text is the login
// id, which the click handlers read back to find the operator.
QListWidgetItem *TOperatorsFrm::addItem(const QString &loginId)
{
    auto *item
            = new QListWidgetItem(QIcon::fromTheme(QStringLiteral("avatar-default"),
                                                   QIcon::fromTheme(QStringLiteral("user-info"))),
                                  loginId, ListView1);
    return item;
}

void TOperatorsFrm::updateButtons()
{
    const bool selected = !ListView1->selectedItems().isEmpty();
    btnProperty1->setEnabled(selected);
    btnDelete1->setEnabled(selected);
}

// Must come after the caller's AddRights, so that the system rights follow the business rights in
// the list.
int TOperatorsFrm::ShowModal()
{
    m_editor->AddRights(SystemRights());
    return exec();
}

void TOperatorsFrm::PropertyClick()
{
    const QList<QListWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    const QString loginId = selected.first()->text();
    // If the set cannot locate the id, nothing happens and no dialog is shown.
    if (!m_set->LocateOperator(loginId))
        return;
    // The operator is copied before the editor is cleared and filled.
    const TOperator current = m_set->Current();
    m_editor->Clear();
    m_editor->SetUserId(current.LoginId);
    m_editor->SetUserIdReadOnly(true);
    m_editor->ShowPasswordPlaceholder();
    m_editor->SetEmpName(current.Name);
    m_editor->SetEmpTel(current.Contact);
    m_editor->SetEmpNote(current.Note);
    m_editor->SetRights(current.Rights);
    // The id is captured by value and the id box is read-only, so the update always targets the
    // operator opened. When the password boxes still hold the placeholder, nullopt is passed and
    // the stored password stays.
    m_editor->SetSaveAction([this, loginId] {
        const std::optional<QString> password
                = m_editor->PasswordChanged() ? std::optional(m_editor->Passwd()) : std::nullopt;
        m_set->UpdateOperator(loginId, password, m_editor->Rights(), m_editor->EmpNote(),
                              m_editor->EmpTel(), m_editor->EmpName());
    });
    // The result is not used: the id cannot change, so the icon list needs no update.
    m_editor->exec();
}

void TOperatorsFrm::AddClick()
{
    m_editor->Clear();
    m_editor->SetSaveAction([this] {
        m_set->AddOperator(m_editor->UserId(), m_editor->Passwd(), m_editor->Rights(),
                           m_editor->EmpNote(), m_editor->EmpTel(), m_editor->EmpName());
        // The icon is added only after AddOperator returns; if it throws, this line is skipped and
        // the list stays as it was.
        addItem(m_editor->UserId());
    });
    m_editor->exec();
}

void TOperatorsFrm::DeleteClick()
{
    const QList<QListWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *item = selected.first();
    const QString loginId = item->text();
    // Short-circuit: the confirmation is asked only for an operator the set could locate.
    if (!m_set->LocateOperator(loginId) || !ConfirmDelete(loginId))
        return;
    // An EAbort ends the delete silently, and any other Exception is shown. In both cases the icon
    // stays, so it is removed only after the deletion succeeded.
    try {
        m_set->DeleteOperator(loginId);
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        ShowInfo(e.message());
        return;
    }
    delete item;
    updateButtons();
}

void TOperatorsFrm::Execute(QWidget *parent)
{
    // The window is built only after CheckRight returns for the operators right.
    gOperator->CheckRight(Right::Operators);
    TOperatorsFrm frm(parent);
    frm.Editor()->AddRights(BusinessRights());
    frm.ShowModal();
}
