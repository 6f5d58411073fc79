/*
 * Decides how each tool-menu link is started and keeps the links in the link table. Run sorts a
 * link in a fixed order: a web link opens its parameters as an address, a Windows editor or
 * calculator name is mapped to an installed desktop program, a URL or an existing non-program file
 * goes to the desktop, and a program is started detached with its parameters split into arguments.
 * Every open and start passes through shellHooks, which SetShellHooks can replace so the calls can
 * be watched instead of reaching the desktop. Failures are shown with ShowError and returned as
 * false, and the writes to the table check the ToolsSetup right first.
 */
#include "data/Links.h"

#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/Paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>

namespace {

TShellHooks &shellHooks()
{
    // A function-local static exists before its first use from any caller; empty members mean the
    // real desktop calls are made.
    static TShellHooks hooks;
    return hooks;
}

} // namespace

bool OpenDesktopUrl(const QUrl &url)
{
    // An installed openUrl hook replaces QDesktopServices entirely, and its result is returned
    // unchanged.
    if (shellHooks().openUrl)
        return shellHooks().openUrl(url);
    return QDesktopServices::openUrl(url);
}

namespace {

bool startDetached(const QString &program, const QStringList &arguments)
{
    // Same pattern as OpenDesktopUrl: a startDetached hook, when set, takes the place of QProcess.
    if (shellHooks().startDetached)
        return shellHooks().startDetached(program, arguments);
    return QProcess::startDetached(program, arguments);
}

// "C:\WINDOWS\NotePad.exe" and "notepad" both name the editor.
QString toolKey(const QString &windowsName)
{
    // Surrounding spaces would otherwise keep the name from matching a tool key.
    QString name = windowsName.trimmed();
    // lastIndexOf gives -1 when a separator is absent, so max(-1, -1) + 1 = 0 keeps the whole
    // name. For "C:\WINDOWS\NotePad.exe" the last backslash is at 10, leaving "NotePad.exe", which
    // becomes "notepad" after lowering and chopping.
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf('/')) + 1);
    name = name.toLower();
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    return name;
}

// A file that the desktop should start rather than open with another application. The
// executable bit alone says little on shared Windows drives, where every file has it.
bool isProgram(const QFileInfo &fi)
{
    if (!fi.isFile() || !fi.isExecutable())
        return false;
    // QMimeDatabase judges by the file's name and contents, so the type does not depend on the
    // executable bit that was already checked.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fi);
    static const char *const kinds[]
            = {"application/x-executable", "application/x-pie-executable",
               "application/x-sharedlib", "application/x-shellscript", "application/octet-stream"};
    // inherits() also accepts subtypes of a listed kind. QMimeDatabase reports an unknown type as
    // application/octet-stream, so an executable file of no known type still counts as a program.
    for (const char *kind : kinds) {
        if (mime.inherits(QLatin1String(kind)))
            return true;
    }
    return false;
}

