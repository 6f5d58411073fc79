#include "platform/report/designer/FieldTree.h"

#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>

namespace {

// What a row of the tree stands for.
enum class Entry { Group, DataSet, Field, Variable, Builtin, Aggregate, Function };

constexpr int EntryRole = Qt::UserRole;
constexpr int InsertRole = Qt::UserRole + 1; // the text the row puts into an expression
constexpr int ExpressionRole = Qt::UserRole + 2; // fields: d1."Brand"
constexpr int DataSetRole = Qt::UserRole + 3;

struct Described
{
    const char *name;
    const char *tip;
};

// Names as the expression language spells them (it ignores case); the tips say what they give.
constexpr Described kBuiltins[] = {
        {"Page", "页码"},
        {"Pages", "总页数"},
        {"Date", "打印日期"},
        {"Time", "打印时间"},
        {"CopyLabel", "联次名称 (存根联、客户联……)"},
        {"Line", "行号: 数据区域中的第几行"},
};

constexpr Described kAggregates[] = {
        {"SUM", "合计: SUM(d1.\"金额字段\")"},
        {"COUNT", "计数: COUNT(d1) 为行数, COUNT(表达式) 为不为空的行数"},
        {"AVG", "平均值"},
        {"MIN", "最小值"},
        {"MAX", "最大值"},
        {"PAGESUM", "本页小计"},
        {"CARRIED", "承前页: 以前各页的合计"},
        {"IIF", "条件取值: IIF(条件, 条件成立时的值, 否则的值)"},
};

// A field name in the expression language: quoted, a quote inside written twice.
QString fieldExpression(const QString &dataSet, const QString &field)
{
    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return dataSet + QStringLiteral(".\"") + quoted + QLatin1Char('"');
}

QTreeWidgetItem *addRow(QTreeWidgetItem *parent, Entry entry, const QString &text,
                        const QString &tip, const QString &insert)
{
    auto *row = new QTreeWidgetItem(parent, {text});
    row->setData(0, EntryRole, int(entry));
    row->setData(0, InsertRole, insert);
    if (!tip.isEmpty())
        row->setToolTip(0, tip);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!insert.isEmpty())
        flags |= Qt::ItemIsDragEnabled;
    row->setFlags(flags);
    return row;
}

Entry entryOf(const QTreeWidgetItem *item)
{
    return Entry(item->data(0, EntryRole).toInt());
}

} // namespace

TFieldTree::TFieldTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("FieldTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int) {
        Guarded(this, [&] {
            const QString text = insertTextAt(item);
            if (!text.isEmpty())
                emit insertRequested(text);
        });
    });
    setSources({});
}

void TFieldTree::setSources(const TDesignSources &sources)
{
    clear();
    auto group = [this](const QString &caption) {
        auto *row = new QTreeWidgetItem(this, {caption});
        row->setData(0, EntryRole, int(Entry::Group));
        row->setFlags(Qt::ItemIsEnabled);
        return row;
    };

    QTreeWidgetItem *sets = group(tr("数据集"));
    for (const auto &[name, dataSet] : sources.dataSets) {
        QTreeWidgetItem *setRow = addRow(sets, Entry::DataSet, name, {}, {});
        setRow->setData(0, DataSetRole, name);
        if (!dataSet)
            continue;
        for (const TField *field : dataSet->Fields()) {
            // Invisible fields are keys and bookkeeping the user never sees in a grid either.
            if (!field->Visible())
                continue;
            const QString expression = fieldExpression(name, field->FieldName());
            QTreeWidgetItem *row = addRow(setRow, Entry::Field, field->DisplayLabel(),
                                          field->FieldName(), QLatin1Char('[') + expression + QLatin1Char(']'));
            row->setData(0, ExpressionRole, expression);
            row->setData(0, DataSetRole, name);
        }
    }

    QTreeWidgetItem *vars = group(tr("变量"));
    for (const auto &[name, value] : sources.variables)
        addRow(vars, Entry::Variable, name, value.trimmed().isEmpty() ? tr("(空)") : value,
               QLatin1Char('[') + name + QLatin1Char(']'));
    for (const Described &b : kBuiltins) {
        const QString name = QString::fromLatin1(b.name);
        addRow(vars, Entry::Builtin, name, QString::fromUtf8(b.tip), QLatin1Char('[') + name + QLatin1Char(']'));
    }

    QTreeWidgetItem *aggregates = group(tr("合计"));
    for (const Described &a : kAggregates) {
        const QString name = QString::fromLatin1(a.name);
        addRow(aggregates, Entry::Aggregate, name, QString::fromUtf8(a.tip), name + QStringLiteral("()"));
    }

    QTreeWidgetItem *functions = group(tr("函数"));
    for (const QString &name : sources.functions)
        addRow(functions, Entry::Function, name, {}, name + QStringLiteral("()"));

    expandItem(sets);
    for (int i = 0; i < sets->childCount(); ++i)
        expandItem(sets->child(i));
    expandItem(vars);
}

