#include "masterdata/OptionSetting.h"

#include "controls/qxCtrls.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"
#include "platform/core/Guard.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// "选项设置" in the rights list.
constexpr int optionsRight = 8;

const QStringList &listNames()
{
    static const QStringList names {QStringLiteral("常用计量单位"), QStringLiteral("特殊字符"),
                                    QStringLiteral("运输商")};
    return names;
}

const QStringList &priceOptionItems()
{
    static const QStringList items {QStringLiteral("自动引用货品资料上的建议销售价"),
                                    QStringLiteral("自动引用上次报价")};
    return items;
}

} // namespace

// ------------------------------------------------------------------------------------------
// TUpDownEdit

TUpDownEdit::TUpDownEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(false);
    setMinimumWidth(80);
    setPosition(0);
}

void TUpDownEdit::setRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = qMax(minimum, maximum);
    update();
}

std::optional<int> TUpDownEdit::Position() const
{
    bool ok = false;
    const int value = text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void TUpDownEdit::setPosition(int value)
{
    lineEdit()->setText(QString::number(value));
}

void TUpDownEdit::stepBy(int steps)
{
    // From a typed value outside the range the arrows lead back into it.
    const int from = Position().value_or(steps > 0 ? m_min - 1 : m_max + 1);
    setPosition(qBound(m_min, from + steps, m_max));
    selectAll();
}

QValidator::State TUpDownEdit::validate(QString &input, int &) const
{
    // Any whole number may be typed; whether it fits is said when the window closes.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*-?\\d{0,4}\\s*$"));
    return wholeNumber.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

QAbstractSpinBox::StepEnabled TUpDownEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    const std::optional<int> value = Position();
    StepEnabled enabled = StepNone;
    if (!value || *value < m_max)
        enabled |= StepUpEnabled;
    if (!value || *value > m_min)
        enabled |= StepDownEnabled;
    return enabled;
}

// ------------------------------------------------------------------------------------------
// TOptionSettingFrm

TOptionSettingFrm::TOptionSettingFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("OptionSettingFrm"));
    setWindowTitle(QStringLiteral("选项"));

    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(ClientArea());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true); // flat tabs, as buttons over the pages
    layout->addWidget(PageControl1);
    TabSheet1 = buildListsPage();
    TabSheet2 = buildLabelsPage();
    TabSheet3 = buildConfigPage();
    PageControl1->addTab(TabSheet1, QStringLiteral("下拉选项"));
    PageControl1->addTab(TabSheet2, QStringLiteral("其他选项"));
    PageControl1->addTab(TabSheet3, QStringLiteral("其他配置"));
    resize(520, 380);

    // A stored count outside the range shows as the nearest one it allows: that is what
    // the display formats use (see ClampDecimalPlaces).
    UpDown1->setPosition(ClampDecimalPlaces(gKeyValues->GetInt(SettingKey::QtyDecimals)));
    UpDown2->setPosition(ClampDecimalPlaces(gKeyValues->GetInt(SettingKey::PriceDecimals)));

    ListBox1->addItems(listNames());
    for (int i = 0; i < ListBox1->count(); ++i)
        ListBox1->item(i)->setSizeHint(QSize(100, 22));
    // The window edits three lists: a database that has fewer gets empty ones, for good.
    gPickListSet->SetCount(int(listNames().size()));

    connect(ListBox1, &QListWidget::currentRowChanged, this,
            [this] { Guarded(this, [this] { ListBox1Click(); }); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_memoDirty = true;
    });
    Memo1->installEventFilter(this);
    {
        // Shown here rather than through the signal, so that a list that cannot be read
        // fails the opening instead of leaving an empty memo behind.
        const QSignalBlocker quiet(ListBox1);
        ListBox1->setCurrentRow(0);
    }
    ListBox1Click();

    PageControl1->setCurrentIndex(0);

    const QList<TqxEdit *> boxes = captionBoxes();
    const QString labels[] = {gWareLabels.Name,  gWareLabels.PartNo, gWareLabels.Brand,
                              gWareLabels.Package, gWareLabels.Color, gWareLabels.Size,
                              gWareLabels.Prop,  gWareLabels.Barcode, gWareLabels.Unit};
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->setText(labels[i]);

    rgOrderpriceOptions1->setItemIndex(gOrderPriceOption);
    rgSalepriceOptions1->setItemIndex(gSalePriceOption);
}

TOptionSettingFrm::~TOptionSettingFrm()
{
    // The memo loses the focus while the children go; there is nothing to store any more.
    Memo1->removeEventFilter(this);
    // Lists edited in a cancelled window must not stay in the shared copy; after OK this
    // reads back what was just saved.
    Guarded(nullptr, [] { gPickListSet->EnsureOpen(true); });
}

