/*
 * Keeps each operator's personal desktop as name=value text in operator.Menus, one line per
 * command caption with its icon position, and offers the picker that edits it. TNameValueList
 * parses and rebuilds that text in order. The picker lists the main menu bar's top-level menus on
 * the left and the leaf commands of the chosen one, as tick boxes, on the right. Each change of
 * menu first folds the shown page's ticks into m_menus with CollectTicks, then rebuilds the page;
 * CloseQuery collects the last page and writes the text back. Captions keep their raw text, with
 * "&", in Qt::UserRole for matching and are shown through ShownCaption.
 */
#include "shell/PickMenu.h"

#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "platform/core/Guard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QVBoxLayout>

void TNameValueList::SetText(const QString &text)
{
    m_lines.clear();
    // The pattern tries "\r\n" first, so "a=1\r\nb=2" gives two lines, not an empty one between
    // them; empty lines are dropped anyway.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        // Only the first "=" splits, so "a=b=c" gives name "a" and value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            m_lines.append({QString(), line});
        else
            m_lines.append({line.left(eq), line.mid(eq + 1)});
    }
}

QString TNameValueList::Text() const
{
    QString text;
    // Every line is written as name "=" value with CRLF, so a line read without "=" comes back as
    // "=" followed by its text.
    for (const auto &[name, value] : m_lines)
        text += name + QLatin1Char('=') + value + QStringLiteral("\r\n");
    return text;
}

int TNameValueList::IndexOfName(const QString &name) const
{
    // An empty name never matches, so the nameless lines can be neither found, changed nor removed
    // by name.
    if (name.isEmpty())
        return -1;
    // Linear search; with a name present twice, only the first line is ever seen.
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).first == name)
            return i;
    }
    return -1;
}

QString TNameValueList::Value(const QString &name) const
{
    const int i = IndexOfName(name);
    return i < 0 ? QString() : m_lines.at(i).second;
}

void TNameValueList::SetValue(const QString &name, const QString &value)
{
    const int i = IndexOfName(name);
    // A new name goes to the end, keeping the order of the existing lines.
    if (i < 0)
        m_lines.append({name, value});
    else
        m_lines[i].second = value;
}

void TNameValueList::Remove(const QString &name)
{
    const int i = IndexOfName(name);
    if (i >= 0)
        m_lines.removeAt(i);
}

QString ReadDesktopText(const QString &loginId)
{
    QSqlQuery q = gDatabase->OpenQuery(
            QStringLiteral("select Menus from operator where LoginId=:LoginId"),
            {{QStringLiteral("LoginId"), loginId}});
    // An unknown login id gives an empty text, which SetText turns into an empty list.
    return q.next() ? q.value(0).toString() : QString();
}

void WriteDesktopText(const QString &loginId, const QString &text)
{
    gDatabase->Execute(QStringLiteral("update operator set Menus=:Menus where LoginId=:LoginId"),
                       {{QStringLiteral("Menus"), text}, {QStringLiteral("LoginId"), loginId}});
}

bool ParseIconPosition(const QString &value, QPoint *pos)
{
    const QString v = value.trimmed();
    const qsizetype comma = v.indexOf(QLatin1Char(','));
    // "0,0" is the value CollectTicks gives newly ticked commands, so it means no stored position.
    // "12, 40" gives (12,40), while "a,1" fails the number check below.
    if (v == QLatin1String("0,0") || comma < 0)
        return false;
    bool okX = false;
    bool okY = false;
    const int x = v.left(comma).trimmed().toInt(&okX);
    const int y = v.mid(comma + 1).trimmed().toInt(&okY);
    if (!okX || !okY)
        return false;
    *pos = QPoint(x, y);
    return true;
}

bool SameCaption(const QString &a, const QString &b)
{
    QString x = a;
    QString y = b;
    // Every "&" goes, including doubled ones, so "文件(&F)" and "文件(f)" compare equal.
    x.remove(QLatin1Char('&'));
    y.remove(QLatin1Char('&'));
    return x.compare(y, Qt::CaseInsensitive) == 0;
}

QString ShownCaption(const QString &caption)
{
    QString shown;
    shown.reserve(caption.size());
    // A single "&" is dropped and "&&" keeps one "&": "A&&B(&X)" gives "A&B(X)", and a lone "&" at
    // the end vanishes.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                shown += caption.at(++i);
            continue;
        }
        shown += caption.at(i);
    }
    return shown;
}

