/*
 * Builds the user feedback form and the text it sends. The constructor stacks the thank-you and
 * topic labels, the note box, a group of six contact boxes and a check box. It pre-fills five
 * contact boxes from gCompany and the check box from gKeyValues when those exist. Ticking the
 * check box writes the choice straight back through CheckBox1Click. On OK, CloseQuery turns the
 * boxes into text with FeedbackText, sends it with SendReport, and lets the form close only when
 * sending succeeded.
 */
#include "shell/Feedback.h"

#include "data/Dialogs.h"
#include "data/qxProj.h"
#include "platform/core/Guard.h"
#include "shell/Pub.h"

#include <QCheckBox>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Each label is padded to 15 characters, space included, so every value starts in the same column;
// the note is not placed on the Note line but below it, between the rules.
QString FeedbackText(const QString &company, const QString &address, const QString &zip,
                     const QString &linkman, const QString &tel, const QString &email,
                     const QString &note)
{
    const QString eol = QStringLiteral("\r\n");
    const QString rule = QString(45, QLatin1Char('-'));
    QString memo = note;
    // The order matters: "\r\n" is first reduced to "\n", then every "\n" becomes "\r\n". For
    // example, "a\r\nb\nc" becomes "a\r\nb\r\nc". Done the other way round, the existing "\r\n"
    // would become "\r\r\n".
    memo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    memo.replace(QLatin1Char('\n'), eol);
    return QStringLiteral("      Company: ") + company + eol + QStringLiteral("      Address: ")
            + address + eol + QStringLiteral("          Zip: ") + zip + eol
            + QStringLiteral("      Linkman: ") + linkman + eol + QStringLiteral("      LinkTel: ")
            + tel + eol + QStringLiteral("        Email: ") + email + eol
            + QStringLiteral("         Note: ") + eol + rule + eol + memo + eol + rule + eol;
}

namespace {

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

TFeedbackFrm::TFeedbackFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("FeedbackFrm"));
    setWindowTitle(QStringLiteral("用户反馈表"));
    OkBtn1->setText(QStringLiteral("提交(&S)"));

    QWidget *area = ClientArea();
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *thanks = new QLabel(QStringLiteral("感谢"), area);
    QFont bold = thanks->font();
    bold.setBold(true);
    // Bold at 1.2 times the label's default size; the same font is reused for the topics heading.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    thanks->setFont(bold);
    layout->addWidget(wrapped(
            QStringLiteral(
                    "您安装使用澄川软件，希望本软件能满足您的要求，并给您的工作带来一份轻松愉快。"),
            area));
    // The thanks label was created first only to take its font; it is placed here, after the
    // opening sentence, because layout order and not creation order decides position.
    layout->addWidget(thanks);
    layout->addWidget(
            wrapped(QStringLiteral("为进一步改进和提高本公司产品的质量和售后服务工作，"
                                   "我们殷切期望您对本公司产品的使用情况提出宝贵意见和建议。"),
                    area));
    layout->addWidget(wrapped(QStringLiteral("我们在今后的工作中会充分参考您所给予的宝贵资料，"
                                             "不断地改进我们的产品和服务质量。"),
                              area));
    layout->addWidget(
            wrapped(QStringLiteral("如果您对我们的产品感到满意，请向您的朋友推荐。"), area));
    layout->addWidget(wrapped(QStringLiteral("再次表达我们的谢意！"), area));

    auto *topics = new QLabel(QStringLiteral("请参考以下几个主题发表您的看法或意见："), area);
    topics->setFont(bold);
    layout->addWidget(topics);
    for (const QString &topic :
         {QStringLiteral("1.您希望添加哪些新功能"),
          QStringLiteral("2.现有功能哪些是做得不够好，需要改进或是无用的，可以删除"),
          QStringLiteral("3.与您曾经用过的软件相比较，哪些是值得借鉴的"),
          QStringLiteral("4.您希望本公司将来研制哪一类软件"),
          QStringLiteral("5.本类软件，您的心理价位是多少"),
          QStringLiteral("6.您的需求及其他值得反馈的内容")})
        layout->addWidget(wrapped(topic, area));

    MmNote1 = new QPlainTextEdit(area);
    MmNote1->setObjectName(QStringLiteral("MmNote1"));
    // Stretch 1 gives the note box all the spare height when the form is resized.
    layout->addWidget(MmNote1, 1);

    auto *contact = new QGroupBox(QStringLiteral("请留下您的联系方式(不是必须)"), area);
    contact->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(contact);
    // Captions go in even grid columns and boxes in the odd column after them, so each row holds
    // two pairs; for example, row 1, col 1 puts the caption in column 2 and the box in column 3.
    auto addEdit = [&](const char *name, const QString &caption, int row, int col) {
        auto *edit = new QLineEdit(contact);
        edit->setObjectName(QString::fromLatin1(name));
        auto *label = new QLabel(caption, contact);
        label->setBuddy(edit);
        grid->addWidget(label, row, col * 2);
        grid->addWidget(edit, row, col * 2 + 1);
        return edit;
    };
    // Filled row by row, so that Enter walks the boxes in reading order.
    edtCompany1 = addEdit("edtCompany1", QStringLiteral("用户名称："), 0, 0);
    edtAddress1 = addEdit("edtAddress1", QStringLiteral("通信地址："), 0, 1);
    edtZip1 = addEdit("edtZip1", QStringLiteral("邮政编码："), 1, 0);
    edtLinkman1 = addEdit("edtLinkman1", QStringLiteral("联系人："), 1, 1);
    edtLinkTel1 = addEdit("edtLinkTel1", QStringLiteral("联系电话："), 2, 0);
    edtEmail1 = addEdit("edtEmail1", QStringLiteral("E-mail："), 2, 1);
    layout->addWidget(contact);

    CheckBox1 = new QCheckBox(QStringLiteral("退出系统时请显示此反馈表单"), area);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);

    // Without gCompany the contact boxes start empty; the e-mail box is never pre-filled.
    if (gCompany) {
        edtCompany1->setText(gCompany->CompanyName);
        edtAddress1->setText(gCompany->Address);
        edtZip1->setText(gCompany->Zip);
        edtLinkman1->setText(gCompany->Manager);
        edtLinkTel1->setText(gCompany->Tel);
    }
    if (gKeyValues)
        CheckBox1->setChecked(gKeyValues->FeedbackPrompt());
    // clicked is emitted only by the user, not by the setChecked above, so loading the setting
    // does not write it back.
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this] { Guarded(this, [this] { CheckBox1Click(); }); });

    resize(600, 640);
}

QString TFeedbackFrm::Text() const
{
    return FeedbackText(edtCompany1->text(), edtAddress1->text(), edtZip1->text(),
                        edtLinkman1->text(), edtLinkTel1->text(), edtEmail1->text(),
                        MmNote1->toPlainText());
}

void TFeedbackFrm::CheckBox1Click()
{
    if (gKeyValues)
        gKeyValues->SetFeedbackPrompt(CheckBox1->isChecked());
}

bool TFeedbackFrm::CloseQuery()
{
    QString answer;
    bool sent;
    {
        // The wait cursor is scoped to the send, so it is gone before either message box appears.
        TWaitCursor wait;
        sent = SendReport(Text(), answer);
    }
    if (sent) {
        ShowMessage(QStringLiteral(":) 反馈成功！谢谢您的支持！"));
        return true;
    }
    // An empty answer falls back to the generic failure text; returning false keeps the form open
    // with what was typed.
    ShowMessage(answer.isEmpty() ? FeedbackFailureText() : answer);
    return false;
}
