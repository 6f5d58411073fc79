/*
 * Builds the designer's property form for the selected report items, or for the current band when
 * nothing is selected. Each row is a Binding: which subjects it belongs to, a getter, a setter,
 * and a show callback that fills the editor or blanks it when the values differ. refresh() picks
 * the subjects, hides rows that do not fit all of them and shows the common values while
 * `updating` keeps editors from committing. Commits pass through commitItems or commitBand, which
 * write changed copies back to the document; the document's changed signal then runs refresh()
 * again.
 */
#include "platform/report/designer/PropertyPanel.h"

#include "platform/core/Guard.h"
#include "platform/report/designer/DesignScene.h"
#include "platform/report/designer/ExpressionEditor.h"
#include "platform/report/designer/PanelEditors.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Which item kinds a property applies to.
enum KindBit : unsigned {
    // One bit per item kind, shifted by the enum's value. AnyKind is their union, used by the
    // geometry rows.
    TextBit = 1u << int(TItemKind::Text),
    LineBit = 1u << int(TItemKind::Line),
    RectBit = 1u << int(TItemKind::Rect),
    ImageBit = 1u << int(TItemKind::Image),
    AnyKind = TextBit | LineBit | RectBit | ImageBit,
};

// Same shift as the KindBit values, so `kinds & kindBit(k)` tests whether kind k is among them.
unsigned kindBit(TItemKind kind)
{
    return 1u << int(kind);
}

template<class Subject>
struct Binding
{
    QWidget *row = nullptr; // the field widget of the form row the editor stands in
    // refresh() shows a row only when this holds for every selected subject.
    std::function<bool(const Subject &)> applies;
    std::function<QVariant(const Subject &)> get;
    std::function<void(Subject &, const QVariant &)> set;
    std::function<void(const std::optional<QVariant> &)> show; // nothing: the items differ
    // The value last shown. It is nothing when the subjects differ, when none applies, or when the
    // row is hidden. The text and colour editors read it to tell a blank "differs" from a real
    // empty value.
    std::optional<QVariant> shown;
};

using ItemBinding = Binding<TReportItem>;
using BandBinding = Binding<TReportBand>;

QString kindName(TItemKind kind)
{
    switch (kind) {
    case TItemKind::Text: return TPropertyPanel::tr("文本");
    case TItemKind::Line: return TPropertyPanel::tr("线条");
    case TItemKind::Rect: return TPropertyPanel::tr("矩形");
    case TItemKind::Image: return TPropertyPanel::tr("图片");
    }
    // Reached only for a kind outside the four cases; the title is then empty.
    return {};
}

TPropertyPanel::ImageChooser &imageChooser()
{
    // Default chooser, kept as a function-local static that setImageChooser can replace. An empty
    // path means the user cancelled.
    static TPropertyPanel::ImageChooser chooser = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, TPropertyPanel::tr("载入图片"), QString(),
                                            TPropertyPanel::tr("图片文件 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"));
    };
    return chooser;
}

// An entry of the list when the text is one, so that choosing another entry is a change the
// list reports; blank when the items differ.
void showEditable(QComboBox *c, const std::optional<QString> &text)
{
    // The "differs" property is read by editableChoice so that a blank the user did not touch is
    // not committed.
    const int i = text ? c->findText(*text) : -1;
    c->setProperty("differs", !text);
    // Text that is not in the list, such as a family not installed here, still shows through the
    // edit text at index -1.
    c->setCurrentIndex(i);
    if (i < 0)
        c->setEditText(text.value_or(QString()));
}

// The family shown for the program's own Chinese default font (an empty family in the item).
QString defaultFontText()
{
    return TPropertyPanel::tr("默认");
}

} // namespace

struct TPropertyPanel::Private
{
    TPropertyPanel *q = nullptr;
    TDesignScene *scene = nullptr;
    TDesignSources sources;
    // True for the length of refresh(). Every editor handler returns early while it is set, so
    // filling editors is never taken as a change.
    bool updating = false;

    // What the panel shows now: the selected items, else the current band.
    QList<TItemRef> refs;
    // Band index; -1 when items are shown or the current band is out of range.
    int band = -1;

    QFormLayout *form = nullptr;
    QLabel *title = nullptr;
    QLabel *hint = nullptr;
    QLabel *status = nullptr;
    QLineEdit *textEdit = nullptr;
    QLabel *colorLabel = nullptr;
    QComboBox *dataSetCombo = nullptr;
    QPushButton *loadImage = nullptr;
    // Widgets in the order they were created, which is their order on the form. The constructor
    // chains them pairwise for Tab.
    QList<QWidget *> tabChain;

    QList<ItemBinding> items;
    QList<BandBinding> bands;
    // Index of the text binding, used by editExpression.
    int textBinding = -1;

    TDesignDocument *doc() const { return scene->document(); }

    // ----------------------------------------------------------------- building the form

    void addRow(const QString &label, QWidget *field)
    {
        form->addRow(label, field);
    }

    void chain(QWidget *w)
    {
        tabChain.append(w);
    }

