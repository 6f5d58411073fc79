/*
 * Builds the borderless start-up window: a picture label above a caption label inside a one-pixel
 * black frame, centred on the primary screen. The constructor lays out the two labels and then
 * calls FormCreate, which loads splash.jpg from beside the program when it exists and sizes the
 * window to fit. ShowHint changes the caption and paints it at once, because the caller keeps the
 * main thread busy between hints.
 */
#include "shell/Splash.h"

#include "data/Paths.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

TSplashFrm::TSplashFrm(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashFrm"));
    QFont f = font();
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC")});
    setFont(f);
    setStyleSheet(QStringLiteral("TSplashFrm { border: 1px solid black; }"));
    setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    layout->addWidget(Image1);
    Label1 = new QLabel(QStringLiteral("正在创建数据连接..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: silver; background: transparent;"));
    Label1->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(Label1);
    FormCreate();
}

void TSplashFrm::FormCreate()
{
    const QString file = Paths::besideExe(QStringLiteral("splash.jpg"));
    if (QFileInfo::exists(file)) {
        QPixmap pic(file, "JPG");
        if (!pic.isNull()) {
            Image1->setPixmap(pic);
            // A fixed size stops the layout from stretching or squeezing the label away from the
            // picture's own size.
            Image1->setFixedSize(pic.size());
        }
    }
    // The size must be final before centring, since the offset comes from rect(); with no picture
    // the window just fits the caption.
    adjustSize();
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashFrm::ShowHint(const QString &text)
{
    if (text.isEmpty())
        Label1->setText(Label1->text() + QLatin1Char('.'));
    else
        Label1->setText(text);
    // The main thread is busy while the program starts: paint now.
    Label1->repaint();
    // Paint and other queued events run here, but clicks and keys wait until the start-up work
    // returns to the event loop.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TSplashFrm::hintText() const
{
    return Label1->text();
}
