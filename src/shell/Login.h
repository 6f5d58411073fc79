#pragma once

#include "shell/aDlg.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QShowEvent;
class QWidget;

// The login window. Closing it with OK checks the typed login id and password; a wrong pair
// says nothing and keeps the window open with the password selected. On success gOperator is
// the operator and the id is remembered as "LastLoginId" in cfg.ini.
class TLoginFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TLoginFrm(QWidget *parent = nullptr);

    QLabel *Label3; // the product name in the banner
    QComboBox *edtLoginId1;
    QLineEdit *edtPassword1;

    bool CloseQuery() override;

protected:
    void showEvent(QShowEvent *event) override;
};

// The command line without the program's own name.
QStringList CommandLineParams();

// The first two steps of logging in. At start-up with exactly three command-line parameters
// (login id, password, an unused third) the operator is logged in without the window when the
// pair is right; otherwise, and after a wrong pair, the login window is shown. Returns whether
// an operator logged in; gOperator is unchanged when not.
bool LoginOperator(bool atStartup, QWidget *parent = nullptr,
                   const QStringList &params = CommandLineParams());

// Installs the windows that lower units show through hooks: the password change of
// TOperator::ChangePassword and the company profile dialog of TCompany::Edit. The program
// calls it once at start.
void InstallLoginWindows();