    // The binding of an editor to one property of the items of `kinds`.
    int bindItem(QWidget *row, unsigned kinds, std::function<QVariant(const TReportItem &)> get,
                 std::function<void(TReportItem &, const QVariant &)> set,
                 std::function<void(const std::optional<QVariant> &)> show)
    {
        ItemBinding &b = items.emplaceBack();
        b.row = row;
        b.applies = [kinds](const TReportItem &i) { return (kinds & kindBit(i.kind)) != 0; };
        b.get = std::move(get);
        b.set = std::move(set);
        b.show = std::move(show);
        // The index returned equals the `slot` callers compute just before the call, because
        // emplaceBack appends at items.size().
        return int(items.size()) - 1;
    }

    int bindBand(QWidget *row, std::function<bool(TBandKind)> applies,
                 std::function<QVariant(const TReportBand &)> get,
                 std::function<void(TReportBand &, const QVariant &)> set,
                 std::function<void(const std::optional<QVariant> &)> show)
    {
        BandBinding &b = bands.emplaceBack();
        b.row = row;
        // Band predicates are written over the band kind; this wraps them to test band.kind.
        b.applies = [applies = std::move(applies)](const TReportBand &band) { return applies(band.kind); };
        b.get = std::move(get);
        b.set = std::move(set);
        b.show = std::move(show);
        return int(bands.size()) - 1;
    }

    // Editors. Each hands its value to `commit` when the user has finished with it; while the
    // panel fills them in, `updating` keeps that from turning into a change.
    QCheckBox *check(const QString &text, const char *name, QWidget *parent,
                     std::function<void(const QVariant &)> commit)
    {
        auto *box = new QCheckBox(text, parent);
        box->setObjectName(QLatin1String(name));
        chain(box);
        // stateChanged also fires when showCheck sets the state, which `updating` filters out. The
        // partial state only marks differing values, so it is never committed. Clicking a partial
        // box moves it to Checked; tristate is then dropped so later clicks only toggle.
        QObject::connect(box, &QCheckBox::stateChanged, q, [this, box, commit](int state) {
            Guarded(q, [&] {
                if (updating || state == Qt::PartiallyChecked)
                    return;
                box->setTristate(false);
                commit(state == Qt::Checked);
            });
        });
        return box;
    }

    static std::function<void(const std::optional<QVariant> &)> showCheck(QCheckBox *box)
    {
        return [box](const std::optional<QVariant> &v) {
            // Tristate only while the values differ, so the user cannot click back into the
            // partial state on a uniform selection.
            box->setTristate(!v);
            box->setCheckState(!v ? Qt::PartiallyChecked : v->toBool() ? Qt::Checked : Qt::Unchecked);
        };
    }

    TMixedSpin *spin(const char *name, double min, double max, double step, int decimals,
                     std::function<void(const QVariant &)> commit)
    {
        auto *s = new TMixedSpin(min, max, step, decimals);
        s->setObjectName(QLatin1String(name));
        chain(s);
        // With keyboard tracking off, valueChanged comes when editing ends or an arrow steps.
        // chosen() is nothing on the blank value, so a field left blank commits nothing.
        QObject::connect(s, &QDoubleSpinBox::valueChanged, q, [this, s, commit](double) {
            Guarded(q, [&] {
                if (updating)
                    return;
                if (const auto v = s->chosen())
                    commit(*v);
            });
        });
        return s;
    }

    static std::function<void(const std::optional<QVariant> &)> showSpin(TMixedSpin *s)
    {
        return [s](const std::optional<QVariant> &v) {
            s->showValue(v ? std::optional<double>(v->toDouble()) : std::nullopt);
        };
    }

    // A fixed list: the entry's data is the value.
    QComboBox *choice(const char *name, const QList<std::pair<QString, QVariant>> &entries,
                      std::function<void(const QVariant &)> commit)
    {
        auto *c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        for (const auto &[text, value] : entries)
            c->addItem(text, value);
        chain(c);
        // Index -1 appears when showChoice found no matching data, for example differing values.
        // It is not committed.
        QObject::connect(c, &QComboBox::currentIndexChanged, q, [this, c, commit](int index) {
            Guarded(q, [&] {
                if (!updating && index >= 0)
                    commit(c->itemData(index));
            });
        });
        return c;
    }

    static std::function<void(const std::optional<QVariant> &)> showChoice(QComboBox *c)
    {
        return [c](const std::optional<QVariant> &v) { c->setCurrentIndex(v ? c->findData(*v) : -1); };
    }

