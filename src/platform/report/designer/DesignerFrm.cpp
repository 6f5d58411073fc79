/*
 * The report designer window: a dialog that holds a design document, the scene and view that draw
 * it between two rulers, the field tree on the left and the property panel on the right, with
 * menus, tool bars and a hint line above and below. Every command is a QAction built once in
 * build() and looked up by object name, so updateActions can enable them from the selection, the
 * current band and which callbacks the caller supplied. Saving, opening, saving a copy and
 * previewing go through those callbacks, each run by attempt() so a failure is reported and leaves
 * the design untouched. Document and scene signals keep the caption, actions, hint and panel
 * current, and reject() asks about unsaved changes before the window closes.
 */
#include "platform/report/designer/DesignerFrm.h"

#include "platform/core/Guard.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/designer/DesignDocument.h"
#include "platform/report/designer/DesignScene.h"
#include "platform/report/designer/DesignView.h"
#include "platform/report/designer/ExpressionEditor.h"
#include "platform/report/designer/FieldTree.h"
#include "platform/report/designer/PageSetupDlg.h"
#include "platform/report/designer/PropertyPanel.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace {

// Shared by every designer window; while it tests false the built-in message box asks the question
// instead. setUnsavedAsker replaces it.
TDesignerFrm::Asker &unsavedAsker()
{
    static TDesignerFrm::Asker asker;
    return asker;
}

// Shared by every designer window; while it tests false attempt() hands errors to ReportError
// instead. setErrorSink replaces it.
TDesignerFrm::ErrorSink &errorSink()
{
    static TDesignerFrm::ErrorSink sink;
    return sink;
}

const QString UnsavedQuestion = QStringLiteral("报表已修改，是否保存？");

// Without the data layer's boxes (the engine's own tests) the question still has its three
// answers.
TDesignerFrm::Answer askWithBox(QWidget *parent, const QString &question)
{
    // The box gets its own three buttons. Escape and closing the box count as the cancel button,
    // and Yes is the default, so Return saves.
    QMessageBox box(QMessageBox::Question, QStringLiteral("报表设计"), question, QMessageBox::NoButton,
                    parent);
    QAbstractButton *yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
    QAbstractButton *no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
    box.setEscapeButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
    box.setDefaultButton(qobject_cast<QPushButton *>(yes));
    box.exec();
    if (box.clickedButton() == yes)
        return TDesignerFrm::Answer::Yes;
    if (box.clickedButton() == no)
        return TDesignerFrm::Answer::No;
    // Any other outcome than Yes or No, including Escape, means staying in the designer.
    return TDesignerFrm::Answer::Cancel;
}

// One entry of the "add band" menu: the band kind, the object name of its action, and whether
// adding it first asks which data set the band runs over.
struct BandChoice
{
    TBandKind kind;
    const char *objectName;
    bool needsDataSet;
};

// The kinds in the order they print.
const BandChoice BandChoices[] = {
        {TBandKind::ReportTitle, "AddReportTitleAct", false},
        {TBandKind::PageHeader, "AddPageHeaderAct", false},
        {TBandKind::MasterData, "AddMasterDataAct", true},
        {TBandKind::DetailFooter, "AddDetailFooterAct", true},
        {TBandKind::Summary, "AddSummaryAct", false},
        {TBandKind::PageFooter, "AddPageFooterAct", false},
};

struct ZoomChoice
{
    const char *caption;
    double zoom; // 0: the page's width
};

// Listed zooms rise from 50% to 400%, and the fitted width comes last. stepZoom stops at the first
// zoom of 0, and the fit-width code reaches that entry as the last index.
const ZoomChoice ZoomChoices[] = {{"50%", 0.5},   {"75%", 0.75},  {"100%", 1},
                                  {"150%", 1.5},  {"200%", 2},    {"300%", 3},
                                  {"400%", 4},    {"适合页宽", 0}};

// The 100% entry.
constexpr int kDefaultZoomIndex = 2;

// A new item's starting size in millimetres, at the band origin. A line is 40 mm long and has no
// height. chooseImage replaces an image's size with one taken from the picture.
TReportItem prototype(TItemKind kind)
{
    TReportItem item;
    item.kind = kind;
    switch (kind) {
    case TItemKind::Text: item.geometry = QRectF(0, 0, 30, 5); break;
    case TItemKind::Line: item.geometry = QRectF(0, 0, 40, 0); break;
    case TItemKind::Rect: item.geometry = QRectF(0, 0, 30, 10); break;
    case TItemKind::Image: item.geometry = QRectF(0, 0, 30, 20); break;
    }
    return item;
}

