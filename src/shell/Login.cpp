/*
 * Provides the login window and the two login entry points. The constructor lists operator ids in
 * an editable combo, caps the id length at the LoginId column's width, and pre-fills the id
 * remembered in the config file, or "sa" when none is remembered. CloseQuery checks the typed pair
 * on a fresh TOperator. Only after that check succeeds does it load gOperator and remember the id.
 * LoginOperator tries a command-line pair at start-up before falling back to the window, and
 * InstallLoginWindows sets the hooks through which TOperator and TCompany open their windows.
 */
#include "shell/Login.h"

#include "data/Dialogs.h"
#include "data/InputLimits.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "platform/ini/IniFile.h"
#include "shell/CompanyInfo.h"
#include "shell/PasswordChanger.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString iniSection = QStringLiteral("Login");
const QString iniKey = QStringLiteral("LastLoginId");

QLabel *iconLabel(QWidget *parent, const char *name, const char *theme)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(QIcon::fromTheme(QLatin1String(theme)).pixmap(48, 48));
    return label;
}

} // namespace

TLoginFrm::TLoginFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(QStringLiteral("登陆"));
    // No title-bar buttons: the window is left with OK or Cancel.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto *layout = new QVBoxLayout(ClientArea());
    auto *banner = new QWidget(ClientArea());
    banner->setObjectName(QStringLiteral("Panel1"));
    banner->setAutoFillBackground(true);
    banner->setBackgroundRole(QPalette::Base);
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->addWidget(iconLabel(banner, "Image1", "system-users"));
    Label3 = new QLabel(gProductName, banner);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont big = Label3->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label3->setFont(big);
    bannerRow->addWidget(Label3, 1);
    bannerRow->addWidget(iconLabel(banner, "Image2", "dialog-password"));
    layout->addWidget(banner);

    auto *prompt = new QLabel(QStringLiteral("请输入您的用户名和密码:"), ClientArea());
    prompt->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(prompt);

    auto *form = new QFormLayout;
    edtLoginId1 = new QComboBox(ClientArea());
    edtLoginId1->setObjectName(QStringLiteral("edtLoginId1"));
    edtLoginId1->setEditable(true);
    // Typing an id never adds it to the list.
    edtLoginId1->setInsertPolicy(QComboBox::NoInsert);
    edtLoginId1->lineEdit()->setMaxLength(
            TInputLimits::columnWidth(QStringLiteral("operator"), QStringLiteral("LoginId")));
    edtPassword1 = new QLineEdit(ClientArea());
    edtPassword1->setObjectName(QStringLiteral("edtPassword1"));
    edtPassword1->setEchoMode(QLineEdit::Password);
    auto *idLabel = new QLabel(QStringLiteral("用户名(&U)"), ClientArea());
    idLabel->setBuddy(edtLoginId1);
    auto *pwLabel = new QLabel(QStringLiteral("密码(&P)"), ClientArea());
    pwLabel->setBuddy(edtPassword1);
    form->addRow(idLabel, edtLoginId1);
    form->addRow(pwLabel, edtPassword1);
    layout->addLayout(form);

    // Only the ids are listed: nothing about the operators' passwords reaches the window.
    TOperatorSet operators;
    const QString ids = operators.JoinValues(operators.UserIdField, QStringLiteral("\r\n"));
    // Without this check, splitting an empty string would add one empty item to the list.
    if (!ids.isEmpty())
        edtLoginId1->addItems(ids.split(QStringLiteral("\r\n")));

    const QString last = IniFile(Paths::configFile()).readString(iniSection, iniKey);
    // Nothing remembered means the id "sa" is offered.
    edtLoginId1->setEditText(last.isEmpty() ? QStringLiteral("sa") : last);
}

void TLoginFrm::showEvent(QShowEvent *event)
{
    TADlgFrm::showEvent(event);
    // The id is usually the remembered one: the password is what there is to type.
    if (!edtLoginId1->currentText().isEmpty())
        edtPassword1->setFocus(Qt::OtherFocusReason);
}

bool TLoginFrm::CloseQuery()
{
    const QString loginId = edtLoginId1->currentText();
    // A fresh object: a failed try with a known id must not help a later one with an unknown id.
    TOperator candidate;
    candidate.Load(loginId);
    // A wrong pair, including an unknown id, only moves the focus and selects the password; no
    // message is shown.
    if (!candidate.CheckPassword(edtPassword1->text())) {
        edtPassword1->setFocus(Qt::OtherFocusReason);
        edtPassword1->selectAll();
        return false;
    }
    // gOperator is loaded by id; the id is written to the config file only on success.
    gOperator->Load(loginId);
    IniFile(Paths::configFile()).writeString(iniSection, iniKey, loginId);
    return true;
}

QStringList CommandLineParams()
{
    // For the program followed by "a b c" this gives ["a", "b", "c"].
    return QCoreApplication::arguments().mid(1);
}

bool LoginOperator(bool atStartup, QWidget *parent, const QStringList &params)
{
    // The third parameter is never read; a wrong pair falls through to the window instead of
    // failing.
    if (atStartup && params.size() == 3) {
        TOperator candidate;
        if (candidate.Load(params.at(0)) && candidate.CheckPassword(params.at(1))) {
            *gOperator = candidate;
            return true;
        }
    }
    TLoginFrm frm(parent);
    // True only when the window closed through OK, after CloseQuery accepted the pair.
    return frm.exec() == QDialog::Accepted;
}

void InstallLoginWindows()
{
    // The password window is owned by whichever window is active when the change is asked for.
    TOperator::SetChangePasswordHook(
            [](TOperator &op) { return RunPasswordChange(op, QApplication::activeWindow()); });
    InstallCompanyInfoDialog();
}