    // A list the user may also type into; `read` turns the text into the value.
    QComboBox *editableChoice(const char *name, const QStringList &entries,
                              std::function<void(const QVariant &)> commit,
                              std::function<QVariant(const QString &)> read)
    {
        auto *c = new QComboBox;
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        // Typed text is committed through `read` but never added to the entries.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(entries);
        chain(c);
        // One edit can fire more than one of the three signals below. A repeat commit of a value
        // the items already hold finds no change in commitItems and only refreshes.
        auto take = [this, c, commit, read] {
            Guarded(q, [&] {
                // Blank over items that differ: left alone unless the user typed.
                if (updating || (c->property("differs").toBool() && c->currentText().isEmpty()))
                    return;
                commit(read(c->currentText()));
            });
        };
        QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, q, take);
        QObject::connect(c, &QComboBox::activated, q, take);
        QObject::connect(c, &QComboBox::currentIndexChanged, q, take);
        return c;
    }

    TColorCombo *colorChoice(const char *name, bool withNone, std::function<void(const QVariant &)> commit,
                             std::function<std::optional<QVariant>()> shown)
    {
        auto *c = new TColorCombo(withNone);
        c->setObjectName(QLatin1String(name));
        chain(c);
        QObject::connect(c, &QComboBox::currentIndexChanged, q, [this, c, commit, shown](int index) {
            Guarded(q, [&] {
                if (updating || index < 0)
                    return;
                QColor color = c->currentColor();
                // The dialog starts from the colour shown, or from black when the items differ.
                if (c->isOtherEntry()) {
                    const std::optional<QVariant> before = shown();
                    color = QColorDialog::getColor(before ? before->value<QColor>() : QColor(Qt::black),
                                                   q, tr("选择颜色"));
                    if (!color.isValid()) {
                        // Cancelled: the list shows the colour the items have.
                        const QScopedValueRollback<bool> busy(updating, true);
                        c->showColor(before ? std::optional<QColor>(before->value<QColor>()) : std::nullopt);
                        return;
                    }
                }
                // From "无" this commits an invalid colour, which the fill setter stores as is.
                commit(color);
            });
        });
        return c;
    }

    static std::function<void(const std::optional<QVariant> &)> showColor(TColorCombo *c)
    {
        return [c](const std::optional<QVariant> &v) {
            c->showColor(v ? std::optional<QColor>(v->value<QColor>()) : std::nullopt);
        };
    }

    void buildItemRows();
    void buildBandRows();

    // ----------------------------------------------------------------- changes

    // Applies a value to every shown item the property belongs to: one undo step, none when
    // nothing would change (leaving a field without editing it is no change).
    void commitItems(int index, const QVariant &value)
    {
        // Each shown item gets a changed copy, and only copies whose getter result moved are kept.
        // For example, with three text items of which two are already bold, ticking bold writes
        // only the third. Items the property does not belong to are skipped.
        const ItemBinding &b = items.at(index);
        QList<TItemRef> changed;
        QList<TReportItem> values;
        for (const TItemRef &r : refs) {
            if (!doc()->isValid(r))
                continue;
            const TReportItem &before = doc()->item(r);
            if (!b.applies(before))
                continue;
            TReportItem after = before;
            b.set(after, value);
            if (b.get(after) != b.get(before)) {
                changed.append(r);
                values.append(after);
            }
        }
        status->clear();
        if (changed.isEmpty()) {
            // Refresh also puts back editor text the user changed to an equal value, for example
            // format text that trims to the stored one.
            q->refresh(); // shows the value the items keep
            return;
        }
        doc()->setItems(changed, values);
    }

    void commitBand(int index, const QVariant &value)
    {
        // The band may have been removed since it was shown; then nothing happens.
        if (band < 0 || band >= doc()->bandCount())
            return;
        const TReportBand &before = doc()->band(band);
        TReportBand after = before;
        bands.at(index).set(after, value);
        if (bands.at(index).get(after) == bands.at(index).get(before)) {
            q->refresh();
            return;
        }
        doc()->setBandProperties(band, after);
    }

    void editExpression()
    {
        TExpressionEditorDlg dlg(sources, q);
        // The dialog opens with the field's text, which is blank when the items' texts differ.
        dlg.setText(textEdit->text());
        if (dlg.exec() != QDialog::Accepted)
            return;
        // Several items that differ show a blank text; the editor left blank changes nothing.
        if (!items.at(textBinding).shown && dlg.text().isEmpty())
            return;
        commitItems(textBinding, dlg.text());
    }

    void loadImageFile()
    {
        const QString path = imageChooser()(q);
        if (path.isEmpty())
            return;
        QFile file(path);
        QByteArray bytes;
        // If the open fails, bytes stay empty, read() gives a null image and the message below is
        // shown.
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // The format is taken from the content, not the file extension, and is asked for before
        // read().
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        if (image.isNull()) {
            status->setText(tr("不能读取图片文件 %1").arg(QFileInfo(path).fileName()));
            return;
        }
        // The template keeps PNG or JPEG; other formats are stored as PNG.
        if (format != "png" && format != "jpeg" && format != "jpg") {
            // For example, a BMP file is re-encoded in memory and its PNG bytes replace the
            // file's.
            QByteArray png;
            QBuffer out(&png);
            out.open(QIODevice::WriteOnly);
            image.save(&out, "PNG");
            bytes = png;
        }
        QList<TItemRef> changed;
        QList<TReportItem> values;
        // Only image items receive the bytes. There is no comparison, so loading the same file
        // again still counts as a change.
        for (const TItemRef &r : refs) {
            if (!doc()->isValid(r) || doc()->item(r).kind != TItemKind::Image)
                continue;
            TReportItem after = doc()->item(r);
            after.image = bytes;
            changed.append(r);
            values.append(after);
        }
        status->clear();
        if (!changed.isEmpty())
            doc()->setItems(changed, values);
    }

    // ----------------------------------------------------------------- showing

    template<class Subject>
    static void showValues(Binding<Subject> &b, const QList<const Subject *> &subjects)
    {
        // The first applying subject's value is kept, and any later unequal value marks the set as
        // mixed. Two text items, bold true and false, give nothing and the box goes partial. No
        // applying subject also gives nothing.
        std::optional<QVariant> value;
        bool mixed = false;
        for (const Subject *s : subjects) {
            if (!b.applies(*s))
                continue;
            const QVariant v = b.get(*s);
            if (!value)
                value = v;
            else if (*value != v)
                mixed = true;
        }
        b.shown = mixed ? std::nullopt : value;
        b.show(b.shown);
    }
};