// Only these four fields are compared, so a page setup dialog accepted without a change in any of
// them calls nothing on the document.
bool samePage(const TReportPageSetup &a, const TReportPageSetup &b)
{
    return a.paper == b.paper && a.landscape == b.landscape && a.margins == b.margins
            && a.continuous == b.continuous;
}

} // namespace

// The window's state. q points back to the window, and the parts are created by the constructor
// before build() puts them into layouts.
struct TDesignerFrm::Private
{
    TDesignerFrm *q;
    QString title;
    TDesignSources sources;
    TDesignerCommands commands;

    TDesignDocument *doc = nullptr;
    TDesignScene *scene = nullptr;
    TDesignView *view = nullptr;
    TFieldTree *fieldTree = nullptr;
    TPropertyPanel *panel = nullptr;
    QComboBox *zoomBox = nullptr;
    QLabel *hint = nullptr;
    QHash<QString, QAction *> actions;

    explicit Private(TDesignerFrm *owner)
        : q(owner)
    { }

    // Creates an action owned by the window and records it under its object name for later lookup.
    // The tooltip gains the first shortcut in the platform's notation, so a tip "添加线条" with Alt+2
    // reads "添加线条 (Alt+2)".
    QAction *action(const char *name, const QString &text, const QString &tip,
                    const QList<QKeySequence> &keys, std::function<void()> run)
    {
        auto *a = new QAction(text, q);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        QString toolTip = tip.isEmpty() ? text : tip;
        if (!keys.isEmpty())
            toolTip += QStringLiteral(" (%1)").arg(keys.first().toString(QKeySequence::NativeText));
        a->setToolTip(toolTip);
        QObject::connect(a, &QAction::triggered, q, [this, run = std::move(run)] {
            // Guarded keeps an exception from leaving the slot. The focus goes back to the view
            // only when no other modal dialog is in front, so a dialog a command left open keeps
            // its focus.
            Guarded(q, [&] {
                run();
                // Back to the page, so that the arrow keys move what was just made or chosen.
                if (!QApplication::activeModalWidget() || QApplication::activeModalWidget() == q)
                    view->setFocus(Qt::OtherFocusReason);
            });
        });
        actions.insert(QLatin1String(name), a);
        return a;
    }

    // Runs one of the window's callbacks: an error goes to the error sink and the design
    // stays as it was.
    bool attempt(const std::function<void()> &run)
    {
        // EAbort counts as a silent failure: nothing is reported, and the caller sees false just
        // as for an error.
        try {
            run();
            return true;
        } catch (const EAbort &) {
            return false;
        } catch (const std::exception &e) {
            if (errorSink())
                errorSink()(q, e);
            else
                ReportError(q, e);
            return false;
        }
    }

    // The title ends in " *" while the document has unsaved changes.
    void updateCaption()
    {
        q->setWindowTitle(QStringLiteral("报表设计 - ") + title
                          + (doc->isModified() ? QStringLiteral(" *") : QString()));
    }

    // Aligning and matching sizes need at least two selected items, because the first one is the
    // measure. Copy and delete need one. Inserting and pasting need some band to go into. The file
    // and preview commands stay disabled unless the caller gave that callback, so their handlers
    // are only reached with it set.
    void updateActions()
    {
        const int selected = int(scene->selection().size());
        const bool hasBand = doc->bandCount() > 0;
        for (const char *name : {"AlignLeftAct", "AlignTopAct", "SameWidthAct", "SameHeightAct"})
            actions.value(QLatin1String(name))->setEnabled(selected >= 2);
        for (const char *name : {"CopyAct", "DeleteAct"})
            actions.value(QLatin1String(name))->setEnabled(selected >= 1);
        for (const char *name : {"TextAct", "LineAct", "RectAct", "ImageAct", "PasteAct"})
            actions.value(QLatin1String(name))->setEnabled(hasBand);
        actions.value(QStringLiteral("DeleteBandAct"))->setEnabled(scene->currentBand() >= 0);
        actions.value(QStringLiteral("SaveAct"))->setEnabled(bool(commands.save));
        actions.value(QStringLiteral("SaveAsAct"))->setEnabled(bool(commands.saveAs));
        actions.value(QStringLiteral("OpenAct"))->setEnabled(bool(commands.open));
        actions.value(QStringLiteral("PreviewAct"))->setEnabled(bool(commands.preview));
        updateHint();
    }

