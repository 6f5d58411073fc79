/*
 * Builds the operator properties dialog: line edits for login id, name, contact, note and a
 * password typed twice, and a checkable rights list whose items carry their right number in
 * Qt::UserRole. The owner fills the boxes through the setters, installs a save action with
 * SetSaveAction and runs the dialog. On OK, CloseQuery checks the id and the password pair itself
 * and only then hands the save action to m_limits. Rights move as text: Rights encodes the ticked
 * numbers with EncodeRights, and SetRights ticks each item for which RightsContain finds its
 * number. ShowPasswordPlaceholder and PasswordChanged together let a caller keep a stored password
 * untouched.
 */
#include "shell/OperatorEditor.h"

#include "data/Dialogs.h"
#include "platform/core/Exception.h"
#include "platform/core/Guard.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
// Eight characters nobody types, shown as eight mask characters.
const QString placeholder(8, QChar(0x2007));
} // namespace

TOperatorEditorFrm::TOperatorEditorFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("OperatorEditorFrm"));
    setWindowTitle(QStringLiteral("操作员属性"));

    auto *layout = new QVBoxLayout(ClientArea());
    auto *form = new QFormLayout;
    // Each box is parented to the client area, so the dialog owns and frees it, and gets an object
    // name.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(ClientArea());
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtUserId1 = edit("edtUserId1");
    edtName1 = edit("edtName1");
    edtContact1 = edit("edtContact1");
    edtNote1 = edit("edtNote1");
    edtPassword1 = edit("edtPassword1");
    edtPassword2 = edit("edtPassword2");
    // Both password boxes are masked; CloseQuery compares their texts, and Passwd reads only the
    // first.
    edtPassword1->setEchoMode(QLineEdit::Password);
    edtPassword2->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("登陆名"), edtUserId1);
    form->addRow(QStringLiteral("姓名"), edtName1);
    form->addRow(QStringLiteral("联系方式"), edtContact1);
    form->addRow(QStringLiteral("备注"), edtNote1);
    form->addRow(QStringLiteral("密码"), edtPassword1);
    form->addRow(QStringLiteral("验证密码"), edtPassword2);
    layout->addLayout(form);

    // The passwords are stored as hashes, whatever their length.
    const QString table = QStringLiteral("operator");
    // Each of the four plain boxes is registered with the operator table column and the caption
    // used for it; the two password boxes are left out.
    m_limits.add(edtUserId1, table, QStringLiteral("LoginId"), QStringLiteral("登陆名"));
    m_limits.add(edtName1, table, QStringLiteral("Name"), QStringLiteral("姓名"));
    m_limits.add(edtContact1, table, QStringLiteral("Contact"), QStringLiteral("联系方式"));
    m_limits.add(edtNote1, table, QStringLiteral("Note"), QStringLiteral("备注"));

    layout->addWidget(new QLabel(QStringLiteral("权限"), ClientArea()));
    CheckListBox1 = new QListWidget(ClientArea());
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setMinimumHeight(240);
    layout->addWidget(CheckListBox1, 1);
    // A double-click flips the tick of the clicked item, run through Guarded like the other slots
    // in this program.
    connect(CheckListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        Guarded(this, [item] {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        });
    });
}

// Items are added, never replaced, so each call appends after earlier ones. The right number
// stored in Qt::UserRole is what Rights and SetRights read back, not the caption.
void TOperatorEditorFrm::AddRights(const QList<TRightItem> &rights)
{
    for (const TRightItem &r : rights) {
        auto *item = new QListWidgetItem(r.Caption, CheckListBox1);
        item->setData(Qt::UserRole, r.Number);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QString TOperatorEditorFrm::UserId() const
{
    return edtUserId1->text();
}

void TOperatorEditorFrm::SetUserId(const QString &value)
{
    edtUserId1->setText(value);
}

// Besides blocking edits, the box's Base brush is taken from the dialog's Window brush so it looks
// like the window; passing false puts the dialog's own Base brush back.
void TOperatorEditorFrm::SetUserIdReadOnly(bool readOnly)
{
    edtUserId1->setReadOnly(readOnly);
    QPalette pal = edtUserId1->palette();
    pal.setBrush(QPalette::Base, palette().brush(readOnly ? QPalette::Window : QPalette::Base));
    edtUserId1->setPalette(pal);
}

QString TOperatorEditorFrm::Passwd() const
{
    return edtPassword1->text();
}

// Both boxes get the same text, so a value loaded here passes CloseQuery's comparison unless the
// user edits one box.
void TOperatorEditorFrm::SetPasswd(const QString &value)
{
    edtPassword1->setText(value);
    edtPassword2->setText(value);
}

// Numbers are gathered in list order from ticked items only; with nothing ticked, EncodeRights
// receives an empty list.
QString TOperatorEditorFrm::Rights() const
{
    QList<int> numbers;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem *item = CheckListBox1->item(i);
        if (item->checkState() == Qt::Checked)
            numbers.append(item->data(Qt::UserRole).toInt());
    }
    return EncodeRights(numbers);
}

// Every item's tick is rewritten, so an item whose number the text lacks is unticked, not left as
// it was.
void TOperatorEditorFrm::SetRights(const QString &value)
{
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem *item = CheckListBox1->item(i);
        const bool held = RightsContain(value, item->data(Qt::UserRole).toInt());
        item->setCheckState(held ? Qt::Checked : Qt::Unchecked);
    }
}

QString TOperatorEditorFrm::EmpName() const
{
    return edtName1->text();
}

void TOperatorEditorFrm::SetEmpName(const QString &value)
{
    edtName1->setText(value);
}

QString TOperatorEditorFrm::EmpTel() const
{
    return edtContact1->text();
}

void TOperatorEditorFrm::SetEmpTel(const QString &value)
{
    edtContact1->setText(value);
}

QString TOperatorEditorFrm::EmpNote() const
{
    return edtNote1->text();
}

void TOperatorEditorFrm::SetEmpNote(const QString &value)
{
    edtNote1->setText(value);
}

// Puts the same placeholder text into both boxes, which is what PasswordChanged compares against.
void TOperatorEditorFrm::ShowPasswordPlaceholder()
{
    SetPasswd(placeholder);
}

bool TOperatorEditorFrm::PasswordChanged() const
{
    // True as soon as either box differs from the placeholder. If the user types "abc" into both,
    // it returns true and Passwd gives "abc"; if both are untouched, it returns false.
    return edtPassword1->text() != placeholder || edtPassword2->text() != placeholder;
}

// Clear also drops the save action, so a reused dialog can never run the save installed by its
// previous caller.
void TOperatorEditorFrm::Clear()
{
    for (QLineEdit *e : {edtUserId1, edtName1, edtContact1, edtNote1, edtPassword1, edtPassword2})
        e->clear();
    SetRights(QString());
    SetUserIdReadOnly(false);
    m_save = nullptr;
}

bool TOperatorEditorFrm::CloseQuery()
{
    // The id is trimmed only for this test, so an id of blanks alone is refused.
    if (UserId().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("必须填写登陆名."));
        edtUserId1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // On a mismatch both boxes are emptied and the focus goes to the first box, so the password
    // has to be typed again in full.
    if (edtPassword1->text() != edtPassword2->text()) {
        ShowInfo(QStringLiteral("两次输入的密码不一样,请重新输入."));
        edtPassword1->clear();
        edtPassword2->clear();
        edtPassword1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The checks above run first, so the save only ever sees a filled id and matching passwords;
    // the value returned here decides whether the dialog closes.
    return m_limits.save(this, m_save);
}