void TFieldTree::keyPressEvent(QKeyEvent *event)
{
    Guarded(this, [&] {
        // Enter on a row does what a double-click does, so the tree serves the keyboard too.
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        const QString text = insertTextAt(currentItem());
        if (enter && !text.isEmpty()) {
            emit insertRequested(text);
            event->accept();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    });
}

QString TFieldTree::insertTextAt(const QTreeWidgetItem *item) const
{
    if (!item)
        return {};
    return item->data(0, InsertRole).toString();
}

QMimeData *TFieldTree::fieldMime(const DraggedField &field)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << field.expression << field.caption << field.dataSet;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(mimeFormat()), bytes);
    // A text editor that the field is dropped into receives the expression as it is typed.
    mime->setText(QLatin1Char('[') + field.expression + QLatin1Char(']'));
    return mime;
}

bool TFieldTree::readFieldMime(const QMimeData *mime, DraggedField *field)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(mimeFormat())))
        return false;
    QDataStream in(mime->data(QString::fromLatin1(mimeFormat())));
    DraggedField read;
    in >> read.expression >> read.caption >> read.dataSet;
    if (in.status() != QDataStream::Ok || read.expression.isEmpty())
        return false;
    if (field)
        *field = read;
    return true;
}

QMimeData *TFieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    return GuardedValue<QMimeData *>(const_cast<TFieldTree *>(this), nullptr, [&]() -> QMimeData * {
        if (items.isEmpty())
            return nullptr;
        const QTreeWidgetItem *item = items.first();
        if (entryOf(item) == Entry::Field)
            return fieldMime({item->data(0, ExpressionRole).toString(), item->text(0),
                              item->data(0, DataSetRole).toString()});
        const QString text = insertTextAt(item);
        if (text.isEmpty())
            return nullptr;
        auto *mime = new QMimeData;
        mime->setText(text);
        return mime;
    });
}

QStringList TFieldTree::mimeTypes() const
{
    return {QString::fromLatin1(mimeFormat()), QStringLiteral("text/plain")};
}

// ------------------------------------------------------------------------------- dropping