    void updateHint()
    {
        // While an item waits to be placed, the hint explains how to place it instead of the usual
        // keys.
        if (scene->isPlacing()) {
            hint->setText(QStringLiteral("单击栏中的位置放置新对象; 回车放到当前栏的空白处; Esc 取消."));
            return;
        }
        const int band = scene->currentBand();
        const QString current = band >= 0 ? TDesignScene::bandCaption(doc->band(band))
                                          : QStringLiteral("无");
        hint->setText(QStringLiteral("当前栏: %1    方向键移动 0.5 毫米, Shift+方向键 5 毫米; "
                                     "Tab 选下一个对象; PageUp/PageDown 换栏; 回车或双击编辑文字")
                              .arg(current));
    }

    // False when there is no save callback or when it fails. The document is marked saved only
    // after success, so a failed save keeps the " *" and the unsaved question.
    bool save()
    {
        if (!commands.save)
            return false;
        const TReportTemplate t = doc->reportTemplate();
        if (!attempt([&] { commands.save(t); }))
            return false;
        doc->setSaved();
        return true;
    }

    // Whether the window may close. Yes leaves only if the save succeeds, No leaves without
    // saving, and Cancel stays.
    bool mayLeave()
    {
        if (!doc->isModified())
            return true;
        const Answer answer = unsavedAsker() ? unsavedAsker()(q, UnsavedQuestion)
                                             : askWithBox(q, UnsavedQuestion);
        switch (answer) {
        case Answer::Yes: return save();
        case Answer::No: return true;
        case Answer::Cancel: return false;
        }
        return false;
    }

    // Nothing changes when the callback fails or returns no template, which happens for example
    // when the user gives up choosing a file. Otherwise the whole template is replaced as one
    // undoable step, and the first band in print order becomes current, or none if there are no
    // bands.
    void open()
    {
        std::optional<TReportTemplate> opened;
        if (!attempt([&] { opened = commands.open(q); }) || !opened)
            return;
        doc->replaceTemplate(*opened, QStringLiteral("打开"));
        scene->setCurrentBand(scene->printOrder().value(0, -1));
    }

    void saveAs()
    {
        // The file is a copy: the template's own row is not written, so the design stays
        // unsaved.
        const TReportTemplate t = doc->reportTemplate();
        attempt([&] { commands.saveAs(q, t); });
    }

    // The dialog edits a copy of the current page setup; it reaches the document only when
    // accepted and different.
    void pageSetup()
    {
        TPageSetupDlg dlg(doc->reportTemplate().page, q);
        if (dlg.exec() != QDialog::Accepted)
            return;
        const TReportPageSetup page = dlg.page();
        if (!samePage(page, doc->reportTemplate().page))
            doc->setPageSetup(page);
    }

    // An image item first needs its picture. If the file choice is cancelled or fails, nothing is
    // armed for placing.
    void place(TItemKind kind)
    {
        TReportItem item = prototype(kind);
        if (kind == TItemKind::Image && !chooseImage(&item))
            return;
        scene->beginPlacing(item);
    }

    // An empty file name means the dialog was cancelled and returns false without a message. Any
    // error below is reported through attempt() and also gives false, leaving the item as it was.
    bool chooseImage(TReportItem *item)
    {
        const QString file = QFileDialog::getOpenFileName(
                q, QStringLiteral("图片"), QString(),
                QStringLiteral("图片文件 (*.png *.jpg *.jpeg);;所有文件 (*)"));
        if (file.isEmpty())
            return false;
        return attempt([&] {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw EReportError(QStringLiteral("无法打开文件%1.").arg(file));
            const QByteArray bytes = f.readAll();
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            // The format is read from the file's contents, not its extension. The image must also
            // decode, so a file named .png that is not one is refused.
            const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
            const QImage image = QImage::fromData(bytes);
            // Only what every printer path and export draws: PNG and JPEG.
            if (image.isNull() || (format != "png" && format != "jpeg" && format != "jpg"))
                throw EReportError(
                        QStringLiteral("文件%1不是PNG或JPEG图片, 报表中只能放这两种图片.").arg(file));
            item->image = bytes;
            // 30 mm wide, as tall as the picture's proportions make it.
            const double height = 30.0 * image.height() / std::max(1, image.width());
            item->geometry = QRectF(0, 0, 30, std::clamp(height, 3.0, 100.0));
        });
    }