QWidget *TOptionSettingFrm::buildListsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *row = new QHBoxLayout(page);

    ListBox1 = new QListWidget(page);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setFixedWidth(120);
    QPalette palette = ListBox1->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    ListBox1->setPalette(palette);
    row->addWidget(ListBox1);

    Memo1 = new TqxMemo(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    row->addWidget(Memo1, 1);
    return page;
}

TqxEdit *TOptionSettingFrm::addCaptionBox(QWidget *parent, const QString &name)
{
    auto *box = new TqxEdit(parent);
    box->setObjectName(name);
    return box;
}

QWidget *TOptionSettingFrm::buildLabelsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *outer = new QVBoxLayout(page);

    GroupBox1 = new QGroupBox(QStringLiteral("货品标签"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    outer->addWidget(GroupBox1);
    outer->addStretch(1);
    auto *inner = new QVBoxLayout(GroupBox1);
    auto *prompt = new QLabel(QStringLiteral("您可以重新指定以下标签的名称："), GroupBox1);
    prompt->setObjectName(QStringLiteral("Label1"));
    inner->addWidget(prompt);
    auto *grid = new QGridLayout;
    inner->addLayout(grid);

    edtWareName1 = addCaptionBox(GroupBox1, QStringLiteral("edtWareName1"));
    edtWarePartNo1 = addCaptionBox(GroupBox1, QStringLiteral("edtWarePartNo1"));
    edtWareBrand1 = addCaptionBox(GroupBox1, QStringLiteral("edtWareBrand1"));
    edtWarePackage1 = addCaptionBox(GroupBox1, QStringLiteral("edtWarePackage1"));
    edtWareColor1 = addCaptionBox(GroupBox1, QStringLiteral("edtWareColor1"));
    edtWareSize1 = addCaptionBox(GroupBox1, QStringLiteral("edtWareSize1"));
    edtWareProp1 = addCaptionBox(GroupBox1, QStringLiteral("edtWareProp1"));
    edtWareBarcode1 = addCaptionBox(GroupBox1, QStringLiteral("edtWareBarcode1"));
    edtWareUnit1 = addCaptionBox(GroupBox1, QStringLiteral("edtWareUnit1"));

    // The fixed labels name each field's own meaning, whatever caption the user gives it.
    const struct
    {
        const char *label;
        TqxEdit *box;
        int row;
        int column;
    } cells[] = {
            {"品名", edtWareName1, 0, 0},    {"规格", edtWarePartNo1, 0, 1},
            {"品牌", edtWareBrand1, 1, 0},   {"封装", edtWarePackage1, 1, 1},
            {"条码", edtWareBarcode1, 2, 0}, {"单位", edtWareUnit1, 2, 1},
            {"图号", edtWareProp1, 3, 0},    {"材料", edtWareSize1, 3, 1},
            {"颜色", edtWareColor1, 4, 0},
    };
    for (const auto &cell : cells) {
        auto *label = new QLabel(QString::fromUtf8(cell.label), GroupBox1);
        label->setBuddy(cell.box);
        grid->addWidget(label, cell.row, cell.column * 2);
        grid->addWidget(cell.box, cell.row, cell.column * 2 + 1);
    }

    const QList<TqxEdit *> order = captionBoxes();
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    return page;
}

QWidget *TOptionSettingFrm::buildConfigPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *outer = new QVBoxLayout(page);

    GroupBox2 = new QGroupBox(QStringLiteral("小数位"), page);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto *grid = new QGridLayout(GroupBox2);
    const struct
    {
        const char *label;
        TUpDownEdit **box;
        const char *updown;
        const char *edit;
    } rows[] = {{"单价", &UpDown2, "UpDown2", "Edit2"}, {"数量", &UpDown1, "UpDown1", "Edit1"}};
    int at = 0;
    for (const auto &row : rows) {
        auto *box = new TUpDownEdit(GroupBox2);
        box->setObjectName(QString::fromLatin1(row.updown));
        box->Edit()->setObjectName(QString::fromLatin1(row.edit));
        box->setRange(0, MaxDecimalPlaces);
        *row.box = box;
        auto *label = new QLabel(QString::fromUtf8(row.label), GroupBox2);
        label->setBuddy(box);
        grid->addWidget(label, at, 0);
        grid->addWidget(box, at, 1);
        ++at;
    }
    grid->setColumnStretch(2, 1);
    outer->addWidget(GroupBox2);

    rgOrderpriceOptions1 = new TqxRadioGroup(QStringLiteral("当新增订单记录时"), page);
    rgOrderpriceOptions1->setObjectName(QStringLiteral("rgOrderpriceOptions1"));
    rgOrderpriceOptions1->setItems(priceOptionItems());
    outer->addWidget(rgOrderpriceOptions1);

    rgSalepriceOptions1 = new TqxRadioGroup(QStringLiteral("当新增发货记录时"), page);
    rgSalepriceOptions1->setObjectName(QStringLiteral("rgSalepriceOptions1"));
    rgSalepriceOptions1->setItems(priceOptionItems());
    outer->addWidget(rgSalepriceOptions1);
    outer->addStretch(1);
    return page;
}