TPropertyPanel::TPropertyPanel(TDesignScene *scene, QWidget *parent)
    : QWidget(parent)
    , d(new Private)
{
    setObjectName(QStringLiteral("PropertyPanel"));
    d->q = this;
    d->scene = scene;

    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("PropertyScroll"));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    d->form = new QFormLayout;
    d->form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    d->form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    d->title = new QLabel;
    d->title->setObjectName(QStringLiteral("TitleLabel"));
    QFont bold = d->title->font();
    bold.setBold(true);
    d->title->setFont(bold);
    column->addWidget(d->title);
    d->hint = new QLabel(tr("在设计区中单击一个项目查看它的属性, 单击区域的空白处查看区域的属性。"));
    d->hint->setObjectName(QStringLiteral("HintLabel"));
    d->hint->setWordWrap(true);
    column->addWidget(d->hint);
    column->addLayout(d->form);

    // Item rows come before band rows in the form, in the order the build functions add them. Both
    // run after the form exists and before the status label, so status sits below the form.
    d->buildItemRows();
    d->buildBandRows();

    d->status = new QLabel;
    d->status->setObjectName(QStringLiteral("StatusLabel"));
    d->status->setWordWrap(true);
    d->status->setStyleSheet(QStringLiteral("color: #b00020;"));
    column->addWidget(d->status);
    column->addStretch(1);

    // The keyboard walks the fields in the order they stand, top to bottom.
    for (qsizetype i = 1; i < d->tabChain.size(); ++i)
        setTabOrder(d->tabChain[i - 1], d->tabChain[i]);

    area->setWidget(inner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);

    // Selection, current band and document changes all rebuild the panel. After a commit, this is
    // how the editors show the stored value.
    connect(scene, &TDesignScene::itemSelectionChanged, this, [this] { Guarded(this, [&] { refresh(); }); });
    connect(scene, &TDesignScene::currentBandChanged, this, [this](int) { Guarded(this, [&] { refresh(); }); });
    connect(scene->document(), &TDesignDocument::changed, this,
            [this](TDesignDocument::Changes) { Guarded(this, [&] { refresh(); }); });
    refresh();
}

TPropertyPanel::~TPropertyPanel()
{
    // `d` is a plain pointer owned by the panel.
    delete d;
}

