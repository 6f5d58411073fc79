#pragma once

#include "shell/a.h"

#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;

// The maker's addresses. They are settings (cfg.ini, section "maker", keys "web", "support"
// and "sales"), so a reseller can put in its own; the defaults stand in until then.
struct TMakerContacts
{
    QString Web;
    QString SupportMail;
    QString SalesMail;
};
TMakerContacts ReadMakerContacts();

// "mailto:" with a subject.
QUrl MailUrl(const QString &address, const QString &subject);

// "关于...": product, version, code, the maker's addresses, the install folder and the data
// source; "用户信息" shows the company profile without letting it be changed.
class TaboutFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TaboutFrm(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *lblProductName1;
    QLabel *lblVersion1;
    QLabel *lblProductCode1;
    QLabel *lblWeb1;
    QLabel *lblSupport1;
    QLabel *lblSales1;
    QLabel *lblPath1;
    QLabel *lblDataSource1;
    QPushButton *OkBtn1; // "确定"
    QPushButton *btnUserInfo1; // "用户信息"

    // The address each link label opens.
    QUrl WebUrl() const;
    QUrl SupportUrl() const;
    QUrl SalesUrl() const;
    QUrl PathUrl() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TMakerContacts m_maker;
    bool m_placed = false;
};