QList<TqxEdit *> TOptionSettingFrm::captionBoxes() const
{
    // The order of settings keys 10 to 18, which is also the tab order.
    return {edtWareName1,  edtWarePartNo1, edtWareBrand1,   edtWarePackage1, edtWareColor1,
            edtWareSize1,  edtWareProp1,   edtWareBarcode1, edtWareUnit1};
}

void TOptionSettingFrm::ListBox1Click()
{
    // Typing that has not left the memo yet (the selection moved from the keyboard, or by
    // the program) belongs to the list it was typed for.
    if (m_memoDirty)
        Memo1Exit();
    const int row = ListBox1->currentRow();
    m_showing = true;
    const auto done = qScopeGuard([this] { m_showing = false; });
    Memo1->setPlainText(row >= 0 ? gPickListSet->GetList(row) : QString());
    m_shownList = row;
    m_memoDirty = false;
}

void TOptionSettingFrm::Memo1Exit()
{
    if (m_shownList < 0)
        return;
    gPickListSet->SetList(m_shownList, Memo1->toPlainText());
    m_memoDirty = false;
}

bool TOptionSettingFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::FocusOut)
        Guarded(this, [this] { Memo1Exit(); });
    return TADlgFrm::eventFilter(watched, event);
}

std::optional<int> TOptionSettingFrm::checkedPlaces(TUpDownEdit *box, const QString &what)
{
    const std::optional<int> places = box->Position();
    if (places && *places >= 0 && *places <= MaxDecimalPlaces)
        return places;
    ShowInfo(QStringLiteral("%1的小数位数必须是0到%2之间的整数。").arg(what).arg(MaxDecimalPlaces));
    PageControl1->setCurrentWidget(TabSheet3);
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return std::nullopt;
}

bool TOptionSettingFrm::CloseQuery()
{
    if (!TADlgFrm::CloseQuery())
        return false;
    // OK pressed while the memo keeps the focus (by a script, say) never saw it exit: its
    // typing counts too.
    if (m_memoDirty)
        Memo1Exit();

    // Nothing is written until both counts are acceptable.
    const std::optional<int> pricePlaces = checkedPlaces(UpDown2, QStringLiteral("单价"));
    if (!pricePlaces)
        return false;
    const std::optional<int> qtyPlaces = checkedPlaces(UpDown1, QStringLiteral("数量"));
    if (!qtyPlaces)
        return false;

    // Each value is written on its own: after a failure the ones before it stay written, and
    // the copies in memory follow only what reached the database.
    gKeyValues->SetInt(SettingKey::QtyDecimals, *qtyPlaces);
    gKeyValues->SetInt(SettingKey::PriceDecimals, *pricePlaces);
    BuildDisplayFormats();

    const QList<TqxEdit *> boxes = captionBoxes();
    for (int i = 0; i < boxes.size(); ++i)
        gKeyValues->SetStr(SettingKey::WareLabelFirst + i, boxes.at(i)->text());

    // A stored option this window does not know shows no choice; it is kept as it was.
    const int orderOption = rgOrderpriceOptions1->ItemIndex() >= 0
            ? rgOrderpriceOptions1->ItemIndex()
            : gOrderPriceOption;
    const int saleOption = rgSalepriceOptions1->ItemIndex() >= 0
            ? rgSalepriceOptions1->ItemIndex()
            : gSalePriceOption;
    gKeyValues->SetInt(SettingKey::OrderPriceOption, orderOption);
    gKeyValues->SetInt(SettingKey::SalePriceOption, saleOption);

    QString *labels[] = {&gWareLabels.Name,  &gWareLabels.PartNo, &gWareLabels.Brand,
                         &gWareLabels.Package, &gWareLabels.Color, &gWareLabels.Size,
                         &gWareLabels.Prop,  &gWareLabels.Barcode, &gWareLabels.Unit};
    for (int i = 0; i < boxes.size(); ++i)
        *labels[i] = boxes.at(i)->text();
    gOrderPriceOption = orderOption;
    gSalePriceOption = saleOption;

    gPickListSet->SaveAll();
    return true;
}

void TOptionSettingFrm::Execute(QWidget *owner)
{
    gOperator->CheckRight(optionsRight);
    TOptionSettingFrm frm(owner);
    frm.exec();
}
