#pragma once

#include "shell/aDlg.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// The text a feedback sends: the six contact lines, the note line, and the note between two
// rules of 45 "-", every line ended by "\r\n".
QString FeedbackText(const QString &company, const QString &address, const QString &zip,
                     const QString &linkman, const QString &tel, const QString &email,
                     const QString &note);

// The feedback form (help menu, and at program close when the user asked for it).
class TFeedbackFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TFeedbackFrm(QWidget *parent = nullptr);

    QPlainTextEdit *MmNote1;
    QLineEdit *edtCompany1;
    QLineEdit *edtAddress1;
    QLineEdit *edtZip1;
    QLineEdit *edtLinkman1;
    QLineEdit *edtLinkTel1;
    QLineEdit *edtEmail1;
    QCheckBox *CheckBox1;

    // The text that OK sends.
    QString Text() const;

    void CheckBox1Click();
    // Sends the feedback; keeps the window open when that fails.
    bool CloseQuery() override;
};
