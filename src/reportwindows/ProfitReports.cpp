/*
 * Builds the sales profit window on the grid window base, with a criteria bar above the grid and a
 * pie panel below it. ComboBox1Select makes a new TSumBy view from the choices table. It binds the
 * view's data set to the grid with that choice's layout, print group and menu items, and puts the
 * matching criteria frame over the shared TSaleWhere. SpeedButton1Click runs the query and then
 * DrawPie, which turns the result rows of the column chosen in RadioGroup1 into slices. m_busy
 * links the search, the progress callback and CloseQuery while a query runs.
 */
#include "reportwindows/ProfitReports.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Reporter.h"
#include "platform/core/Guard.h"
#include "reports/BizlaySums.h"
#include "reportwindows/WhrFrames.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// The summaries the chooser offers, in its order: the print group and the grid layout key of
// each, and whether it takes the goods criteria.
struct Choice
{
    const char *caption;
    int reportGroup;
    int layoutKey;
    // true selects the goods frame TWhrProductsumFra, false the period frame TWhrPeriodFra.
    bool goodsCriteria;
    // Returns a new summary; ComboBox1Select takes ownership by passing it to m_view.reset.
    std::function<TSumBy *()> make;
};

const std::vector<Choice> &choices()
{
    // Built once on first use. Its order is the order of ComboBox1's items, so an item's index
    // picks its entry.
    static const std::vector<Choice> list = {
            {"销售员", 10, 218, false, [] { return new TSumBySaleman; }},
            {"部门", 61, 283, false, [] { return new TSumByHouse; }},
            {"客户", 9, 217, false, [] { return new TSumByClient; }},
            {"产品", 8, 216, true, [] { return new TSumByWare; }},
            {"产品类别", 35, 238, true, [] { return new TSumByWareclass; }},
    };
    return list;
}

// The items this window adds to the grid's menu carry this mark, so that a new choice can take
// them away again.
constexpr int OwnMenuItem = 1;

} // namespace

