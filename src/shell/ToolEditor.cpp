/*
 * Edits one tools-menu link. The constructor builds the boxes, pairs each with its column of the
 * link table in m_limits, and fills them from the stored row or with defaults. The radio buttons
 * pick the kind of link, and updateKind enables only the boxes of that kind. When OK closes the
 * dialog, CloseQuery runs Problems first. Only with no problems does it build a copy of m_link
 * from the boxes and hand the insert or update to m_limits.save, copying the result back into
 * m_link only when the save succeeds.
 */
#include "shell/ToolEditor.h"

#include "data/Dialogs.h"
#include "platform/core/Guard.h"
#include "shell/Login.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

namespace {

// A file the link can start: an existing file, a program on PATH, or one of the Windows tools
// the program stands in for ("NotePad.exe", "calc.exe"), which exist nowhere on this desktop.
bool fileExists(const QString &file)
{
    // An existing path, relative or absolute, passes at once.
    if (QFileInfo::exists(file))
        return true;
    // A name that SystemToolProgram maps to a local program passes even though no such file
    // exists.
    if (!SystemToolProgram(file).isEmpty())
        return true;
    // Only a bare name is searched on PATH. A name with a slash has already failed the exists
    // test, so it is a missing path: "bin/tool" fails, while "tool" found on PATH passes.
    return !file.contains(QLatin1Char('/')) && !QStandardPaths::findExecutable(file).isEmpty();
}

} // namespace

TToolEditorFrm::TToolEditorFrm(int linkId, QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("ToolEditorFrm"));
    setWindowTitle(QStringLiteral("工具属性"));

    auto *grid = new QGridLayout(ClientArea());
    // Every line edit is parented to the client area and gets the same minimum width, so the
    // grid's middle column has room for addresses and paths.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(ClientArea());
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(280);
        return e;
    };
    edtTitle = edit("edtTitle");
    edtUrl = edit("edtUrl");
    edtFile = edit("edtFile");
    edtNote = edit("edtNote");
    RadioButton1 = new QRadioButton(QStringLiteral("网页链接"), ClientArea());
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("文档或应用程序"), ClientArea());
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    btnBrowse1 = new QPushButton(QStringLiteral("浏览(&D)..."), ClientArea());
    btnBrowse1->setObjectName(QStringLiteral("btnBrowse1"));
    btnBrowse1->setAutoDefault(false);

    grid->addWidget(new QLabel(QStringLiteral("标题"), ClientArea()), 0, 0);
    grid->addWidget(edtTitle, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("(必填)"), ClientArea()), 0, 2);
    grid->addWidget(RadioButton1, 1, 0, 1, 3);
    grid->addWidget(edtUrl, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("(网址)"), ClientArea()), 2, 2);
    grid->addWidget(RadioButton2, 3, 0, 1, 3);
    grid->addWidget(edtFile, 4, 1);
    grid->addWidget(btnBrowse1, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("描述"), ClientArea()), 5, 0);
    grid->addWidget(edtNote, 5, 1, 1, 2);

    const QString table = QStringLiteral("link");
    // Each box is paired with its column of the link table and a caption before any save that
    // m_limits.save will run in CloseQuery.
    m_limits.add(edtTitle, table, QStringLiteral("Title"), QStringLiteral("标题"));
    m_limits.add(edtUrl, table, QStringLiteral("lpParameters"), QStringLiteral("网址"));
    m_limits.add(edtFile, table, QStringLiteral("lpFile"), QStringLiteral("文件地址"));
    m_limits.add(edtNote, table, QStringLiteral("Note"), QStringLiteral("描述"));

    if (linkId != -1 && m_link.Load(linkId)) {
        // Exactly the stored browser name makes a web link. Its file box stays empty: the
        // browser's name means nothing on this desktop, nor as a folder for the file dialog.
        const bool web = m_link.lpFile == WebLinkFile;
        edtTitle->setText(m_link.Title);
        edtUrl->setText(m_link.lpParameters);
        edtFile->setText(web ? QString() : m_link.lpFile);
        edtNote->setText(m_link.Note);
        (web ? RadioButton1 : RadioButton2)->setChecked(true);
    } else {
        // The reset drops whatever a failed Load may have left in m_link, so the dialog behaves as
        // for a new link.
        m_link = TLink();
        edtUrl->setText(QStringLiteral("http://"));
        RadioButton1->setChecked(true);
    }
    // This is called once by hand because the setChecked calls above ran before the toggled
    // connection existed.
    updateKind();

    // Only RadioButton1 is connected. Its toggled signal fires both when it is checked and when
    // checking RadioButton2 unchecks it, so switching either way refreshes the boxes.
    connect(RadioButton1, &QRadioButton::toggled, this,
            [this] { Guarded(this, [this] { updateKind(); }); });
    connect(btnBrowse1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { browse(); }); });
}

