/*
 * Builds the about dialog and the maker contact data it shows. ReadMakerContacts reads three
 * addresses from the configuration file, falling back to built-in defaults, and the dialog stores
 * them once when it is constructed. Each link label is wired to a member function that turns the
 * stored contact into a URL at click time, with mail links becoming mailto URLs with a fixed
 * subject. The dialog centres itself on the main form the first time it is shown. The
 * user-information button calls gCompany->Edit(true).
 */
#include "shell/About.h"

#include "data/Database.h"
#include "data/Links.h"
#include "data/Paths.h"
#include "data/qxProj.h"
#include "platform/core/Guard.h"
#include "platform/ini/IniFile.h"
#include "shell/Startup.h"
#include "shell/aDlg.h"

#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

TMakerContacts ReadMakerContacts()
{
    // Each key falls back to its own default, so a section that holds only some of the keys still
    // yields all three values.
    const IniFile ini(Paths::configFile());
    const QString section = QStringLiteral("maker");
    TMakerContacts c;
    c.Web = ini.readString(section, QStringLiteral("web"),
                           QStringLiteral("https://pelmar.example.com/"));
    c.SupportMail = ini.readString(section, QStringLiteral("support"),
                                   QStringLiteral("support@pelmar.example.com"));
    c.SalesMail = ini.readString(section, QStringLiteral("sales"),
                                 QStringLiteral("sales@pelmar.example.com"));
    return c;
}

QUrl MailUrl(const QString &address, const QString &subject)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // The address becomes the path and the subject a query item, giving
    // mailto:<address>?subject=<subject> once the URL is encoded.
    url.setPath(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
    return url;
}

namespace {

QLabel *linkLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // The href is a dummy: a click only emits linkActivated, which the constructor connects to the
    // real address. The shown text is HTML-escaped so characters such as '<' or '&' appear
    // literally.
    label->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setCursor(Qt::PointingHandCursor);
    // With keyboard access the link can be reached with Tab and activated from the keyboard as
    // well as by mouse.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

QLabel *plainLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // Plain labels allow mouse selection, so values such as the data source can be copied.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TaboutFrm::TaboutFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
    , m_maker(ReadMakerContacts())
{
    setObjectName(QStringLiteral("aboutFrm"));
    setWindowTitle(QStringLiteral("关于..."));

    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QString logo = Paths::besideExe(QStringLiteral("logo.jpg"));
    QPixmap picture;
    // The logo beside the executable is used when it exists and loads; otherwise the themed help
    // icon at 64x64 is used, which may itself be empty if the theme lacks it.
    if (QFile::exists(logo))
        picture.load(logo);
    if (picture.isNull())
        picture = QIcon::fromTheme(QStringLiteral("help-about")).pixmap(64, 64);
    Image1->setPixmap(picture);
    Image1->setAlignment(Qt::AlignTop);
    row->addWidget(Image1);

    auto *form = new QFormLayout;
    lblProductName1 = plainLabel(this, "lblProductName1", gProductName);
    // Edition and build are joined by a space, in the same way TBugReport::Capture builds
    // productVersion.
    lblVersion1 = plainLabel(this, "lblVersion1", QStringLiteral("%1 %2").arg(gEdition, gBuild));
    lblProductCode1 = plainLabel(this, "lblProductCode1", gProductCode);
    lblWeb1 = linkLabel(this, "lblWeb1", m_maker.Web);
    lblSupport1 = linkLabel(this, "lblSupport1", m_maker.SupportMail);
    lblSales1 = linkLabel(this, "lblSales1", m_maker.SalesMail);
    // The label shows the folder with native separators, while PathUrl builds its URL from the
    // unconverted path.
    lblPath1 = linkLabel(this, "lblPath1", QDir::toNativeSeparators(Paths::exeDir()));
    lblDataSource1 = plainLabel(this, "lblDataSource1", gDatabase->GetDataSource());
    lblDataSource1->setWordWrap(true);
    form->addRow(QStringLiteral("产品名称:"), lblProductName1);
    form->addRow(QStringLiteral("产品版本:"), lblVersion1);
    form->addRow(QStringLiteral("产品代码:"), lblProductCode1);
    form->addRow(QStringLiteral("官方网站:"), lblWeb1);
    form->addRow(QStringLiteral("技术支持:"), lblSupport1);
    form->addRow(QStringLiteral("购买咨询:"), lblSales1);
    form->addRow(QStringLiteral("安装路径:"), lblPath1);
    form->addRow(QStringLiteral("数据地址:"), lblDataSource1);
    row->addLayout(form, 1);
    outer->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnUserInfo1 = new QPushButton(QStringLiteral("用户信息"), this);
    btnUserInfo1->setObjectName(QStringLiteral("btnUserInfo1"));
    btnUserInfo1->setAutoDefault(false);
    OkBtn1 = new QPushButton(QStringLiteral("确定"), this);
    OkBtn1->setObjectName(QStringLiteral("OkBtn1"));
    OkBtn1->setAutoDefault(false);
    buttons->addWidget(btnUserInfo1);
    buttons->addWidget(OkBtn1);
    outer->addLayout(buttons);

    // The helper takes a pointer to one of the URL members, so each link calls its member at click
    // time and uses m_maker as it is then.
    auto open = [this](QLabel *label, QUrl (TaboutFrm::*url)() const) {
        connect(label, &QLabel::linkActivated, this,
                [this, url] { Guarded(this, [this, url] { OpenAddress((this->*url)()); }); });
    };
    open(lblWeb1, &TaboutFrm::WebUrl);
    open(lblSupport1, &TaboutFrm::SupportUrl);
    open(lblSales1, &TaboutFrm::SalesUrl);
    open(lblPath1, &TaboutFrm::PathUrl);
    connect(OkBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnUserInfo1, &QPushButton::clicked, this,
            [this] { Guarded(this, [] { gCompany->Edit(true); }); });
}

QUrl TaboutFrm::WebUrl() const
{
    // fromUserInput accepts text without a scheme, so a configured bare host name still becomes a
    // usable web URL.
    return QUrl::fromUserInput(m_maker.Web);
}

QUrl TaboutFrm::SupportUrl() const
{
    return MailUrl(m_maker.SupportMail, QStringLiteral("关于技术问题"));
}

QUrl TaboutFrm::SalesUrl() const
{
    return MailUrl(m_maker.SalesMail, QStringLiteral("关于销售"));
}

QUrl TaboutFrm::PathUrl() const
{
    return QUrl::fromLocalFile(Paths::exeDir());
}

void TaboutFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // m_placed limits the centring to the first show, so a dialog the user moved and shows again
    // stays where it was left.
    if (!m_placed) {
        m_placed = true;
        QWidget *main = MainForm();
        // It centres on the main form when there is one, otherwise on the parent widget.
        DialogPlacement::centreOn(this, main ? main : parentWidget());
    }
}