    void addBand(const BandChoice &choice)
    {
        TReportBand band;
        band.kind = choice.kind;
        // When the window was given no data sets, "d0" is still offered, so a data band can be
        // added.
        if (choice.needsDataSet) {
            QStringList names;
            for (const auto &[name, dataSet] : sources.dataSets)
                names << name;
            if (names.isEmpty())
                names << QStringLiteral("d0");
            // A footer belongs to the data band it closes: the current one's set is offered first.
            const int current = scene->currentBand();
            int preselect = 0;
            // indexOf gives -1 when the current band's set is not among the names, and max turns
            // that into the first entry.
            if (current >= 0 && !doc->band(current).dataSet.isEmpty())
                preselect = std::max(0, int(names.indexOf(doc->band(current).dataSet)));
            bool ok = false;
            const QString name = QInputDialog::getItem(q, QStringLiteral("添加栏"),
                                                       QStringLiteral("数据集:"), names, preselect,
                                                       false, &ok);
            if (!ok || name.isEmpty())
                return;
            band.dataSet = name;
        }
        // Bands of a kind print in the order they stand in; a footer goes right after the last
        // data band over its set.
        int at = -1;
        // at stays -1 unless a master data band over the same set exists. Example: with master
        // data bands at 1 and 3 over "d0", a footer for "d0" goes in at 4.
        if (choice.kind == TBandKind::DetailFooter) {
            for (int i = 0; i < doc->bandCount(); ++i)
                if (doc->band(i).kind == TBandKind::MasterData && doc->band(i).dataSet == band.dataSet)
                    at = i + 1;
        }
        const int added = doc->addBand(band, at);
        scene->setCurrentBand(added);
    }

    // Removes the current band together with its items. The first band left in print order then
    // becomes current, or none.
    void deleteBand()
    {
        const int band = scene->currentBand();
        if (band < 0)
            return;
        doc->removeBand(band);
        scene->setCurrentBand(scene->printOrder().value(0, -1));
    }

    void editText(TItemRef ref)
    {
        // Only text items open the editor. Other kinds and invalid references are ignored.
        if (!doc->isValid(ref) || doc->item(ref).kind != TItemKind::Text)
            return;
        TExpressionEditorDlg dlg(sources, q);
        dlg.setText(doc->item(ref).text);
        // The reference is checked again after the dialog, before the item is read. An unchanged
        // text writes nothing, so no undo step is made.
        if (dlg.exec() != QDialog::Accepted || !doc->isValid(ref))
            return;
        TReportItem item = doc->item(ref);
        if (item.text == dlg.text())
            return;
        item.text = dlg.text();
        doc->setItem(ref, item);
    }

    // An entry of the field tree chosen by double-click: into the one text item selected, or
    // as a new text item of the current band.
    void insertText(const QString &text)
    {
        const QList<TItemRef> sel = scene->selection();
        // With one text item selected, the entry is appended to its text. Otherwise a new text
        // item goes to the current band's first free place; without a current band placeItem adds
        // nothing.
        if (sel.size() == 1 && doc->item(sel.first()).kind == TItemKind::Text) {
            TReportItem item = doc->item(sel.first());
            item.text += text;
            doc->setItem(sel.first(), item);
            return;
        }
        TReportItem item = prototype(TItemKind::Text);
        item.text = text;
        scene->placeItem(scene->currentBand(), item);
    }

    void applyZoom(int index)
    {
        // An index outside the list, such as the -1 of a cleared combo box, changes nothing.
        if (index < 0 || index >= int(std::size(ZoomChoices)))
            return;
        const double zoom = ZoomChoices[index].zoom;
        // A zoom of 0 means the page's current width is fitted.
        view->setZoom(zoom > 0 ? zoom : view->fitWidthZoom(doc->reportTemplate().page.size().width()));
    }