QAction *FindCommand(QMenu *menu, const QString &caption)
{
    if (!menu)
        return nullptr;
    const QList<QAction *> items = menu->actions();
    // The direct items of this menu are tried before any submenu is searched, so a match at a
    // shallower level wins over a deeper one.
    for (QAction *a : items) {
        if (!a->isSeparator() && SameCaption(a->text(), caption))
            return a;
    }
    for (QAction *a : items) {
        if (a->menu()) {
            if (QAction *found = FindCommand(a->menu(), caption))
                return found;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The picker

namespace {

// Flattens the menu into its commands in menu order: separators are skipped, and a submenu
// contributes its items but not its own entry.
void collectLeaves(QMenu *menu, QList<QAction *> &out)
{
    const QList<QAction *> items = menu->actions();
    for (QAction *a : items) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            collectLeaves(a->menu(), out);
        else
            out.append(a);
    }
}

} // namespace

TPickMenuFrm::TPickMenuFrm(QMenuBar *mainMenu, QWidget *parent)
    : TADlgFrm(parent)
    , m_mainMenu(mainMenu)
{
    setObjectName(QStringLiteral("PickMenuFrm"));
    setWindowTitle(QStringLiteral("请选择您所常用的功能菜单"));

    auto *h = new QHBoxLayout(ClientArea());
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("菜单(&M):"), ClientArea()));
    ListBox1 = new QListWidget(ClientArea());
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFixedWidth(140);
    left->addWidget(ListBox1);
    h->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("请勾选要放到个人桌面上的功能:"), ClientArea()));
    CheckListBox1 = new QListWidget(ClientArea());
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setMinimumSize(240, 280);
    right->addWidget(CheckListBox1);
    h->addLayout(right, 1);

    // The desktop text is loaded before any page is built, so the first page already shows the
    // right ticks.
    m_menus.SetText(ReadDesktopText(gOperator->LoginId));
    if (m_mainMenu) {
        const QList<QAction *> tops = m_mainMenu->actions();
        for (QAction *a : tops) {
            if (a->menu()) {
                auto *item = new QListWidgetItem(ShownCaption(a->text()), ListBox1);
                // The raw text with "&" is kept so that ListBox1Click can find the same top-level
                // action by exact comparison.
                item->setData(Qt::UserRole, a->text());
            }
        }
    }
    connect(ListBox1, &QListWidget::currentRowChanged, this,
            [this] { Guarded(this, [this] { ListBox1Click(); }); });
    // Double-clicking a command toggles its tick, as the click on the box does.
    connect(CheckListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        Guarded(this, [item] {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        });
    });
    // Connected first, so selecting row 0 emits currentRowChanged and fills the command page at
    // once.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
}

void TPickMenuFrm::CollectTicks()
{
    // Only the commands of the page shown are visited; desktop lines for other menus are left
    // alone. A newly ticked command gets "0,0", and one already listed keeps its stored position.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem *item = CheckListBox1->item(i);
        const QString caption = item->data(Qt::UserRole).toString();
        const bool inList = m_menus.IndexOfName(caption) >= 0;
        if (item->checkState() == Qt::Checked && !inList)
            m_menus.SetValue(caption, QStringLiteral("0,0"));
        else if (item->checkState() != Qt::Checked && inList)
            m_menus.Remove(caption);
    }
}

void TPickMenuFrm::ListBox1Click()
{
    CollectTicks();
    // Ticks are collected before the page is cleared, otherwise the changes on it would be lost.
    CheckListBox1->clear();
    const QListWidgetItem *top = ListBox1->currentItem();
    if (!top || !m_mainMenu)
        return;
    QMenu *menu = nullptr;
    const QList<QAction *> tops = m_mainMenu->actions();
    for (QAction *a : tops) {
        if (a->menu() && a->text() == top->data(Qt::UserRole).toString()) {
            menu = a->menu();
            break;
        }
    }
    if (!menu)
        return;
    QList<QAction *> leaves;
    collectLeaves(menu, leaves);
    for (const QAction *a : leaves) {
        auto *item = new QListWidgetItem(ShownCaption(a->text()), CheckListBox1);
        item->setData(Qt::UserRole, a->text());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Ticked when the desktop list already holds the command's raw text.
        item->setCheckState(m_menus.IndexOfName(a->text()) >= 0 ? Qt::Checked : Qt::Unchecked);
    }
}

bool TPickMenuFrm::CloseQuery()
{
    // The page still shown has not been collected yet. If the write fails, the error is shown and
    // the dialog stays open with the ticks kept in m_menus.
    CollectTicks();
    try {
        WriteDesktopText(gOperator->LoginId, m_menus.Text());
    } catch (const Exception &e) {
        ShowInfo(QStringLiteral("个人桌面保存失败:\r\n%1").arg(e.message()));
        return false;
    }
    return true;
}