void TPropertyPanel::Private::buildItemRows()
{
    // Each editor is made just before its binding, so the binding's place is known to it.
    auto commitTo = [this](int index) {
        // The commit closure fixes its binding index at creation.
        return [this, index](const QVariant &v) { commitItems(index, v); };
    };

    // 文本 with the expression editor beside it.
    {
        // The slot is taken before any editor is made, and exactly one bindItem follows, so the
        // index the handler uses is the binding's own.
        const int slot = int(items.size());
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        textEdit = new QLineEdit;
        textEdit->setObjectName(QStringLiteral("TextEdit"));
        chain(textEdit);
        auto *more = new QToolButton;
        more->setObjectName(QStringLiteral("ExpressionButton"));
        more->setText(QStringLiteral("..."));
        more->setToolTip(tr("表达式编辑器"));
        more->setFocusPolicy(Qt::StrongFocus);
        chain(more);
        h->addWidget(textEdit, 1);
        h->addWidget(more);
        addRow(tr("文本"), row);
        // editingFinished also fires when focus leaves an unedited field; commitItems then finds
        // no change.
        QObject::connect(textEdit, &QLineEdit::editingFinished, q, [this, slot] {
            Guarded(q, [&] {
                if (updating)
                    return;
                // Blank over items whose texts differ: left alone unless the user typed.
                if (!items.at(slot).shown && textEdit->text().isEmpty())
                    return;
                commitItems(slot, textEdit->text());
            });
        });
        QObject::connect(more, &QToolButton::clicked, q, [this] { Guarded(q, [&] { editExpression(); }); });
        textBinding = bindItem(
                row, TextBit, [](const TReportItem &i) { return QVariant(i.text); },
                [](TReportItem &i, const QVariant &v) { i.text = v.toString(); },
                [this](const std::optional<QVariant> &v) {
                    textEdit->setText(v ? v->toString() : QString());
                    // The placeholder marks differing texts while the field stands empty.
                    textEdit->setPlaceholderText(v ? QString() : tr("(多个值)"));
                    textEdit->setCursorPosition(0);
                });
    }

    // 字体: "默认" is the program's Chinese font.
    {
        const int slot = int(items.size());
        // "默认" leads the list, followed by the installed families.
        QStringList families {defaultFontText()};
        families += QFontDatabase::families();
        auto *c = editableChoice("FontCombo", families, commitTo(slot), [](const QString &text) {
            // Choosing "默认" stores an empty family. Other typed names are stored trimmed.
            return QVariant(text == defaultFontText() ? QString() : text.trimmed());
        });
        addRow(tr("字体"), c);
        bindItem(
                c, TextBit, [](const TReportItem &i) { return QVariant(i.fontFamily); },
                [](TReportItem &i, const QVariant &v) { i.fontFamily = v.toString(); },
                [c](const std::optional<QVariant> &v) {
                    showEditable(c, !v ? std::nullopt
                                       : std::optional<QString>(v->toString().isEmpty() ? defaultFontText()
                                                                                        : v->toString()));
                });
    }

    {
        const int slot = int(items.size());
        // 1 to 200 in half points with one decimal; the blank value is 0.5.
        auto *s = spin("FontSizeSpin", 1, 200, 0.5, 1, commitTo(slot));
        addRow(tr("字号"), s);
        bindItem(
                s, TextBit, [](const TReportItem &i) { return QVariant(i.fontSize); },
                [](TReportItem &i, const QVariant &v) { i.fontSize = v.toDouble(); }, showSpin(s));
    }

    // Bold, italic and underline share a row, as on any tool bar.
    {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        struct Style
        {
            const char *label;
            const char *name;
            // A pointer to member lets one loop bind all three bool fields.
            bool TReportItem::*member;
        };
        const Style styles[] = {{"粗体", "BoldCheck", &TReportItem::bold},
                                {"斜体", "ItalicCheck", &TReportItem::italic},
                                {"下划线", "UnderlineCheck", &TReportItem::underline}};
        for (const Style &st : styles) {
            const int slot = int(items.size());
            auto *box = check(tr(st.label), st.name, row, commitTo(slot));
            h->addWidget(box);
            const auto member = st.member;
            // The three bindings share the row widget and the same predicate, so their calls to
            // setRowVisible agree.
            bindItem(
                    row, TextBit, [member](const TReportItem &i) { return QVariant(i.*member); },
                    [member](TReportItem &i, const QVariant &v) { i.*member = v.toBool(); }, showCheck(box));
        }
        h->addStretch();
        addRow(tr("字形"), row);
    }

    auto alignment = [&](const char *name, const QString &label, Qt::Alignment mask,
                         const QList<std::pair<QString, QVariant>> &entries) {
        const int slot = int(items.size());
        auto *c = choice(name, entries, commitTo(slot));
        addRow(label, c);
        bindItem(
                c, TextBit, [mask](const TReportItem &i) { return QVariant(int(i.alignment & mask)); },
                [mask](TReportItem &i, const QVariant &v) {
                    // Only this axis's bits are replaced. AlignLeft|AlignVCenter set to right
                    // gives AlignRight|AlignVCenter. A stored value with no matching entry, such
                    // as AlignJustify, shows blank.
                    i.alignment = (i.alignment & ~mask) | Qt::Alignment(v.toInt());
                },
                showChoice(c));
    };
    alignment("HAlignCombo", tr("水平对齐"), Qt::AlignHorizontal_Mask,
              {{tr("左"), int(Qt::AlignLeft)}, {tr("中"), int(Qt::AlignHCenter)}, {tr("右"), int(Qt::AlignRight)}});
    alignment("VAlignCombo", tr("垂直对齐"), Qt::AlignVertical_Mask,
              {{tr("上"), int(Qt::AlignTop)}, {tr("中"), int(Qt::AlignVCenter)}, {tr("下"), int(Qt::AlignBottom)}});

    auto flag = [&](const char *name, const QString &label, bool TReportItem::*member) {
        const int slot = int(items.size());
        auto *box = check(label, name, nullptr, commitTo(slot));
        // An empty label puts the box in the field column.
        addRow(QString(), box);
        bindItem(
                box, TextBit, [member](const TReportItem &i) { return QVariant(i.*member); },
                [member](TReportItem &i, const QVariant &v) { i.*member = v.toBool(); }, showCheck(box));
    };
    flag("WordWrapCheck", tr("自动换行"), &TReportItem::wordWrap);
    flag("StretchCheck", tr("自动伸展"), &TReportItem::stretch);

    // 边框: the four sides and the line width.
    {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        struct Side
        {
            const char *label;
            const char *name;
            bool TFrame::*member;
        };
        const Side sides[] = {{"左", "FrameLeftCheck", &TFrame::left},
                              {"上", "FrameTopCheck", &TFrame::top},
                              {"右", "FrameRightCheck", &TFrame::right},
                              {"下", "FrameBottomCheck", &TFrame::bottom}};
        for (const Side &sd : sides) {
            const int slot = int(items.size());
            auto *box = check(tr(sd.label), sd.name, row, commitTo(slot));
            h->addWidget(box);
            const auto member = sd.member;
            bindItem(
                    row, TextBit, [member](const TReportItem &i) { return QVariant(i.frame.*member); },
                    [member](TReportItem &i, const QVariant &v) { i.frame.*member = v.toBool(); },
                    showCheck(box));
        }
        h->addStretch();
        addRow(tr("边框"), row);
        const int slot = int(items.size());
        // 0.05 to 5 mm with two decimals; the blank value is -0.05.
        auto *width = spin("FrameWidthSpin", 0.05, 5, 0.1, 2, commitTo(slot));
        width->setSuffix(QStringLiteral(" mm"));
        addRow(tr("边框线宽"), width);
        bindItem(
                width, TextBit, [](const TReportItem &i) { return QVariant(i.frame.width); },
                [](TReportItem &i, const QVariant &v) { i.frame.width = v.toDouble(); }, showSpin(width));
    }

    // Lines and rectangles: their own line width (a framed rectangle draws with its frame's).
    {
        const int slot = int(items.size());
        auto *s = spin("LineWidthSpin", 0.05, 10, 0.1, 2, commitTo(slot));
        s->setSuffix(QStringLiteral(" mm"));
        addRow(tr("线宽"), s);
        bindItem(
                s, LineBit | RectBit,
                [](const TReportItem &i) {
                    // For a rectangle with any frame side, the field reads the frame's width.
                    // Otherwise it reads lineWidth, which is the case for every line.
                    return QVariant(i.kind == TItemKind::Rect && i.frame.any() ? i.frame.width : i.lineWidth);
                },
                [](TReportItem &i, const QVariant &v) {
                    // Both widths are written so the getter, which may read either one, sees the
                    // change. Without it, commitItems would find no change on a framed rectangle.
                    i.lineWidth = v.toDouble();
                    if (i.kind == TItemKind::Rect && i.frame.any())
                        i.frame.width = v.toDouble();
                },
                showSpin(s));
    }

    {
        const int slot = int(items.size());
        // The callback reads the binding by index when called, so the dialog starts from the
        // currently shown colour.
        TColorCombo *c = colorChoice("FillCombo", true, commitTo(slot), [this, slot] { return items.at(slot).shown; });
        addRow(tr("填充色"), c);
        bindItem(
                c, TextBit | RectBit, [](const TReportItem &i) { return QVariant(i.fill); },
                [](TReportItem &i, const QVariant &v) { i.fill = v.value<QColor>(); }, showColor(c));
    }
    {
        const int slot = int(items.size());
        TColorCombo *c = colorChoice("ColorCombo", false, commitTo(slot), [this, slot] { return items.at(slot).shown; });
        addRow(tr("文字颜色"), c);
        // The label is kept so refresh() can rename it for mixed kinds.
        colorLabel = qobject_cast<QLabel *>(form->labelForField(c));
        bindItem(
                c, TextBit | LineBit | RectBit, [](const TReportItem &i) { return QVariant(i.color); },
                [](TReportItem &i, const QVariant &v) { i.color = v.value<QColor>(); }, showColor(c));
    }

    {
        const int slot = int(items.size());
        // The empty first entry means no format.
        auto *c = editableChoice("FormatCombo", {QString(), QStringLiteral("0.00"), QStringLiteral("#,##0.00"),
                                                 QStringLiteral("yyyy-MM-dd"), QStringLiteral("0")},
                                 commitTo(slot), [](const QString &text) { return QVariant(text.trimmed()); });
        c->setToolTip(tr("数字或日期的显示格式, 例如 0.00、#,##0.00、yyyy-MM-dd"));
        addRow(tr("显示格式"), c);
        bindItem(
                c, TextBit, [](const TReportItem &i) { return QVariant(i.displayFormat); },
                [](TReportItem &i, const QVariant &v) { i.displayFormat = v.toString(); },
                [c](const std::optional<QVariant> &v) {
                    showEditable(c, v ? std::optional<QString>(v->toString()) : std::nullopt);
                });
    }

    // Images.
    {
        loadImage = new QPushButton(tr("载入图片..."));
        loadImage->setObjectName(QStringLiteral("LoadImageButton"));
        chain(loadImage);
        addRow(tr("图片"), loadImage);
        QObject::connect(loadImage, &QPushButton::clicked, q, [this] { Guarded(q, [&] { loadImageFile(); }); });
        const int slot = int(items.size());
        auto *box = check(tr("保持比例"), "KeepAspectCheck", nullptr, commitTo(slot));
        addRow(QString(), box);
        bindItem(
                box, ImageBit, [](const TReportItem &i) { return QVariant(i.keepAspect); },
                [](TReportItem &i, const QVariant &v) { i.keepAspect = v.toBool(); }, showCheck(box));
    }

    // Where the item stands, in millimetres within its band.
    struct Edge
    {
        const char *name;
        const char *label;
        double (*get)(const QRectF &);
        void (*set)(QRectF &, double);
    };
    const Edge edges[] = {
            {"LeftSpin", "左", [](const QRectF &g) { return g.left(); }, [](QRectF &g, double v) { g.moveLeft(v); }},
            {"TopSpin", "上", [](const QRectF &g) { return g.top(); }, [](QRectF &g, double v) { g.moveTop(v); }},
            {"WidthSpin", "宽", [](const QRectF &g) { return g.width(); }, [](QRectF &g, double v) { g.setWidth(v); }},
            {"HeightSpin", "高", [](const QRectF &g) { return g.height(); }, [](QRectF &g, double v) { g.setHeight(v); }},
    };
    for (const Edge &e : edges) {
        // The range runs from -1000 to 1000 for all four fields, which allows a line's negative
        // width or height.
        const int slot = int(items.size());
        // Lines may run up or to the left, so their extent may be negative.
        auto *s = spin(e.name, -1000, 1000, 0.1, 1, commitTo(slot));
        s->setSuffix(QStringLiteral(" mm"));
        addRow(tr(e.label), s);
        const auto get = e.get;
        const auto set = e.set;
        // moveLeft and moveTop keep the size, while setWidth and setHeight keep the top-left
        // corner. With left 10 and width 20, setting left to 15 moves the right edge to 35.
        bindItem(
                s, AnyKind, [get](const TReportItem &i) { return QVariant(get(i.geometry)); },
                [set](TReportItem &i, const QVariant &v) { set(i.geometry, v.toDouble()); }, showSpin(s));
    }
}

