#include "shell/Tbl.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TTblFrm::TTblFrm(QWidget *owner)
    : TWinFrm(owner)
    , Image1(new QLabel(this))
    , LblTitle1(new QLabel(Image1))
    , DataSource1(new TDataSource(this))
    , DBGrid1(new TqxDBGrid(this))
    , StatusPanel1(new QLabel(this))
    , ProgressBar1(new QProgressBar(StatusPanel1))
{
    setObjectName(QStringLiteral("TblFrm"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, VclColor(clWhite));
    setPalette(pal);
    setAutoFillBackground(true);

    // The banner takes the size of its picture; without one it is just tall enough for the
    // title, which sits on it at the left.
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    LblTitle1->setObjectName(QStringLiteral("LblTitle1"));
    LblTitle1->setAttribute(Qt::WA_TranslucentBackground);
    QFont title = LblTitle1->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    LblTitle1->setFont(title);
    auto *bannerLayout = new QHBoxLayout(Image1);
    bannerLayout->setContentsMargins(12, 8, 12, 8);
    bannerLayout->addWidget(LblTitle1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    bannerLayout->addStretch();
    // A label with a layout but no picture would shrink to nothing and hide the title.
    fitBannerToTitle();

    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
                        | dgRowSelect | dgAlwaysShowSelection | dgConfirmDelete | dgCancelOnExit);

    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusPanel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusPanel1->setMinimumHeight(StatusPanel1->fontMetrics().height() + 8);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedWidth(200);
    ProgressBar1->hide();
    auto *statusLayout = new QHBoxLayout(StatusPanel1);
    statusLayout->setContentsMargins(2, 2, 2, 2);
    statusLayout->addStretch();
    statusLayout->addWidget(ProgressBar1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Image1);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(StatusPanel1);

    setWindowState(windowState() | Qt::WindowMaximized);
}

void TTblFrm::fitBannerToTitle()
{
    // The title's glyphs (a Chinese title may come from a taller fallback font) and the
    // banner's margins.
    Image1->setMinimumHeight(LblTitle1->sizeHint().height() + 16);
}

void TTblFrm::showEvent(QShowEvent *event)
{
    // The windows set their title after this frame was made.
    fitBannerToTitle();
    TWinFrm::showEvent(event);
}

void TTblFrm::StartPainting()
{
    m_painted.start();
}

void TTblFrm::KeepPainting()
{
    if (m_painted.isValid() && m_painted.elapsed() < 100)
        return;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_painted.start();
}

void TTblFrm::ShowProgress(int count, int position)
{
    if (count == position) {
        ProgressBar1->setValue(0);
        ProgressBar1->hide();
        return;
    }
    ProgressBar1->setMaximum(count);
    ProgressBar1->setValue(position);
}

void TTblFrm::PopupGridMenu(QWidget *control)
{
    DBGrid1->PopupButtonClick(control);
}