bool hasUrlScheme(const QString &text)
{
    static const char *const schemes[] = {"http://", "https://", "ftp://", "mailto:", "file://"};
    for (const char *scheme : schemes) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

TShellHooks SetShellHooks(TShellHooks hooks)
{
    // The old hooks are handed back so a caller can put them back later. The moved-from static is
    // overwritten at once.
    TShellHooks previous = std::move(shellHooks());
    shellHooks() = std::move(hooks);
    return previous;
}

namespace {

// The editors and calculators of the desktops the program meets (GNOME, KDE, Xfce, MATE,
// Cinnamon, LXQt, LXDE, Deepin/UOS, UKUI/Kylin), most common first; none for other names.
const QStringList &toolCandidates(const QString &key)
{
    static const QStringList editors = {
            QStringLiteral("gnome-text-editor"),
            QStringLiteral("gedit"),
            QStringLiteral("kate"),
            QStringLiteral("kwrite"),
            QStringLiteral("mousepad"),
            QStringLiteral("pluma"),
            QStringLiteral("xed"),
            QStringLiteral("featherpad"),
            QStringLiteral("leafpad"),
            QStringLiteral("deepin-editor"),
            QStringLiteral("ukui-notebook"),
            QStringLiteral("xedit"),
    };
    static const QStringList calculators = {
            QStringLiteral("gnome-calculator"),
            QStringLiteral("kcalc"),
            QStringLiteral("galculator"),
            QStringLiteral("mate-calc"),
            QStringLiteral("qalculate-gtk"),
            QStringLiteral("qalculate-qt"),
            QStringLiteral("deepin-calculator"),
            QStringLiteral("kylin-calculator"),
            QStringLiteral("xcalc"),
    };
    // The result is returned by reference, so the empty list must be static as well; a local one
    // would dangle.
    static const QStringList none;
    // Keys come from toolKey, so only lower-case names without ".exe" reach these comparisons.
    if (key == QLatin1String("notepad"))
        return editors;
    if (key == QLatin1String("calc"))
        return calculators;
    return none;
}

bool isSystemTool(const QString &file)
{
    // True only for names whose key is "notepad" or "calc", whatever path or case they are written
    // with.
    return !toolCandidates(toolKey(file)).isEmpty();
}

} // namespace

QString SystemToolProgram(const QString &windowsName)
{
    // Candidates are tried in list order, and the first found on PATH wins. The result is empty
    // when none is installed or the name is no known tool.
    for (const QString &name : toolCandidates(toolKey(windowsName))) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

bool StartSystemTool(const QString &windowsName, const QStringList &arguments)
{
    const QString program = SystemToolProgram(windowsName);
    // The short-circuit keeps startDetached from being called with an empty program. The result is
    // false both when nothing is installed and when the start fails.
    return !program.isEmpty() && startDetached(program, arguments);
}

bool RunSystemTool(const QString &windowsName, const QStringList &arguments)
{
    if (StartSystemTool(windowsName, arguments))
        return true;
    const QString key = toolKey(windowsName);
    const QStringList &candidates = toolCandidates(key);
    // Looked up again to tell the cases apart: if a program exists, the start itself failed.
    const QString program = SystemToolProgram(windowsName);
    if (!program.isEmpty()) {
        ShowError(QStringLiteral("无法启动 %1.").arg(program));
        return false;
    }
    // Reached only for a name that is no known tool, because Run calls this just for known tools.
    if (candidates.isEmpty()) {
        ShowError(QStringLiteral("无法启动 %1.").arg(windowsName));
        return false;
    }
    const bool editor = key == QLatin1String("notepad");
    // Suggests the second and third candidates; both lists have more than three entries, so at(1)
    // and at(2) exist.
    ShowError(QStringLiteral("无法启动%1: 系统中没有找到%2, 请安装 %3 或 %4 等程序.")
                      .arg(editor ? QStringLiteral("记事本") : QStringLiteral("计算器"),
                           editor ? QStringLiteral("文本编辑器") : QStringLiteral("计算器"),
                           candidates.at(1), candidates.at(2)));
    return false;
}

bool OpenAddress(const QUrl &url)
{
    if (url.isLocalFile()) {
        const QString path = QDir::toNativeSeparators(url.toLocalFile());
        // A missing file is reported before the desktop is asked, so the user gets "does not
        // exist" rather than "no program can open it".
        if (!QFileInfo::exists(url.toLocalFile())) {
            ShowError(QStringLiteral("无法打开 %1: 文件不存在.").arg(path));
            return false;
        }
        if (OpenDesktopUrl(url))
            return true;
        ShowError(QStringLiteral("无法打开 %1: 系统中没有能打开它的程序.").arg(path));
        return false;
    }
    // A relative or scheme-less URL is refused here rather than passed to the desktop.
    if (!url.isValid() || url.scheme().isEmpty()) {
        ShowError(QStringLiteral("无法打开 %1: 地址不正确.").arg(url.toDisplayString()));
        return false;
    }
    if (OpenDesktopUrl(url))
        return true;
    // For mailto the path is the mail address itself, so the user is told where to write.
    if (url.scheme() == QLatin1String("mailto"))
        ShowError(QStringLiteral("无法打开电子邮件程序, 请直接给 %1 写信.").arg(url.path()));
    else
        ShowError(QStringLiteral("无法打开 %1: 请确认系统中安装了网页浏览器.")
                          .arg(url.toDisplayString()));
    return false;
}

bool OpenFileBesideExe(const QString &fileName)
{
    return OpenAddress(QUrl::fromLocalFile(Paths::besideExe(fileName)));
}

// Fills a local copy, so *this stays unchanged when the Id has no row or more than one row; both
// cases return false.
bool TLink::Load(int id)
{
    QSqlQuery q = gDatabase->OpenQuery(
            QStringLiteral("select Id,GroupId,Title,lpFile,lpParameters,Note from link "
                           "where Id=:Id"),
            {{QStringLiteral("Id"), id}});
    if (!q.next())
        return false;
    TLink found;
    found.Id = q.value(0).toInt();
    found.GroupId = q.value(1).toInt();
    found.Title = q.value(2).toString();
    found.lpFile = q.value(3).toString();
    found.lpParameters = q.value(4).toString();
    found.Note = q.value(5).toString();
    if (q.next())
        return false;
    *this = found;
    return true;
}

// The tools window checks the right when it opens; the writes check it again, so that an
// editor reached some other way cannot change the menu of every operator.
void TLink::Insert()
{
    gOperator->CheckRight(Right::ToolsSetup);
    gDatabase->Execute(QStringLiteral("insert into link(GroupId,Title,lpFile,lpParameters,Note)"
                                      "values(:GroupId,:Title,:lpFile,:lpParameters,:Note)"),
                       {{QStringLiteral("GroupId"), GroupId},
                        {QStringLiteral("Title"), Title},
                        {QStringLiteral("lpFile"), lpFile},
                        {QStringLiteral("lpParameters"), lpParameters},
                        {QStringLiteral("Note"), Note}});
}

void TLink::Update()
{
    gOperator->CheckRight(Right::ToolsSetup);
    // Rewrites every column of the row with this Id. An Id with no row makes the update change
    // nothing.
    gDatabase->Execute(QStringLiteral("update link set GroupId=:GroupId,Title=:Title,"
                                      "lpFile=:lpFile,lpParameters=:lpParameters,Note=:Note "
                                      "where Id=:Id"),
                       {{QStringLiteral("GroupId"), GroupId},
                        {QStringLiteral("Title"), Title},
                        {QStringLiteral("lpFile"), lpFile},
                        {QStringLiteral("lpParameters"), lpParameters},
                        {QStringLiteral("Note"), Note},
                        {QStringLiteral("Id"), Id}});
}

void TLink::Remove()
{
    gOperator->CheckRight(Right::ToolsSetup);
    gDatabase->Execute(QStringLiteral("delete from link where Id=:Id"),
                       {{QStringLiteral("Id"), Id}});
}

bool TLink::IsWebLink() const
{
    // True when the file, in any path or case, has the key "iexplore"; Run then treats
    // lpParameters as the address.
    return toolKey(lpFile) == QLatin1String("iexplore");
}

QStringList TLink::Arguments() const
{
    const QString text = lpParameters.trimmed();
    if (text.compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("https://"), Qt::CaseInsensitive) == 0)
        return {};
    // splitCommand honours quotes: `-n "a b"` gives ["-n", "a b"].
    return QProcess::splitCommand(text);
}

bool TLink::Run(QWidget *owner) const
{
    Q_UNUSED(owner) // the desktop places the windows it opens itself
    const QString file = lpFile.trimmed();
    // The order matters. A web link uses its parameters, not its file, and tool names are checked
    // before the file system, so "notepad.exe" maps to an editor even when such a file exists.
    if (IsWebLink()) {
        const QString address = lpParameters.trimmed();
        if (address.isEmpty()) {
            ShowError(QStringLiteral("无法打开 \"%1\": 这个链接没有网址.").arg(Title));
            return false;
        }
        return OpenAddress(QUrl::fromUserInput(address));
    }
    if (isSystemTool(file))
        return RunSystemTool(file, Arguments());
    if (hasUrlScheme(file))
        return OpenAddress(QUrl(file));
    if (file.isEmpty()) {
        ShowError(QStringLiteral("无法打开 \"%1\": 这个链接没有指定文件.").arg(Title));
        return false;
    }
    // A relative path is resolved against the current directory.
    const QFileInfo fi(file);
    QString program;
    // Programs are started and other existing files are opened by the desktop. A missing name
    // without a slash is looked up on PATH, and a missing path with a slash ends in the error
    // below.
    if (isProgram(fi))
        program = fi.absoluteFilePath();
    else if (fi.exists())
        return OpenAddress(QUrl::fromLocalFile(fi.absoluteFilePath()));
    else if (!file.contains(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(file); // a bare name such as "gimp"
    if (program.isEmpty()) {
        ShowError(QStringLiteral("无法打开 %1: 文件或程序不存在.").arg(file));
        return false;
    }
    if (startDetached(program, Arguments()))
        return true;
    ShowError(QStringLiteral("无法启动 %1, 请确认该程序可以运行.").arg(program));
    return false;
}

TLinkSet::TLinkSet()
{
    // Id is kept hidden. The sizes are what the grid's string fields hold.
    IdField = AddField<TIntegerField>(QStringLiteral("Id"),
                                      {.visible = false, .label = QStringLiteral("Id")});
    TitleField = AddField<TWideStringField>(QStringLiteral("Title"),
                                            {.size = 50, .label = QStringLiteral("标题")});
    lpFileField = AddField<TWideStringField>(QStringLiteral("lpFile"),
                                             {.size = 255, .label = QStringLiteral("文件")});
    lpParametersField = AddField<TWideStringField>(QStringLiteral("lpParameters"),
                                                   {.size = 255, .label = QStringLiteral("参数")});
    NoteField = AddField<TWideStringField>(QStringLiteral("Note"),
                                           {.size = 100, .label = QStringLiteral("说明")});
    Open();
}

void TLinkSet::Open()
{
    // Rows come in Id order, which is the order Links returns them in.
    OpenSql(QStringLiteral(
            "select Id,GroupId,Title,lpFile,lpParameters,Note from link order by Id"));
}

QList<TLink> TLinkSet::Links() const
{
    QList<TLink> links;
    // Returns an empty list when the dataset is not open.
    if (!DataSet()->Active())
        return links;
    // The walk moves the dataset's cursor, which stays past the last row afterwards.
    for (DataSet()->First(); !DataSet()->Eof(); DataSet()->Next()) {
        TLink link;
        link.Id = IdField->AsInteger();
        link.Title = TitleField->AsString();
        link.lpFile = lpFileField->AsString();
        link.lpParameters = lpParametersField->AsString();
        link.Note = NoteField->AsString();
        links.append(link);
    }
    return links;
}
