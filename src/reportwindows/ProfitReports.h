#pragma once

// The sales profit window ("销售利润汇总表"): sales, costs, expenses and profit summed by
// salesman, department, customer, goods or goods class, in the grid and as a pie chart of
// one chosen column.

#include "docwindows/DocWindows.h"
#include "shell/Tbl.h"

#include <QList>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QToolButton;
class TField;
class TSaleWhere;
class TSumBy;
class TWhrFrame;
class TqxRadioGroup;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QPieSeries;
QT_END_NAMESPACE

class TProfitReportsFrm : public TTblFrm
{
    Q_OBJECT
public:
    explicit TProfitReportsFrm(QWidget *owner = nullptr);
    ~TProfitReportsFrm() override;

    // The summary chosen in the chooser and the criteria it runs on.
    TSumBy *View() const { return m_view.get(); }
    TSaleWhere *Where() const { return m_where.get(); }
    // The criteria frame in Panel1.
    TWhrFrame *Frame() const { return m_frame; }
    QPieSeries *PieSeries() const { return m_series; }

    // The chooser's selection: frees the previous summary and shows the chosen one.
    void ComboBox1Select();
    // "查找": runs the chosen summary and draws the pie.
    void SpeedButton1Click();
    // "重置": empties the criteria.
    void Button7Click();
    // "功能 ▼": the grid's menu below the button.
    void Button1Click();
    // "打印": the result and the criteria through the summary's print group.
    void PrintClick();
    // The pie of the column chosen under "分析字段", from the rows of the result.
    void DrawPie();

    QComboBox *ComboBox1;
    QFrame *Panel1; // holds the criteria frame
    QToolButton *SpeedButton1;
    QPushButton *Button7;
    QPushButton *Button1;
    QCheckBox *CheckBox1; // "图表式"
    QFrame *Panel2; // "分析字段" and the pie
    TqxRadioGroup *RadioGroup1;
    QChartView *Chart1;

    // Slices beyond this many go into one slice "其他", so that the pie stays readable.
    static constexpr int MaxSlices = 12;

protected:
    bool CloseQuery() override;

private:
    // Puts the frame the summary needs into Panel1, keeping the present one when it is of
    // the same kind.
    template<class Frame>
    void useFrame();
    void progress(int count, int position);

    std::unique_ptr<TSaleWhere> m_where;
    std::unique_ptr<TSumBy> m_view;
    TWhrFrame *m_frame = nullptr;
    QChart *m_chart;
    QPieSeries *m_series;
    QList<TField *> m_analysisFields; // the fields the radio items stand for
    bool m_busy = false;
};

// Puts the sales profit window ("销售利润汇总表") on its main menu command. The application calls
// it once at start-up, before the main window is made:
//     InstallProfitReports(&Commands::Register);
void InstallProfitReports(const TCommandRegistrar &registerCommand);