void TPropertyPanel::Private::buildBandRows()
{
    // Band commits go to the one shown band.
    auto commitTo = [this](int index) {
        return [this, index](const QVariant &v) { commitBand(index, v); };
    };
    auto always = [](TBandKind) { return true; };

    {
        const int slot = int(bands.size());
        QList<std::pair<QString, QVariant>> kinds;
        // A throwaway band of each kind supplies the scene's caption for the list.
        for (TBandKind k : {TBandKind::ReportTitle, TBandKind::PageHeader, TBandKind::MasterData,
                            TBandKind::DetailFooter, TBandKind::Summary, TBandKind::PageFooter}) {
            TReportBand probe;
            probe.kind = k;
            kinds.append({TDesignScene::bandCaption(probe), int(k)});
        }
        auto *c = choice("BandKindCombo", kinds, commitTo(slot));
        addRow(tr("类型"), c);
        bindBand(
                c, always, [](const TReportBand &b) { return QVariant(int(b.kind)); },
                [](TReportBand &b, const QVariant &v) { b.kind = TBandKind(v.toInt()); }, showChoice(c));
    }
    {
        const int slot = int(bands.size());
        dataSetCombo = choice("DataSetCombo", {}, commitTo(slot));
        addRow(tr("数据集"), dataSetCombo);
        bindBand(
                dataSetCombo,
                [](TBandKind k) { return k == TBandKind::MasterData || k == TBandKind::DetailFooter; },
                [](const TReportBand &b) { return QVariant(b.dataSet); },
                [](TReportBand &b, const QVariant &v) { b.dataSet = v.toString(); },
                [this](const std::optional<QVariant> &v) {
                    // The sources' data sets, and the band's own when this window was not
                    // given it (a template designed for another window keeps its binding).
                    const QString current = v ? v->toString() : QString();
                    // The list is rebuilt on every show, so a setSources call appears at the next
                    // refresh. Clearing happens while `updating` is set, so it commits nothing.
                    dataSetCombo->clear();
                    dataSetCombo->addItem(tr("(无)"), QString());
                    for (const auto &[name, set] : sources.dataSets)
                        dataSetCombo->addItem(name, name);
                    if (!current.isEmpty() && dataSetCombo->findData(current) < 0)
                        dataSetCombo->addItem(current, current);
                    // The current value is always present: empty matches "(无)", and a missing name
                    // was just added.
                    dataSetCombo->setCurrentIndex(dataSetCombo->findData(current));
                });
    }
    {
        const int slot = int(bands.size());
        auto *s = spin("BandHeightSpin", 0, 1000, 0.1, 1, commitTo(slot));
        s->setSuffix(QStringLiteral(" mm"));
        addRow(tr("高度"), s);
        bindBand(
                s, always, [](const TReportBand &b) { return QVariant(b.height); },
                [](TReportBand &b, const QVariant &v) { b.height = v.toDouble(); }, showSpin(s));
    }
    auto flag = [&](const char *name, const QString &label, TBandKind kind,
                    std::function<QVariant(const TReportBand &)> get,
                    std::function<void(TReportBand &, const QVariant &)> set) {
        const int slot = int(bands.size());
        auto *box = check(label, name, nullptr, commitTo(slot));
        addRow(QString(), box);
        bindBand(
                box, [kind](TBandKind k) { return k == kind; }, std::move(get), std::move(set), showCheck(box));
    };
    // "仅首页" and "新页重复表头" both edit firstPageOnly, one inverted. Ticking one changes the other at
    // the next refresh.
    flag("FirstPageOnlyCheck", tr("仅首页"), TBandKind::PageHeader,
         [](const TReportBand &b) { return QVariant(b.firstPageOnly); },
         [](TReportBand &b, const QVariant &v) { b.firstPageOnly = v.toBool(); });
    // The same setting put as the question a user asks about a table's heading.
    flag("RepeatHeaderCheck", tr("新页重复表头"), TBandKind::PageHeader,
         [](const TReportBand &b) { return QVariant(!b.firstPageOnly); },
         [](TReportBand &b, const QVariant &v) { b.firstPageOnly = !v.toBool(); });
    flag("LastPageOnlyCheck", tr("仅末页"), TBandKind::PageFooter,
         [](const TReportBand &b) { return QVariant(b.lastPageOnly); },
         [](TReportBand &b, const QVariant &v) { b.lastPageOnly = v.toBool(); });
    {
        const int slot = int(bands.size());
        // A plain integer spin. A single band is never mixed, so no blank state is needed.
        auto *s = new QSpinBox;
        s->setObjectName(QStringLiteral("RowsPerPageSpin"));
        s->setRange(0, 999);
        // The special text shows at the minimum of 0, which means no fixed row count.
        s->setSpecialValueText(tr("不限"));
        s->setKeyboardTracking(false);
        s->setToolTip(tr("每页固定的行数, 末页不足时以空行补齐; 不限: 能放多少行就放多少行"));
        chain(s);
        QObject::connect(s, &QSpinBox::valueChanged, q, [this, slot](int v) {
            Guarded(q, [&] {
                if (!updating)
                    commitBand(slot, v);
            });
        });
        addRow(tr("每页行数"), s);
        // Applies only to master data bands. A missing value shows as 0, "不限".
        bindBand(
                s, [](TBandKind k) { return k == TBandKind::MasterData; },
                [](const TReportBand &b) { return QVariant(b.rowsPerPage); },
                [](TReportBand &b, const QVariant &v) { b.rowsPerPage = v.toInt(); },
                [s](const std::optional<QVariant> &v) { s->setValue(v ? v->toInt() : 0); });
    }
}

