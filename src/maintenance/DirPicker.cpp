/*
 * Builds a folder-choosing dialog from three parts: a combo box of starting places, a
 * directory-only tree over a QFileSystemModel, and a label whose text Directory() reads back as
 * the result. The model reads folders in the background, so the wanted folder is kept in
 * m_pending. applyPending is retried each time a directory finishes loading and once more after
 * the dialog is shown, until that folder or its parent has loaded or the user selects another
 * folder. PickDirectory calls SetDirectory before exec, so the drive and folder are current when
 * the dialog opens.
 */
#include "maintenance/DirPicker.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The places a folder can be on: the root, the home folder, and mounted media.
QList<QPair<QString, QString>> drives()
{
    QList<QPair<QString, QString>> list;
    list.append({QStringLiteral("/"), QStringLiteral("/ (根目录)")});
    list.append({QDir::homePath(), QStringLiteral("%1 (我的主目录)").arg(QDir::homePath())});
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        // Volumes that cannot be read right now are not offered.
        if (!volume.isValid() || !volume.isReady())
            continue;
        // Only mount points under /media, /mnt and /run/media are listed; every other mounted
        // volume is left out.
        if (!root.startsWith(QLatin1String("/media/")) && !root.startsWith(QLatin1String("/mnt/"))
            && !root.startsWith(QLatin1String("/run/media/")))
            continue;
        const QString name = volume.displayName();
        // The caption is "root [name]", for example "/media/usb [STICK]". It is the bare root when
        // the display name is empty or repeats the root.
        list.append({root,
                     name.isEmpty() || name == root ? root
                                                    : QStringLiteral("%1 [%2]").arg(root, name)});
    }
    return list;
}

} // namespace

TDirPickerFrm::TDirPickerFrm(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("DirPickerFrm"));
    setWindowTitle(QStringLiteral("选择目录"));

    auto *layout = new QVBoxLayout(ClientArea());
    Label1 = new QLabel(QStringLiteral("请选择备份目录"), ClientArea());
    Label1->setObjectName(QStringLiteral("Label1"));
    DriveComboBox1 = new QComboBox(ClientArea());
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    // The item data keeps the root path that the drive and folder code reads; the caption is only
    // for display.
    for (const auto &[root, caption] : drives())
        DriveComboBox1->addItem(caption, root);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));
    DirectoryListBox1 = new QTreeView(ClientArea());
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(m_model);
    // The folder names alone: size, kind and date say nothing about a folder here.
    for (int c = 1; c < m_model->columnCount(); ++c)
        DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    DirectoryListBox1->setMinimumSize(360, 280);

    Label2 = new QLabel(ClientArea());
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setWordWrap(true);

    layout->addWidget(Label1);
    layout->addWidget(DriveComboBox1);
    layout->addWidget(DirectoryListBox1, 1);
    layout->addWidget(Label2);

    // activated fires only on the user's choice, so SetDirectory sets the tree's root itself after
    // setCurrentIndex.
    connect(DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    // The model reads folders in the background: the folders on the way to the current one
    // are opened as they arrive, until its own folder has been read.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        if (m_pending.isEmpty())
            return;
        applyPending();
        // For a pending "/home/u/docs", waiting stops once "/home/u" (which lists docs) or docs
        // itself has been read.
        if (loaded == QFileInfo(m_pending).absolutePath() || loaded == m_pending)
            m_pending.clear();
    });
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (!current.isValid())
                    return;
                const QString path = m_model->filePath(current);
                // The user went elsewhere: the folder of the start is no longer wanted.
                if (path != m_pending)
                    m_pending.clear();
                // The label follows the selection, so Directory() returns what the user picked
                // last.
                Label2->setText(QDir::toNativeSeparators(path));
            });
    // Starts on the first entry, the root "/", until SetDirectory chooses otherwise.
    DriveComboBox1Change();
}

void TDirPickerFrm::DriveComboBox1Change()
{
    const QString root = DriveComboBox1->currentData().toString();
    DirectoryListBox1->setRootIndex(m_model->index(root));
    // Picking a drive makes its root the current folder.
    setCurrentFolder(root);
}

void TDirPickerFrm::setCurrentFolder(const QString &dir)
{
    m_pending = dir;
    applyPending();
    // The label is set even when the tree has not reached the folder yet, so Directory() already
    // returns it.
    Label2->setText(QDir::toNativeSeparators(dir));
}

void TDirPickerFrm::applyPending()
{
    const QModelIndex index = m_pending.isEmpty() ? QModelIndex() : m_model->index(m_pending);
    // A folder the model cannot give an index for yet is left pending; the directoryLoaded handler
    // tries again.
    if (!index.isValid())
        return;
    // Each ancestor is expanded so the row is visible before it becomes current.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        DirectoryListBox1->expand(parent);
    DirectoryListBox1->setCurrentIndex(index);
    DirectoryListBox1->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TDirPickerFrm::showEvent(QShowEvent *event)
{
    TADlgFrm::showEvent(event);
    // Once laid out, the view can show where the current folder is.
    const QString pending = m_pending;
    // The delayed call runs after the dialog's layout. The copy restores m_pending when the load
    // handler cleared it in the meantime, so the scroll to the folder still happens.
    QTimer::singleShot(0, this, [this, pending] {
        if (m_pending.isEmpty())
            m_pending = pending;
        applyPending();
    });
}

void TDirPickerFrm::SetDirectory(const QString &dir)
{
    // The nearest folder that exists.
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(dir.trimmed()));
    // Empty or relative input falls back to the home folder.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        folder = QDir::homePath();
    // Climbs to the nearest existing folder, for example a missing "/mnt/a/old/x" becomes
    // "/mnt/a/old", then "/mnt/a", and so on. It stops at "/".
    while (!QFileInfo(folder).isDir() && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    // The drive whose root is the longest beginning of the folder.
    int best = 0;
    qsizetype bestLength = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        // Other roots must match the whole folder or be followed by a separator, so "/mnt/a" does
        // not hold "/mnt/ab".
        const bool holds = root == QLatin1String("/") || folder == root
                || folder.startsWith(root + QLatin1Char('/'));
        // The longest holding root wins: "/home/u/docs" picks the home entry over "/". With
        // bestLength at -1, the first holder is always taken.
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    DriveComboBox1->setCurrentIndex(best);
    DirectoryListBox1->setRootIndex(m_model->index(DriveComboBox1->itemData(best).toString()));
    setCurrentFolder(folder);
}

QString TDirPickerFrm::Directory() const
{
    return QDir::fromNativeSeparators(Label2->text());
}

bool PickDirectory(const QString &initial, QString &dir, QWidget *parent)
{
    dir = initial;
    TDirPickerFrm picker(parent);
    picker.SetDirectory(initial);
    if (picker.exec() != QDialog::Accepted)
        return false;
    dir = picker.Directory();
    return true;
}
