#pragma once

// Base of the report table windows: a banner with the report's title, the data grid over
// the window's data source, and a status line with a progress bar for long calculations.

#include "shell/Win.h"

#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class TDataSource;
class TqxDBGrid;

class TTblFrm : public TWinFrm
{
    Q_OBJECT
public:
    explicit TTblFrm(QWidget *owner = nullptr);

    // The progress of a calculation (the handler of a computed set's progress event): equal
    // count and position end it, which resets and hides the bar. The windows that use it
    // show the bar when their calculation starts.
    void ShowProgress(int count, int position);
    // Pops the grid's menu up below a control of the window (a tool-bar button).
    void PopupGridMenu(QWidget *control);

    QLabel *Image1; // the banner, as large as its picture
    QLabel *LblTitle1; // the title, over the banner
    TDataSource *DataSource1;
    TqxDBGrid *DBGrid1;
    QLabel *StatusPanel1; // status text on the left
    QProgressBar *ProgressBar1;

protected:
    void showEvent(QShowEvent *event) override;
    // Called between the rows of a long calculation on this thread: now and then the window
    // repaints (and the desktop sees it alive), taking no input, so that nothing changes the
    // criteria or starts a second calculation meanwhile. StartPainting marks the calculation's
    // start.
    void StartPainting();
    void KeepPainting();

private:
    void fitBannerToTitle();
    QElapsedTimer m_painted; // since the window last painted during a calculation
};