namespace {

constexpr double kDefaultWidthMm = 30;
constexpr double kDefaultHeightMm = 5;
constexpr double kDefaultFontSize = 10;

// Whether a point stands on the line of an item (between its top and bottom).
bool onLineOf(const TReportItem &item, QPointF pos)
{
    const QRectF g = item.geometry.normalized();
    return pos.y() >= g.top() && pos.y() <= g.bottom();
}

// The text item nearest to a point of its band, an item on the point's line before any other:
// a new item takes its look, so a column added to a row of 9 pt cells matches them, and not
// the line above that happens to reach over the point.
const TReportItem *nearestText(const TReportBand &band, QPointF pos)
{
    const TReportItem *best = nullptr;
    std::pair<bool, double> bestKey;
    for (const TReportItem &item : band.items) {
        if (item.kind != TItemKind::Text)
            continue;
        const QRectF g = item.geometry.normalized();
        const double dx = std::max({g.left() - pos.x(), 0.0, pos.x() - g.right()});
        const double dy = std::max({g.top() - pos.y(), 0.0, pos.y() - g.bottom()});
        const std::pair<bool, double> key {!onLineOf(item, pos), dx * dx + dy * dy};
        if (!best || key < bestKey) {
            best = &item;
            bestKey = key;
        }
    }
    return best;
}

// A new text takes the look of its nearest neighbour, so that a column added to a table of
// framed 9 pt cells is one of them: height, font, bold, frame lines and how the text stands
// upright in its box, and the top of a neighbour on its line; a title also takes the
// neighbour's left, centre or right.
TReportItem newText(const TReportBand &band, QPointF pos, const QString &text, bool title)
{
    TReportItem item;
    item.kind = TItemKind::Text;
    item.text = text;
    double height = kDefaultHeightMm;
    item.fontSize = kDefaultFontSize;
    if (const TReportItem *near = nearestText(band, pos)) {
        height = std::abs(near->geometry.height());
        item.fontFamily = near->fontFamily;
        item.fontSize = near->fontSize;
        item.bold = near->bold;
        item.frame = near->frame;
        const Qt::Alignment horizontal = title ? near->alignment & Qt::AlignHorizontal_Mask
                                               : item.alignment & Qt::AlignHorizontal_Mask;
        item.alignment = horizontal | (near->alignment & Qt::AlignVertical_Mask);
        if (onLineOf(*near, pos))
            pos.setY(near->geometry.normalized().top());
    }
    item.geometry = QRectF(pos, QSizeF(kDefaultWidthMm, height));
    return item;
}

// Moves a box into the band (the band is as wide as the printable width of the page); a box
// larger than the band stays at its left or top edge.
QRectF keptInside(QRectF box, double bandWidth, double bandHeight)
{
    box.moveLeft(std::max(0.0, std::min(box.left(), bandWidth - box.width())));
    box.moveTop(std::max(0.0, std::min(box.top(), bandHeight - box.height())));
    return box;
}

// The box kept out of the items beside it on its line: it takes the free room around its left
// edge (the drop point), as much of it as it needs, so that a field dropped where a column was
// taken out fills that column exactly and one dropped in a wide gap keeps its own width. A
// point inside an item has no free room: the box stays as it is.
QRectF keptBeside(QRectF box, const TReportBand &band, double bandWidth)
{
    double left = 0;
    double right = bandWidth;
    const double x = box.left();
    for (const TReportItem &item : band.items) {
        const QRectF g = item.geometry.normalized();
        if (item.kind == TItemKind::Line || g.bottom() <= box.top() + 0.01
            || g.top() >= box.bottom() - 0.01)
            continue;
        if (g.left() < x + 0.01 && g.right() > x + 0.01)
            return box;
        if (g.right() <= x + 0.01)
            left = std::max(left, g.right());
        else
            right = std::min(right, g.left());
    }
    const double width = std::min(box.width(), right - left);
    if (width <= 0)
        return box;
    box.setWidth(width);
    box.moveLeft(std::clamp(x, left, right - width));
    return box;
}

// A caption is literal text, so a bracket in it is written twice.
QString literalText(QString text)
{
    return text.replace(QLatin1Char('['), QStringLiteral("[["));
}

} // namespace

QList<std::pair<int, TReportItem>> ItemsForDroppedField(const TReportTemplate &t, int band,
                                                        QPointF posMm,
                                                        const TFieldTree::DraggedField &field)
{
    if (band < 0 || band >= t.bands.size() || field.expression.isEmpty())
        return {};
    const TReportBand &target = t.bands.at(band);
    const double width = t.page.size().width() - t.page.margins.left() - t.page.margins.right();
    const QString bound = QLatin1Char('[') + field.expression + QLatin1Char(']');

    const bool header = target.kind == TBandKind::ReportTitle || target.kind == TBandKind::PageHeader;
    if (!header) {
        TReportItem item = newText(target, posMm, bound, false);
        item.geometry = keptInside(keptBeside(item.geometry, target, width), width, target.height);
        return {{band, item}};
    }

    TReportItem title = newText(target, posMm,
                                literalText(field.caption.isEmpty() ? field.expression : field.caption),
                                true);
    int dataBand = -1;
    for (int i = 0; i < t.bands.size() && dataBand < 0; ++i)
        if (t.bands.at(i).kind == TBandKind::MasterData && !field.dataSet.isEmpty()
            && t.bands.at(i).dataSet.compare(field.dataSet, Qt::CaseInsensitive) == 0)
            dataBand = i;

    if (dataBand < 0) {
        // No rows of that data set below: the value stands beside its caption ("客户: 东方五金").
        QRectF pair(posMm, QSizeF(2 * kDefaultWidthMm, title.geometry.height()));
        pair = keptInside(pair, width, target.height);
        title.geometry.moveTopLeft(pair.topLeft());
        TReportItem value = newText(target, posMm, bound, false);
        value.geometry = QRectF(pair.left() + kDefaultWidthMm, pair.top(), kDefaultWidthMm,
                                title.geometry.height());
        return {{band, title}, {band, value}};
    }

    title.geometry = keptInside(keptBeside(title.geometry, target, width), width, target.height);
    // The column: the value under its title, as wide, on the line of the row's other cells.
    const TReportBand &rows = t.bands.at(dataBand);
    const TReportItem *near = nearestText(rows, {title.geometry.left(), 0});
    TReportItem value = newText(rows, {title.geometry.left(), near ? near->geometry.normalized().top() : 0.0},
                                bound, false);
    value.geometry.setWidth(title.geometry.width());
    value.geometry = keptInside(value.geometry, width, rows.height);
    return {{band, title}, {dataBand, value}};
}
