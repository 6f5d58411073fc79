#pragma once

#include "data/InputLimits.h"
#include "data/Links.h"
#include "shell/aDlg.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

// "工具属性": one link of the tools menu, a web address or a document or program. OK saves the
// link; a refused save keeps the dialog open with the box at fault named and focused.
class TToolEditorFrm : public TADlgFrm
{
    Q_OBJECT
public:
    // A new link for -1, otherwise the stored link with this Id.
    explicit TToolEditorFrm(int linkId = -1, QWidget *parent = nullptr);

    QLineEdit *edtTitle;
    QRadioButton *RadioButton1; // "网页链接"
    QLineEdit *edtUrl;
    QRadioButton *RadioButton2; // "文档或应用程序"
    QLineEdit *edtFile;
    QPushButton *btnBrowse1;
    QLineEdit *edtNote;

    const TLink &Link() const { return m_link; }

    // The messages for the input as it stands, in the order they are shown; empty when the
    // link can be saved.
    QStringList Problems() const;

    bool CloseQuery() override;

private:
    void updateKind();
    void browse();
    QString programArguments() const;

    TLink m_link;
    TInputLimits m_limits;
};