    // Example, with the list above: at 100%, +1 chooses 150% (the first larger zoom) and -1
    // chooses 75% (the last smaller one). From a fitted 87%, +1 gives 100% and -1 gives 75%. At
    // 400%, +1 finds nothing and the zoom stays. The 1e-6 margin keeps a zoom equal to a listed
    // one from choosing itself.
    void stepZoom(int step)
    {
        // From the fitted width, the next listed zoom in that direction.
        const double now = view->zoom();
        int next = -1;
        for (int i = 0; i < int(std::size(ZoomChoices)) && ZoomChoices[i].zoom > 0; ++i) {
            const double z = ZoomChoices[i].zoom;
            if (step > 0 && z > now + 1e-6 && next < 0)
                next = i;
            if (step < 0 && z < now - 1e-6)
                next = i;
        }
        // Changing the combo box index applies the zoom through its currentIndexChanged
        // connection.
        if (next >= 0)
            zoomBox->setCurrentIndex(next);
    }

    void build();
};

// Must run after the view, field tree and panel exist, since they are put into the layouts here.
// The actions are created before the menus and tool bars that look them up by name.
void TDesignerFrm::Private::build()
{
    using K = QKeySequence;
    action("SaveAct", QStringLiteral("保存"), QStringLiteral("保存到数据库"), {K::Save}, [this] { save(); });
    action("SaveAsAct", QStringLiteral("另存为"), QStringLiteral("另存为文件"),
           {K(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { saveAs(); });
    action("OpenAct", QStringLiteral("打开"), QStringLiteral("从文件打开"), {K::Open}, [this] { open(); });
    action("UndoAct", QStringLiteral("撤销"), {}, {K(Qt::CTRL | Qt::Key_Z)},
           [this] { doc->undoStack()->undo(); });
    action("RedoAct", QStringLiteral("重做"), {},
           {K(Qt::CTRL | Qt::Key_Y), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
           [this] { doc->undoStack()->redo(); });
    action("PreviewAct", QStringLiteral("预览"), {}, {K(Qt::Key_F5)},
           [this] {
               const TReportTemplate t = doc->reportTemplate();
               attempt([&] { commands.preview(t); });
           });
    action("PageSetupAct", QStringLiteral("页面设置"), {}, {}, [this] { pageSetup(); });
    action("CloseAct", QStringLiteral("关闭"), {}, {}, [this] {
        scene->cancelPlacing();
        q->reject();
    });

    action("TextAct", QStringLiteral("文本"), QStringLiteral("添加文本: 单击栏中的位置, 或按回车放到当前栏"),
           {K(Qt::ALT | Qt::Key_1)}, [this] { place(TItemKind::Text); });
    action("LineAct", QStringLiteral("线条"), QStringLiteral("添加线条"), {K(Qt::ALT | Qt::Key_2)},
           [this] { place(TItemKind::Line); });
    action("RectAct", QStringLiteral("矩形"), QStringLiteral("添加矩形"), {K(Qt::ALT | Qt::Key_3)},
           [this] { place(TItemKind::Rect); });
    action("ImageAct", QStringLiteral("图片"), QStringLiteral("添加图片 (PNG, JPEG)"),
           {K(Qt::ALT | Qt::Key_4)}, [this] { place(TItemKind::Image); });
    // This action does nothing itself; its menu does the work. choice refers into the static
    // BandChoices array, so the reference captured below stays valid.
    QAction *addBandAct = action("AddBandAct", QStringLiteral("添加栏"), {}, {}, [] { });
    auto *bandMenu = new QMenu(q);
    bandMenu->setObjectName(QStringLiteral("AddBandMenu"));
    for (const BandChoice &choice : BandChoices) {
        TReportBand sample;
        sample.kind = choice.kind;
        // The caption comes from a sample band of the kind, so the menu entries match the band
        // title strips.
        QAction *a = action(choice.objectName, TDesignScene::bandCaption(sample), {}, {},
                            [this, &choice] { addBand(choice); });
        bandMenu->addAction(a);
    }
    addBandAct->setMenu(bandMenu);
    action("DeleteBandAct", QStringLiteral("删除栏"), QStringLiteral("删除当前栏及其中的对象"), {},
           [this] { deleteBand(); });
    action("AlignLeftAct", QStringLiteral("左对齐"), {}, {}, [this] { scene->alignLeft(); });
    action("AlignTopAct", QStringLiteral("顶对齐"), {}, {}, [this] { scene->alignTop(); });
    action("SameWidthAct", QStringLiteral("同宽"), QStringLiteral("与第一个选中的对象同宽"), {},
           [this] { scene->sameWidth(); });
    action("SameHeightAct", QStringLiteral("同高"), QStringLiteral("与第一个选中的对象同高"), {},
           [this] { scene->sameHeight(); });
    action("CopyAct", QStringLiteral("复制"), {}, {K::Copy}, [this] { scene->copySelection(); });
    action("PasteAct", QStringLiteral("粘贴"), {}, {K::Paste}, [this] { scene->paste(); });
    action("DeleteAct", QStringLiteral("删除"), {}, {K(Qt::Key_Delete)}, [this] { scene->deleteSelection(); });
    action("FitWidthAct", QStringLiteral("适合页宽"), {}, {K(Qt::CTRL | Qt::Key_0)},
           [this] { zoomBox->setCurrentIndex(int(std::size(ZoomChoices)) - 1); });
    // The editing keys of the page belong to the text boxes while one has the focus.
    for (const char *name : {"CopyAct", "PasteAct", "DeleteAct"})
        actions.value(QLatin1String(name))->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // Shorthand for looking up an action by object name; a name never created gives a null action.
    auto a = [this](const char *name) { return actions.value(QLatin1String(name)); };

    // The menu bar reaches every command from the keyboard (Alt and the underlined letter).
    auto *menus = new QMenuBar(q);
    menus->setObjectName(QStringLiteral("DesignerMenu"));
    QMenu *file = menus->addMenu(QStringLiteral("文件(&F)"));
    for (const char *name : {"SaveAct", "SaveAsAct", "OpenAct"})
        file->addAction(a(name));
    file->addSeparator();
    file->addAction(a("PreviewAct"));
    file->addAction(a("PageSetupAct"));
    file->addSeparator();
    file->addAction(a("CloseAct"));
    QMenu *edit = menus->addMenu(QStringLiteral("编辑(&E)"));
    for (const char *name : {"UndoAct", "RedoAct"})
        edit->addAction(a(name));
    edit->addSeparator();
    for (const char *name : {"CopyAct", "PasteAct", "DeleteAct"})
        edit->addAction(a(name));
    QMenu *insert = menus->addMenu(QStringLiteral("插入(&I)"));
    for (const char *name : {"TextAct", "LineAct", "RectAct", "ImageAct"})
        insert->addAction(a(name));
    insert->addSeparator();
    // addMenu returns the menu's own action, whose text is the submenu's caption.
    insert->addMenu(bandMenu)->setText(QStringLiteral("添加栏"));
    insert->addAction(a("DeleteBandAct"));
    QMenu *arrange = menus->addMenu(QStringLiteral("排列(&A)"));
    for (const char *name : {"AlignLeftAct", "AlignTopAct", "SameWidthAct", "SameHeightAct"})
        arrange->addAction(a(name));
    QMenu *viewMenu = menus->addMenu(QStringLiteral("视图(&V)"));
    viewMenu->addAction(a("FitWidthAct"));

    auto *fileBar = new QToolBar(q);
    fileBar->setObjectName(QStringLiteral("FileToolBar"));
    fileBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char *name : {"SaveAct", "SaveAsAct", "OpenAct"})
        fileBar->addAction(a(name));
    fileBar->addSeparator();
    for (const char *name : {"UndoAct", "RedoAct"})
        fileBar->addAction(a(name));
    fileBar->addSeparator();
    for (const char *name : {"PreviewAct", "PageSetupAct"})
        fileBar->addAction(a(name));
    fileBar->addSeparator();
    // Click focus only: Tab passes over the zoom box, and after a choice the arrow keys reach the
    // page again through the action code.
    zoomBox = new QComboBox;
    zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    zoomBox->setToolTip(QStringLiteral("缩放 (Ctrl+滚轮)"));
    zoomBox->setFocusPolicy(Qt::ClickFocus);
    for (const ZoomChoice &z : ZoomChoices)
        zoomBox->addItem(QString::fromUtf8(z.caption));
    fileBar->addWidget(zoomBox);
    fileBar->addSeparator();
    fileBar->addAction(a("CloseAct"));

    auto *editBar = new QToolBar(q);
    editBar->setObjectName(QStringLiteral("EditToolBar"));
    editBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char *name : {"TextAct", "LineAct", "RectAct", "ImageAct"})
        editBar->addAction(a(name));
    editBar->addSeparator();
    editBar->addAction(addBandAct);
    // InstantPopup opens the band menu with one click, since the button's own action does nothing.
    if (auto *button = qobject_cast<QToolButton *>(editBar->widgetForAction(addBandAct)))
        button->setPopupMode(QToolButton::InstantPopup);
    editBar->addAction(a("DeleteBandAct"));
    editBar->addSeparator();
    for (const char *name : {"AlignLeftAct", "AlignTopAct", "SameWidthAct", "SameHeightAct"})
        editBar->addAction(a(name));
    editBar->addSeparator();
    for (const char *name : {"CopyAct", "PasteAct", "DeleteAct"})
        editBar->addAction(a(name));

    // The page between its rulers.
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("Canvas"));
    auto *grid = new QGridLayout(canvas);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto *corner = new QWidget;
    // 22 pixels is the rulers' thickness, so the corner square lines the rulers up with the view.
    corner->setFixedSize(22, 22);
    grid->addWidget(corner, 0, 0);
    grid->addWidget(new TRuler(Qt::Horizontal, view), 0, 1);
    grid->addWidget(new TRuler(Qt::Vertical, view), 1, 0);
    grid->addWidget(view, 1, 1);
    // Copy, paste and delete work on the page's items while the page has the focus.
    for (const char *name : {"CopyAct", "PasteAct", "DeleteAct"})
        canvas->addAction(a(name));

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("DesignerSplitter"));
    splitter->addWidget(fieldTree);
    splitter->addWidget(canvas);
    splitter->addWidget(panel);
    // Only the canvas grows when the window is resized; the tree and the panel keep their widths.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setSizes({200, 700, 260});

    hint = new QLabel;
    hint->setObjectName(QStringLiteral("HintLabel"));

    auto *layout = new QVBoxLayout(q);
    layout->setContentsMargins(4, 0, 4, 4);
    layout->setMenuBar(menus);
    layout->addWidget(fileBar);
    layout->addWidget(editBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(hint);
}

