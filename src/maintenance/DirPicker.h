#pragma once

#include "shell/aDlg.h"

class QComboBox;
class QFileSystemModel;
class QLabel;
class QTreeView;

// "选择目录": a folder of this computer. The drive list holds the file system's root, the
// user's home folder and the mounted media; the folder tree below shows the folders of the
// chosen one, and Label2 the folder that is current in it.
class TDirPickerFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TDirPickerFrm(QWidget *parent = nullptr);

    QLabel *Label1;
    QComboBox *DriveComboBox1;
    QTreeView *DirectoryListBox1;
    QLabel *Label2;

    // Chooses the drive that holds the folder and makes the folder current (its nearest
    // existing parent when it does not exist).
    void SetDirectory(const QString &dir);
    // The folder shown as current.
    QString Directory() const;

    void DriveComboBox1Change();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setCurrentFolder(const QString &dir);
    // Opens the folders down to m_pending and makes it current.
    void applyPending();
    QFileSystemModel *m_model;
    // The folder to show as current once the model has read its way down to it.
    QString m_pending;
};

// The folder choice: `dir` becomes the folder confirmed in the picker, or stays `initial`
// when the picker is cancelled. Returns whether the user confirmed a folder.
bool PickDirectory(const QString &initial, QString &dir, QWidget *parent = nullptr);
