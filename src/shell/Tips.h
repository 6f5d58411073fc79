#pragma once

#include "shell/aInfoDlg.h"

#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

// "每日一贴": one tip at a time, and whether the window opens at start (settings key 1).
class TTipsFrm : public TAInfoDlgFrm
{
    Q_OBJECT
public:
    explicit TTipsFrm(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;
    QCheckBox *CheckBox1; // "启动时显示每日一贴"
    QPushButton *btnPrior1; // "前一贴"
    QPushButton *btnNext1; // "后一贴"

    void AddTips(const QStringList &tips);
    QStringList Tips() const { return m_tips; }
    // Puts a tip, chosen at random, in the memo. Both buttons do this.
    void ShowTip();

    // The tips the main window supplies.
    static QStringList DefaultTips();
    // The menu command: the window with the default tips, one shown, modal.
    static void Execute(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_tips;
};
