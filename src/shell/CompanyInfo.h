#pragma once

#include "data/InputLimits.h"
#include "shell/aDlg.h"

#include <functional>

class QLineEdit;
class QPlainTextEdit;

// "公司信息": the company profile. TCompany::Edit reaches this dialog through the hook that
// InstallCompanyInfoDialog sets. OK runs the save action: a refused save keeps the dialog
// open, names the box at fault and gives it the focus.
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

    // What OK does once the boxes fit their columns; an error it raises is explained and keeps
    // the dialog open.
    void SetSaveAction(std::function<void()> save) { m_save = std::move(save); }

    bool CloseQuery() override;

private:
    TInputLimits m_limits;
    std::function<void()> m_save;
};

// Lets TCompany::Edit show TCompanyInfoFrm.
void InstallCompanyInfoDialog();
