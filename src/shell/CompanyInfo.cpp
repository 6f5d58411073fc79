/*
 * Builds the company-profile dialog and installs it as the edit dialog that TCompany uses. The
 * constructor lays out six line edits and a profile memo in a form, and ties each line edit to a
 * column of the Company table through m_limits. The getter and setter pairs move text between the
 * boxes and a TCompany. InstallCompanyInfoDialog's hook fills the boxes from the caller's values
 * and sets a save action that builds a TCompany from the boxes and saves it. It then runs the
 * dialog modally and copies the entered values back only when the dialog is accepted.
 */
#include "shell/CompanyInfo.h"

#include "data/qxProj.h"
#include "platform/core/Exception.h"
#include "platform/core/Guard.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TCompanyInfoFrm::TCompanyInfoFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("CompanyInfoFrm"));
    setWindowTitle(QStringLiteral("公司信息"));

    auto *form = new QFormLayout(ClientArea());
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(ClientArea());
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(300);
        return e;
    };
    EdtCompany1 = edit("EdtCompany1");
    EdtLawMan1 = edit("EdtLawMan1");
    EdtTel1 = edit("EdtTel1");
    EdtFax1 = edit("EdtFax1");
    EdtAddress1 = edit("EdtAddress1");
    edtZip1 = edit("edtZip1");
    MemIntrol1 = new QPlainTextEdit(ClientArea());
    MemIntrol1->setObjectName(QStringLiteral("MemIntrol1"));
    MemIntrol1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemIntrol1->setMinimumHeight(100);
    form->addRow(QStringLiteral("企业名称"), EdtCompany1);
    form->addRow(QStringLiteral("负责人"), EdtLawMan1);
    form->addRow(QStringLiteral("联系电话"), EdtTel1);
    form->addRow(QStringLiteral("传真号码"), EdtFax1);
    form->addRow(QStringLiteral("地址"), EdtAddress1);
    form->addRow(QStringLiteral("邮编"), edtZip1);
    form->addRow(QStringLiteral("公司简介"), MemIntrol1);

    const QString table = QStringLiteral("Company");
    // Each limit binds a box to its column and to the caption used when the box is at fault; no
    // limit is registered for the profile memo, so its length is not checked here.
    m_limits.add(EdtCompany1, table, QStringLiteral("CompanyName"), QStringLiteral("企业名称"));
    m_limits.add(EdtLawMan1, table, QStringLiteral("Manager"), QStringLiteral("负责人"));
    m_limits.add(EdtTel1, table, QStringLiteral("Tel"), QStringLiteral("联系电话"));
    m_limits.add(EdtFax1, table, QStringLiteral("Fax"), QStringLiteral("传真号码"));
    m_limits.add(EdtAddress1, table, QStringLiteral("Address"), QStringLiteral("地址"));
    m_limits.add(edtZip1, table, QStringLiteral("Zip"), QStringLiteral("邮编"));
}

QString TCompanyInfoFrm::CompanyName() const
{
    return EdtCompany1->text();
}
void TCompanyInfoFrm::SetCompanyName(const QString &value)
{
    EdtCompany1->setText(value);
}
QString TCompanyInfoFrm::Lawman() const
{
    return EdtLawMan1->text();
}
void TCompanyInfoFrm::SetLawman(const QString &value)
{
    EdtLawMan1->setText(value);
}
QString TCompanyInfoFrm::Tel() const
{
    return EdtTel1->text();
}
void TCompanyInfoFrm::SetTel(const QString &value)
{
    EdtTel1->setText(value);
}
QString TCompanyInfoFrm::Fax() const
{
    return EdtFax1->text();
}
void TCompanyInfoFrm::SetFax(const QString &value)
{
    EdtFax1->setText(value);
}
QString TCompanyInfoFrm::Address() const
{
    return EdtAddress1->text();
}
void TCompanyInfoFrm::SetAddress(const QString &value)
{
    EdtAddress1->setText(value);
}
QString TCompanyInfoFrm::Zip() const
{
    return edtZip1->text();
}
void TCompanyInfoFrm::SetZip(const QString &value)
{
    edtZip1->setText(value);
}
QString TCompanyInfoFrm::Profile() const
{
    return MemIntrol1->toPlainText();
}
void TCompanyInfoFrm::SetProfile(const QString &value)
{
    MemIntrol1->setPlainText(value);
}

void TCompanyInfoFrm::SetViewOnly(bool viewOnly)
{
    // Only OK is disabled: the boxes stay editable, but without OK the dialog can only end through
    // Cancel, so the hook returns false and the values are left as they were.
    OkBtn1->setEnabled(!viewOnly);
}

bool TCompanyInfoFrm::CloseQuery()
{
    // Returning false keeps the dialog open; m_limits decides, running m_save as the step that
    // follows the column checks.
    return m_limits.save(this, m_save);
}

void InstallCompanyInfoDialog()
{
    // The hook receives the values to edit by reference and returns whether the user accepted
    // them.
    TCompany::SetEditDialog([](TCompany &values, bool viewOnly) {
        // Lives on the stack, owned by whichever window is active, so it is destroyed when the
        // hook returns.
        TCompanyInfoFrm frm(QApplication::activeWindow());
        frm.SetCompanyName(values.CompanyName);
        frm.SetLawman(values.Manager);
        frm.SetTel(values.Tel);
        frm.SetFax(values.Fax);
        frm.SetAddress(values.Address);
        frm.SetZip(values.Zip);
        frm.SetProfile(values.Profile);
        frm.SetViewOnly(viewOnly);
        // Starts from a copy of values, so any TCompany field this dialog does not show keeps its
        // current value; it captures frm and values by reference and is valid only while the hook
        // runs.
        auto entered = [&frm, &values] {
            TCompany company = values;
            company.CompanyName = frm.CompanyName();
            company.Manager = frm.Lawman();
            company.Tel = frm.Tel();
            company.Fax = frm.Fax();
            company.Address = frm.Address();
            company.Zip = frm.Zip();
            company.Profile = frm.Profile();
            return company;
        };
        // Saved while the dialog is open, so that a refusal leaves it open with what was typed.
        // TCompany::Edit saves once more when the dialog returns; the same values change nothing.
        frm.SetSaveAction([&entered] { entered().Save(); });
        // Cancel leaves values exactly as they were passed in.
        if (frm.exec() != QDialog::Accepted)
            return false;
        values = entered();
        return true;
    });
}
