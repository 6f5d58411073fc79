#pragma once

#include "shell/aDlg.h"

class QLineEdit;
class QPlainTextEdit;

// "公司信息": the company profile. Showing, saving and retrying belong to TCompany::Edit,
// which reaches this dialog through the hook that InstallCompanyInfoDialog sets.
class TCompanyInfoFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TCompanyInfoFrm(QWidget *parent = nullptr);

    QLineEdit *EdtCompany1;
    QLineEdit *EdtLawMan1;
    QLineEdit *EdtTel1;
    QLineEdit *EdtFax1;
    QLineEdit *EdtAddress1;
    QLineEdit *edtZip1;
    QPlainTextEdit *MemIntrol1;

    QString CompanyName() const;
    void SetCompanyName(const QString &value);
    QString Lawman() const;
    void SetLawman(const QString &value);
    QString Tel() const;
    void SetTel(const QString &value);
    QString Fax() const;
    void SetFax(const QString &value);
    QString Address() const;
    void SetAddress(const QString &value);
    QString Zip() const;
    void SetZip(const QString &value);
    QString Profile() const;
    void SetProfile(const QString &value);

    // View-only: OK cannot be pressed.
    void SetViewOnly(bool viewOnly);
};

// Lets TCompany::Edit show TCompanyInfoFrm.
void InstallCompanyInfoDialog();