void TToolEditorFrm::updateKind()
{
    const bool web = RadioButton1->isChecked();
    // A disabled box also gets the button colour as its base, so it looks unavailable; an enabled
    // box gets white.
    auto paint = [this](QLineEdit *e, bool enabled) {
        e->setEnabled(enabled);
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base,
                     enabled ? QColor(Qt::white) : palette().color(QPalette::Button));
        e->setPalette(pal);
    };
    paint(edtUrl, web);
    paint(edtFile, !web);
    // Browsing only makes sense for a program link, so the button follows the file box.
    btnBrowse1->setEnabled(!web);
}

void TToolEditorFrm::browse()
{
    // The current file text seeds the dialog's starting place. A cancelled dialog returns an empty
    // string, which leaves the box unchanged.
    const QString file
            = QFileDialog::getOpenFileName(this, QStringLiteral("打开"), edtFile->text());
    if (!file.isEmpty())
        edtFile->setText(file);
}

QStringList TToolEditorFrm::Problems() const
{
    // Checks run in the order shown: the title first, then only the fields of the chosen kind, so
    // a bad address is never reported for a program link.
    QStringList problems;
    if (edtTitle->text().isEmpty())
        problems << QStringLiteral("\"标题\" 不能为空");
    if (RadioButton1->isChecked()) {
        // Secure addresses are as good as plain ones.
        const QString url = edtUrl->text();
        if (!url.startsWith(QLatin1String("http://")) && !url.startsWith(QLatin1String("https://")))
            problems << QStringLiteral("\"网址\" 不能为空且应以 \"http://\" 开头");
    } else {
        const QString file = edtFile->text();
        if (file.isEmpty())
            problems << QStringLiteral("\"文件地址\" 不能为空");
        else if (!fileExists(file))
            problems << QStringLiteral("文件 %1 不存在").arg(file);
    }
    return problems;
}

// The editor has no box for a program's arguments: a program link keeps those of its row, and
// the address box, which belongs to web links, never becomes them.
QString TToolEditorFrm::programArguments() const
{
    // A new link, a stored web link (whose lpParameters holds its address) or a row without
    // arguments yields none. Otherwise the row's own lpParameters is kept. For example, a stored
    // web link switched to a program gets empty arguments rather than its old address.
    if (m_link.Id == -1 || m_link.lpFile == WebLinkFile || m_link.Arguments().isEmpty())
        return QString();
    return m_link.lpParameters;
}

bool TToolEditorFrm::CloseQuery()
{
    const QStringList problems = Problems();
    if (!problems.isEmpty()) {
        // The messages follow a heading, each on its own carriage-return line, and the text ends
        // with a period.
        QString text = QStringLiteral("请按以下提示完成各项内容:\t\r");
        for (const QString &p : problems)
            text += QLatin1Char('\r') + p;
        text += QLatin1Char('.');
        ShowMessage(text, QStringLiteral("提示"));
        return false;
    }
    // Working on a copy leaves m_link untouched when the save is refused, so the next OK starts
    // again from the loaded row.
    TLink link = m_link;
    link.GroupId = 0;
    link.Title = edtTitle->text();
    if (RadioButton1->isChecked()) {
        link.lpFile = WebLinkFile;
        link.lpParameters = edtUrl->text();
    } else {
        link.lpFile = edtFile->text();
        link.lpParameters = programArguments();
    }
    link.Note = edtNote->text();
    // The insert or update runs inside m_limits.save. A false result makes CloseQuery return
    // false, and done() then keeps the dialog open.
    const bool saved = m_limits.save(this, [&link] {
        if (link.Id == -1)
            link.Insert();
        else
            link.Update();
    });
    if (!saved)
        return false;
    // Only after a successful save does m_link take the new values, which Link() hands back to the
    // list window.
    m_link = link;
    return true;
}