TDesignerFrm::TDesignerFrm(const TReportTemplate &t, const QString &title, const TDesignSources &sources,
                           const TDesignerCommands &commands, QWidget *parent)
    : QDialog(parent)
    , d(new Private(this))
{
    setObjectName(QStringLiteral("DesignerFrm"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    d->title = title;
    d->sources = sources;
    d->commands = commands;

    // The document is a child of the window. It outlives d, which the destructor deletes first.
    d->doc = new TDesignDocument(this);
    d->doc->setTemplate(t);
    d->scene = new TDesignScene(d->doc, this);
    // The view first, so that it has the focus when the window opens.
    d->view = new TDesignView(d->scene);
    d->fieldTree = new TFieldTree;
    d->fieldTree->setSources(sources);
    d->panel = new TPropertyPanel(d->scene);
    d->panel->setSources(sources);
    d->build();

    // The undo and redo actions follow the stack, and their tooltips name the step they would undo
    // or redo.
    QUndoStack *stack = d->doc->undoStack();
    QAction *undo = d->actions.value(QStringLiteral("UndoAct"));
    QAction *redo = d->actions.value(QStringLiteral("RedoAct"));
    undo->setEnabled(stack->canUndo());
    redo->setEnabled(stack->canRedo());
    connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(stack, &QUndoStack::undoTextChanged, undo, [undo](const QString &text) {
        undo->setToolTip(text.isEmpty() ? QStringLiteral("撤销") : QStringLiteral("撤销: ") + text);
    });
    connect(stack, &QUndoStack::redoTextChanged, redo, [redo](const QString &text) {
        redo->setToolTip(text.isEmpty() ? QStringLiteral("重做") : QStringLiteral("重做: ") + text);
    });

    connect(d->doc, &TDesignDocument::modifiedChanged, this,
            [this] { Guarded(this, [this] { d->updateCaption(); }); });
    // Every document change refreshes the panel and the enabled commands. A page size change is
    // fitted again only while the fit-width entry is chosen.
    connect(d->doc, &TDesignDocument::changed, this, [this](TDesignDocument::Changes changes) {
        Guarded(this, [&] {
            d->panel->refresh();
            d->updateActions();
            // "适合页宽" keeps fitting a page that changed its size.
            if ((changes & TDesignDocument::PageChanged)
                && d->zoomBox->currentIndex() == int(std::size(ZoomChoices)) - 1)
                d->applyZoom(d->zoomBox->currentIndex());
        });
    });
    connect(d->scene, &TDesignScene::itemSelectionChanged, this,
            [this] { Guarded(this, [this] { d->updateActions(); }); });
    connect(d->scene, &TDesignScene::currentBandChanged, this,
            [this] { Guarded(this, [this] { d->updateActions(); }); });
    connect(d->scene, &TDesignScene::placingChanged, this, [this](bool placing) {
        Guarded(this, [&] {
            if (placing)
                d->view->viewport()->setCursor(Qt::CrossCursor);
            else
                d->view->viewport()->unsetCursor();
            d->updateHint();
        });
    });
    connect(d->scene, &TDesignScene::itemActivated, this,
            [this](TItemRef ref) { Guarded(this, [&] { d->editText(ref); }); });
    connect(d->fieldTree, &TFieldTree::insertRequested, this,
            [this](const QString &text) { Guarded(this, [&] { d->insertText(text); }); });
    connect(d->view, &TDesignView::zoomStepRequested, this,
            [this](int step) { Guarded(this, [&] { d->stepZoom(step); }); });
    connect(d->zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { Guarded(this, [&] { d->applyZoom(index); }); });
    // The zoom box starts at 100%. Changing its index applies the zoom through the connection
    // above, and applyZoom is also called directly.
    d->zoomBox->setCurrentIndex(kDefaultZoomIndex);
    d->applyZoom(kDefaultZoomIndex);
    // Opened, the page shows from its top-left corner, its whole width when it is wider than
    // the view at real size.
    connect(d->view, &TDesignView::firstShown, this, [this] {
        Guarded(this, [this] {
            const double width = d->doc->reportTemplate().page.size().width();
            if (d->view->fitWidthZoom(width) < 1)
                d->zoomBox->setCurrentIndex(int(std::size(ZoomChoices)) - 1);
            d->view->showPageStart();
        });
    });

    // New items go to the first band until the user chooses another.
    d->scene->setCurrentBand(d->scene->printOrder().value(0, -1));
    d->updateCaption();
    d->updateActions();
    d->panel->refresh();

    // Nine tenths of the screen's free area, capped at 1280 by 860. Example: 1366 by 728 available
    // gives 1229 by 655.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        resize(std::min(1280, room.width() * 9 / 10), std::min(860, room.height() * 9 / 10));
    }
    d->view->setFocus(Qt::OtherFocusReason);
}

TDesignerFrm::~TDesignerFrm()
{
    // The undo stack announces its clean state once more while it is destroyed, after this
    // window's own parts are gone.
    d->doc->undoStack()->blockSignals(true);
    // Blocking the document too keeps its modified and change slots from reaching d after it is
    // deleted below.
    d->doc->blockSignals(true);
    delete d;
}

TDesignDocument *TDesignerFrm::document() const { return d->doc; }
TDesignScene *TDesignerFrm::scene() const { return d->scene; }
TReportTemplate TDesignerFrm::reportTemplate() const { return d->doc->reportTemplate(); }

// Returns the asker it replaces, so a caller can restore it afterwards.
TDesignerFrm::Asker TDesignerFrm::setUnsavedAsker(Asker asker)
{
    Asker old = std::move(unsavedAsker());
    unsavedAsker() = std::move(asker);
    return old;
}

TDesignerFrm::ErrorSink TDesignerFrm::setErrorSink(ErrorSink sink)
{
    ErrorSink old = std::move(errorSink());
    errorSink() = std::move(sink);
    return old;
}

// Escape, the Close command and the window's close button all arrive at reject().
void TDesignerFrm::closeEvent(QCloseEvent *event)
{
    // QDialog turns the close into reject(), where the question is asked.
    QDialog::closeEvent(event);
}

// The Close command cancels placing itself before calling this, so the first branch does not
// swallow a close. Here the first Escape only ends placing, and a later Escape asks about unsaved
// changes. The window closes only when mayLeave allows it.
void TDesignerFrm::reject()
{
    Guarded(this, [this] {
        // Escape first gives up placing a new item.
        if (d->scene->isPlacing()) {
            d->scene->cancelPlacing();
            return;
        }
        if (d->mayLeave())
            QDialog::reject();
    });
}
