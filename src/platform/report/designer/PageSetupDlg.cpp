/*
 * Edits a page setup in a dialog: a paper list with a custom entry, width and height boxes,
 * orientation buttons, four margin boxes and a continuous-form check box. The constructor loads
 * the given setup and selects the listed paper whose size matches, otherwise the custom entry.
 * Picking a listed paper writes its size into the width and height boxes and locks them, while the
 * custom entry unlocks them. page() builds the result from the widgets, and accept() closes the
 * dialog only when check() finds nothing wrong with it; editing any number box clears the shown
 * message.
 */
#include "platform/report/designer/PageSetupDlg.h"

#include "platform/core/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Sizes count as equal within 0.05 mm on each side, so a paper stored as 215.9 still matches
// Letter after a round trip through the one-decimal boxes.
bool sameSize(QSizeF a, QSizeF b)
{
    return std::abs(a.width() - b.width()) < 0.05 && std::abs(a.height() - b.height()) < 0.05;
}

// The boxes take more than the limits allow, so that a wrong entry gets a message telling
// the limits rather than silently becoming another number.
QDoubleSpinBox *mmBox(const char *name, double max)
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setDecimals(1);
    box->setRange(0, max);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setAccelerated(true);
    return box;
}

} // namespace

// Built once on first call; the combo rows follow this order, so a combo index below the list size
// is also an index into this list.
const QList<TPageSetupDlg::Paper> &TPageSetupDlg::papers()
{
    // 241 mm is the width of the continuous forms of the dot-matrix printers (9.5 inch with
    // the tractor strips); whole, half and third sheets of it are the usual forms.
    static const QList<Paper> list {
            {QStringLiteral("A4 (210 × 297 毫米)"), {210, 297}},
            {QStringLiteral("A5 (148 × 210 毫米)"), {148, 210}},
            {QStringLiteral("B5 (176 × 250 毫米)"), {176, 250}},
            {QStringLiteral("Letter (215.9 × 279.4 毫米)"), {215.9, 279.4}},
            {QStringLiteral("连续纸 241 × 280 毫米"), {241, 280}},
            {QStringLiteral("连续纸 241 × 140 毫米 (二等分)"), {241, 140}},
            {QStringLiteral("连续纸 241 × 93 毫米 (三等分)"), {241, 93}},
    };
    return list;
}

QString TPageSetupDlg::check(const TReportPageSetup &page)
{
    const QSizeF paper = page.paper;
    // Written as a negated range test so that a NaN side fails too.
    if (!(paper.width() >= MinPaperMm && paper.width() <= MaxPaperMm
          && paper.height() >= MinPaperMm && paper.height() <= MaxPaperMm))
        return QStringLiteral("纸张的宽度和高度须在%1到%2毫米之间.").arg(MinPaperMm).arg(MaxPaperMm);
    const QMarginsF m = page.margins;
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return QStringLiteral("页边距不能小于0.");
    // For a 210 mm wide page, a left plus right margin above 190 mm leaves under 20 mm to print on
    // and is refused.
    const QSizeF size = page.size();
    // Some room must stay to print on: at least the smallest paper's side.
    if (size.width() - m.left() - m.right() < MinPaperMm)
        return QStringLiteral("左右页边距太大: 纸宽%1毫米, 左右边距之和须小于%2毫米.")
                .arg(size.width())
                .arg(size.width() - MinPaperMm);
    if (size.height() - m.top() - m.bottom() < MinPaperMm)
        return QStringLiteral("上下页边距太大: 纸高%1毫米, 上下边距之和须小于%2毫米.")
                .arg(size.height())
                .arg(size.height() - MinPaperMm);
    return {};
}