TProfitReportsFrm::TProfitReportsFrm(QWidget *owner)
    : TTblFrm(owner)
    , ComboBox1(new QComboBox(this))
    , Panel1(new QFrame(this))
    , SpeedButton1(new QToolButton(this))
    , Button7(new QPushButton(QStringLiteral("重置"), this))
    , Button1(new QPushButton(QStringLiteral("功能 ▼"), this))
    , CheckBox1(new QCheckBox(QStringLiteral("图表式"), this))
    , Panel2(new QFrame(this))
    , RadioGroup1(new TqxRadioGroup(QStringLiteral("分析字段"), Panel2))
    , m_where(std::make_unique<TSaleWhere>())
{
    setObjectName(QStringLiteral("ProfitReportsFrm"));
    setWindowTitle(QStringLiteral("销售利润汇总表"));
    LblTitle1->setText(QStringLiteral("请选择汇总对象"));

    // The criteria bar: chooser, criteria frame, commands, and the switch of the chart.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("CriteriaBar1"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    barLayout->setSpacing(8);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaxVisibleItems(12);
    for (const Choice &c : choices())
        ComboBox1->addItem(QString::fromUtf8(c.caption));
    barLayout->addWidget(ComboBox1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("查找"));
    SpeedButton1->setIcon(QIcon::fromTheme(QStringLiteral("edit-find")));
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1->setAutoRaise(true);
    barLayout->addWidget(SpeedButton1);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {Button7, Button1}) {
        b->setAutoDefault(false);
        barLayout->addWidget(b);
    }
    barLayout->addStretch();
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    barLayout->addWidget(CheckBox1);

    // Below the grid: the column to analyse and its pie.
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(320);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundRoundness(0);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_series = new QPieSeries(m_chart);
    m_series->setObjectName(QStringLiteral("Series1"));
    // The slices come largest first from the right of the top, so that the many small ones
    // fall on the right side, where their labels stack one above the other.
    m_series->setPieSize(0.7);
    // The span 390 − 30 is a full 360 degrees, only turned by 30 from the default start.
    m_series->setPieStartAngle(30);
    m_series->setPieEndAngle(390);
    m_chart->addSeries(m_series);
    Chart1 = new QChartView(m_chart, Panel2);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    auto *chartLayout = new QHBoxLayout(Panel2);
    chartLayout->setContentsMargins(8, 4, 8, 4);
    chartLayout->addWidget(RadioGroup1);
    chartLayout->addWidget(Chart1, 1);

    // Assumes the base layout is a QVBoxLayout holding DBGrid1. The bar goes in at the grid's
    // index, which pushes the grid down by one, so the grid's new index plus one puts Panel2 just
    // below it.
    auto *main = static_cast<QVBoxLayout *>(layout());
    main->insertWidget(main->indexOf(DBGrid1), bar);
    main->insertWidget(main->indexOf(DBGrid1) + 1, Panel2);

    connect(ComboBox1, &QComboBox::activated, this,
            [this] { Guarded(this, [this] { ComboBox1Select(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { Guarded(this, [this] { SpeedButton1Click(); }); });
    connect(Button7, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { Button7Click(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { Button1Click(); }); });
    // The checkbox shows and hides the pie panel directly; it starts checked, so the panel starts
    // visible.
    connect(CheckBox1, &QCheckBox::toggled, Panel2, &QWidget::setVisible);
    connect(RadioGroup1, &TqxRadioGroup::clicked, this,
            [this] { Guarded(this, [this] { DrawPie(); }); });

    // The first summary is chosen by hand because QComboBox emits activated only on user
    // interaction, not on setCurrentIndex.
    ComboBox1->setCurrentIndex(0);
    ComboBox1Select();
    Button7Click();
}

TProfitReportsFrm::~TProfitReportsFrm()
{
    // The grid and the frame let go of the result and the criteria before they go.
    DataSource1->setDataSet(nullptr);
    // Deleted here, although Panel1 is its parent, so the frame is gone before m_where, which it
    // was given, is destroyed after this body.
    delete m_frame;
    m_frame = nullptr;
}

template<class Frame>
void TProfitReportsFrm::useFrame()
{
    // Same frame class as before, so the frame is kept. Switching between 销售员 and 部门, for example,
    // keeps the period frame.
    if (qobject_cast<Frame *>(m_frame))
        return;
    delete m_frame;
    // A new frame binds to the same TSaleWhere, so switching from 部门 to 产品 changes the controls
    // but not the criteria object.
    m_frame = new Frame(Panel1);
    Panel1->layout()->addWidget(m_frame);
    m_frame->setWhere(m_where.get());
    // Panel1 takes the frame's preferred height, so the bar fits each frame kind.
    Panel1->setFixedHeight(m_frame->sizeHint().height());
}

void TProfitReportsFrm::ComboBox1Select()
{
    const int index = ComboBox1->currentIndex();
    // currentIndex is -1 with no current item; that or an out-of-range index leaves everything as
    // it was.
    if (index < 0 || index >= int(choices().size()))
        return;
    const Choice &choice = choices()[size_t(index)];

    // What the previous summary put into the grid and its menu goes first.
    for (QAction *a : DBGrid1->PopupMenuQx()->actions()) {
        if (a->data().toInt() == OwnMenuItem) {
            DBGrid1->PopupMenuQx()->removeAction(a);
            delete a;
        }
    }
    DBGrid1->ClearColumns();
    // The grid is detached before the old view is freed, so it never reads a freed data set.
    DataSource1->setDataSet(nullptr);
    m_view.reset();

    m_view.reset(choice.make());
    m_view->ReportGroup = choice.reportGroup;
    m_view->setOnProgress([this](int count, int position) { progress(count, position); });
    DataSource1->setDataSet(m_view->GetDataSet());
    // The tag keeps the layout key with the grid, alongside loading that layout; for 客户 both are
    // 217.
    DBGrid1->setTag(choice.layoutKey);
    DBGrid1->LoadLayout(choice.layoutKey);
    // The same six value fields get footer totals in every summary.
    for (const TField *f : {static_cast<TField *>(m_view->QtyFld),
                            static_cast<TField *>(m_view->SaleFundFld),
                            static_cast<TField *>(m_view->InnerFundFld),
                            static_cast<TField *>(m_view->CostFundFld),
                            static_cast<TField *>(m_view->OutlayFundFld),
                            static_cast<TField *>(m_view->ProfitFundFld)})
        DBGrid1->SetFooterSum(f);
    for (const char *caption : {"-", "打印"}) {
        // The separator gets an empty function and the print item calls PrintClick. Both are
        // marked so the next choice removes them.
        QAction *a = AddMenuItem(DBGrid1->PopupMenuQx(), QString::fromUtf8(caption), true,
                                 caption == std::string_view("-")
                                         ? std::function<void()>()
                                         : std::function<void()>([this] { PrintClick(); }));
        a->setData(OwnMenuItem);
    }

    if (choice.goodsCriteria)
        useFrame<TWhrProductsumFra>();
    else
        useFrame<TWhrPeriodFra>();

    // The pie starts empty; the analysis keeps its column across choices.
    m_series->clear();
    // These six fields line up by position with RadioGroup1's items and with the footer totals.
    m_analysisFields = {m_view->QtyFld,       m_view->SaleFundFld,   m_view->InnerFundFld,
                        m_view->CostFundFld,  m_view->OutlayFundFld, m_view->ProfitFundFld};
    const int chosen = RadioGroup1->ItemIndex();
    QStringList items;
    for (const TField *f : std::as_const(m_analysisFields))
        items << f->DisplayLabel();
    RadioGroup1->setItems(items);
    // The previous item is kept when it still fits. For example, index 5 stays 5, since every
    // summary offers six items. An index of -1 falls back to 0.
    RadioGroup1->setItemIndex(chosen >= 0 && chosen < items.size() ? chosen : 0);
}

void TProfitReportsFrm::SpeedButton1Click()
{
    // m_busy stops a second search from starting while one is running.
    if (!m_view || m_busy)
        return;
    m_busy = true;
    SpeedButton1->setEnabled(false);
    ProgressBar1->show();
    StartPainting();
    // On every exit, including when Query throws, the guard resets and hides the progress bar,
    // enables the button again and clears m_busy.
    const auto done = qScopeGuard([this] {
        ProgressBar1->setValue(0);
        ProgressBar1->hide();
        SpeedButton1->setEnabled(true);
        m_busy = false;
    });
    // The old pie is cleared before the query so no slices of the previous result stay on show.
    m_series->clear();
    m_view->Query(m_where.get());
    DrawPie();
}

void TProfitReportsFrm::Button7Click()
{
    m_where->Clear();
}

void TProfitReportsFrm::Button1Click()
{
    PopupGridMenu(Button1);
}

void TProfitReportsFrm::PrintClick()
{
    if (!m_view || !DBGrid1->CheckDataSet())
        return;
    // Prints the result and the criteria data sets under the view's print group, titled for
    // example 销售利润汇总表(客户).
    PrintDataSets({m_view->GetDataSet(), m_where->DataSet()}, m_view->ReportGroup,
                  QStringLiteral("%1(%2)").arg(windowTitle(), ComboBox1->currentText()));
}

void TProfitReportsFrm::DrawPie()
{
    m_series->clear();
    const int index = RadioGroup1->ItemIndex();
    TDataSet *ds = m_view ? m_view->GetDataSet() : nullptr;
    // Nothing is drawn without a valid column, a view and an open result; the series was already
    // cleared, so the pie is then empty.
    if (index < 0 || index >= m_analysisFields.size() || !ds || !ds->Active())
        return;
    TField *value = m_analysisFields[index];
    TField *label = m_view->LabelField();
    TField *key = m_view->KeyField();

    // A pie shows shares of a whole: rows whose value is nothing or below it have no share.
    struct Part
    {
        QString label;
        double value;
    };
    std::vector<Part> parts;
    {
        ds->DisableControls();
        // The scan moves the data set's cursor with its controls disabled. The guard puts the
        // cursor back on the first row and enables the controls again, even if reading a field
        // throws.
        const auto restore = qScopeGuard([ds] {
            ds->First();
            ds->EnableControls();
        });
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const double v = value->AsFloat();
            // Written as !(v > 0) so that zero, negative and NaN values are all skipped.
            if (!(v > 0))
                continue;
            QString text = label ? label->AsString() : QString();
            // A row with an empty label, or with no label field, shows its key text instead.
            if (text.isEmpty() && key)
                text = key->AsString();
            parts.push_back({text, v});
        }
    }
    // Largest first; the sort is stable, so equal values keep the order of their rows.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Part &a, const Part &b) { return a.value > b.value; });
    // For example, 15 positive rows keep the 12 largest, and the last three values are added into
    // one slice 其他, giving 13 slices.
    if (parts.size() > size_t(MaxSlices)) {
        double rest = 0;
        for (size_t i = MaxSlices; i < parts.size(); ++i)
            rest += parts[i].value;
        parts.resize(MaxSlices);
        parts.push_back({QStringLiteral("其他"), rest});
    }
    // total is above zero whenever parts is non-empty, since every kept value is positive; with no
    // parts the loop below never divides.
    double total = 0;
    for (const Part &p : parts)
        total += p.value;
    for (const Part &p : parts) {
        // A part of 250 in a total of 1000 is labelled with its name and "25.0%".
        QPieSlice *slice = m_series->append(
                QStringLiteral("%1 %2%").arg(p.label, QString::number(p.value / total * 100, 'f', 1)),
                p.value);
        slice->setLabelVisible(true);
    }
}

bool TProfitReportsFrm::CloseQuery()
{
    // A search that is still running keeps the window.
    return !m_busy;
}

void TProfitReportsFrm::progress(int count, int position)
{
    // KeepPainting is only called during a search started by SpeedButton1Click.
    ShowProgress(count, position);
    if (m_busy)
        KeepPainting();
}

void InstallProfitReports(const TCommandRegistrar &registerCommand)
{
    // Each run of the command makes and shows a new window under the given owner.
    registerCommand(QStringLiteral("销售利润汇总表"), [](QWidget *owner) {
        auto *window = new TProfitReportsFrm(owner);
        window->show();
    });
}