void TPropertyPanel::setSources(const TDesignSources &sources)
{
    // Refreshing rebuilds the data set list from the new sources.
    d->sources = sources;
    refresh();
}

void TPropertyPanel::refresh()
{
    d->updating = true;
    // The guard clears `updating` on every way out of this function.
    const auto done = qScopeGuard([this] { d->updating = false; });
    TDesignDocument *doc = d->doc();

    d->refs.clear();
    for (const TItemRef &r : d->scene->selection())
        if (doc->isValid(r))
            d->refs.append(r);
    // The band is shown only when no valid item is selected. An index past the last band counts as
    // none.
    d->band = d->refs.isEmpty() ? d->scene->currentBand() : -1;
    if (d->band >= doc->bandCount())
        d->band = -1;

    const bool showItems = !d->refs.isEmpty();
    const bool showBand = d->band >= 0;

    QList<const TReportItem *> selected;
    unsigned kinds = 0;
    for (const TItemRef &r : d->refs) {
        selected.append(&doc->item(r));
        kinds |= kindBit(doc->item(r).kind);
    }
    // A row stands only when items are shown and its property belongs to every selected item. With
    // a text and a rect selected, fill and colour stay while the font rows hide.
    for (ItemBinding &b : d->items) {
        // A row stands when its property belongs to every selected item.
        bool all = showItems;
        for (const TReportItem *i : selected)
            all = all && b.applies(*i);
        d->form->setRowVisible(b.row, all);
        if (all)
            Private::showValues(b, selected);
        else
            b.shown.reset();
    }
    // The load button is not a binding. It shows only when every selected item is an image.
    d->form->setRowVisible(d->loadImage, showItems && kinds == ImageBit);
    // The colour row reads "文字颜色" only for text alone, and "颜色" for any other mix.
    if (d->colorLabel)
        d->colorLabel->setText(kinds == TextBit ? tr("文字颜色") : tr("颜色"));

    QList<const TReportBand *> band;
    if (showBand)
        band.append(&doc->band(d->band));
    for (BandBinding &b : d->bands) {
        // The list holds the single band, so its values are never mixed.
        const bool applies = showBand && b.applies(*band.first());
        d->form->setRowVisible(b.row, applies);
        if (applies)
            Private::showValues(b, band);
        else
            b.shown.reset();
    }

    // The title is the kind name for one item, or a count for several.
    if (showItems)
        d->title->setText(d->refs.size() == 1 ? kindName(selected.first()->kind)
                                              : tr("%1 个项目").arg(d->refs.size()));
    else if (showBand)
        d->title->setText(tr("区域: %1").arg(TDesignScene::bandCaption(*band.first())));
    d->title->setVisible(showItems || showBand);
    d->hint->setVisible(!showItems && !showBand);
}

TPropertyPanel::ImageChooser TPropertyPanel::setImageChooser(ImageChooser chooser)
{
    // The old chooser is moved out before the new one is stored and is handed back to the caller.
    ImageChooser old = std::move(imageChooser());
    imageChooser() = std::move(chooser);
    return old;
}