TPageSetupDlg::TPageSetupDlg(const TReportPageSetup &page, QWidget *parent)
    : QDialog(parent)
    , m_page(page)
{
    setObjectName(QStringLiteral("PageSetupDlg"));
    setWindowTitle(QStringLiteral("页面设置"));

    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("PaperBox"));
    for (const Paper &p : papers())
        m_paper->addItem(p.caption);
    m_paper->addItem(QStringLiteral("自定义"));
    m_width = mmBox("WidthBox", 9999);
    m_height = mmBox("HeightBox", 9999);
    m_portrait = new QRadioButton(QStringLiteral("纵向(&P)"));
    m_portrait->setObjectName(QStringLiteral("PortraitBtn"));
    m_landscape = new QRadioButton(QStringLiteral("横向(&L)"));
    m_landscape->setObjectName(QStringLiteral("LandscapeBtn"));
    m_top = mmBox("TopBox", 999);
    m_bottom = mmBox("BottomBox", 999);
    m_left = mmBox("LeftBox", 999);
    m_right = mmBox("RightBox", 999);
    m_continuous = new QCheckBox(QStringLiteral("连续纸(页与页之间不走纸)(&C)"));
    m_continuous->setObjectName(QStringLiteral("ContinuousBox"));
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("MessageLabel"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto *paperBox = new QGroupBox(QStringLiteral("纸张"));
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("纸张大小(&S):"), m_paper);
    paperForm->addRow(QStringLiteral("宽度(&W):"), m_width);
    paperForm->addRow(QStringLiteral("高度(&H):"), m_height);
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    orientation->addStretch();
    paperForm->addRow(QStringLiteral("方向:"), orientation);
    paperForm->addRow(m_continuous);

    auto *marginBox = new QGroupBox(QStringLiteral("页边距"));
    auto *marginForm = new QFormLayout(marginBox);
    marginForm->addRow(QStringLiteral("上(&T):"), m_top);
    marginForm->addRow(QStringLiteral("下(&B):"), m_bottom);
    marginForm->addRow(QStringLiteral("左(&E):"), m_left);
    marginForm->addRow(QStringLiteral("右(&R):"), m_right);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setObjectName("OkBtn");
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
    connect(buttons, &QDialogButtonBox::accepted, this, &TPageSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TPageSetupDlg::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(marginBox);
    layout->addWidget(m_message);
    layout->addWidget(buttons);

    // The sizes of the list are portrait; a landscape page shows its paper the same way.
    int index = int(papers().size());
    for (int i = 0; i < papers().size(); ++i)
        if (sameSize(papers().at(i).size, page.paper))
            index = i;
    m_width->setValue(page.paper.width());
    m_height->setValue(page.paper.height());
    // Set before the signal is connected below, so this does not call paperChosen; the explicit
    // call afterwards sets the enabled state and snaps a matched paper to its exact listed size.
    m_paper->setCurrentIndex(index);
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_top->setValue(page.margins.top());
    m_bottom->setValue(page.margins.bottom());
    m_left->setValue(page.margins.left());
    m_right->setValue(page.margins.right());
    m_continuous->setChecked(page.continuous);
    paperChosen();

    // Connected only after loading, so the initial values do not run through the handler.
    connect(m_paper, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(this, [this] { paperChosen(); }); });
    for (QDoubleSpinBox *box : {m_width, m_height, m_top, m_bottom, m_left, m_right})
        connect(box, &QDoubleSpinBox::valueChanged, m_message, &QLabel::clear);
}

void TPageSetupDlg::paperChosen()
{
    const int index = m_paper->currentIndex();
    // Index -1 (no selection) counts as custom too. Choosing custom keeps whatever the boxes hold,
    // so the user edits from the previous paper's size.
    const bool custom = index < 0 || index >= papers().size();
    if (!custom) {
        m_width->setValue(papers().at(index).size.width());
        m_height->setValue(papers().at(index).size.height());
    }
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
}

TReportPageSetup TPageSetupDlg::page() const
{
    // Starting from the stored setup keeps the fields this dialog does not show.
    TReportPageSetup p = m_page;
    p.paper = QSizeF(m_width->value(), m_height->value());
    p.landscape = m_landscape->isChecked();
    // QMarginsF takes left, top, right, bottom, which differs from the top, bottom, left, right
    // order of the form.
    p.margins = QMarginsF(m_left->value(), m_top->value(), m_right->value(), m_bottom->value());
    p.continuous = m_continuous->isChecked();
    return p;
}

void TPageSetupDlg::accept()
{
    const QString problem = check(page());
    // Setting the text even when it is empty clears a message left from an earlier attempt.
    m_message->setText(problem);
    if (!problem.isEmpty())
        return;
    QDialog::accept();
}
