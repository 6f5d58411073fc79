#pragma once

// The page set-up of a template: the paper (the usual sheets, the continuous forms of the
// dot-matrix printers, or a size of the user's own), its orientation, the four margins and
// whether the form is continuous. What the template holds beyond these (the scanned form
// behind the page, attributes of newer programs) is left as it was.

#include "platform/report/ReportModel.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

class TPageSetupDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr double MinPaperMm = 20;
    static constexpr double MaxPaperMm = 2000;

    // objectName "PageSetupDlg", caption "页面设置"
    explicit TPageSetupDlg(const TReportPageSetup &page, QWidget *parent = nullptr);

    TReportPageSetup page() const;

    // Why a page cannot be printed on, in words for the user; empty when it can.
    static QString check(const TReportPageSetup &page);

    // The papers offered, portrait width x height in mm; the last entry of the list, "自定义",
    // is not among them.
    struct Paper
    {
        QString caption;
        QSizeF size;
    };
    static const QList<Paper> &papers();

    void accept() override;

private:
    void paperChosen();

    TReportPageSetup m_page;
    QComboBox *m_paper;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QDoubleSpinBox *m_top;
    QDoubleSpinBox *m_bottom;
    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_right;
    QCheckBox *m_continuous;
    QLabel *m_message;
};
