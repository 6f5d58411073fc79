/*
 * Turns a report template and named data sets into rendered pages. TReportEngine keeps the data
 * sets, a variable resolver and functions stored under upper-case names; prepare() wraps them in a
 * Bindings and runs a fresh Runner. The Runner compiles each band's texts, which collects their
 * aggregates into m_aggregates, then sorts the bands by kind, gives detail footers to their master
 * bands and gives aggregates to the master band that feeds them. It also serves as the expression
 * context: it sets page, pages, line, copyLabel and now, and aggregate() answers from the per-page
 * accumulators that the first pass fills.
 */
#include "platform/report/ReportEngine.h"

#include "platform/dataset/DataSet.h"
#include "platform/report/Expression.h"
#include "platform/report/Layout.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>

// prepare() lays the report out twice. The first pass only places the bands (measuring the
// texts that stretch) and feeds every aggregate the rows it covers, page by page; the second
// knows the page count and every total and subtotal, and draws. Copies repeat the second
// pass with their label: their pages are the same.

namespace {

constexpr double kEdge = 0.01; // mm: an item ending this close to the band's bottom ends there

// Name lookups for compiling and evaluating expressions. It holds references to the engine's
// hashes, so it must not outlive the prepare() call that creates it.
class Bindings : public TExprBindings
{
public:
    Bindings(const QHash<QString, TDataSet *> &dataSets,
             const TReportEngine::VariableResolver &resolver,
             const QHash<QString, TReportEngine::Function> &functions)
        : m_dataSets(dataSets)
        , m_resolver(resolver)
        , m_functions(functions)
    { }

    TDataSet *dataSet(const QString &name) const override
    {
        // Exact names are tried first. The case-insensitive fallback returns whichever matching
        // key the hash yields first, so two names that differ only in case leave the result
        // unspecified.
        if (TDataSet *ds = m_dataSets.value(name))
            return ds;
        for (auto it = m_dataSets.begin(); it != m_dataSets.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return nullptr;
    }
    std::optional<QString> variable(const QString &name) const override
    {
        // Misses are cached as an empty optional as well, so the resolver is asked at most once
        // per name in each prepare().
        const auto cached = m_variables.constFind(name);
        if (cached != m_variables.constEnd())
            return *cached;
        std::optional<QString> value;
        if (m_resolver)
            value = m_resolver(name);
        m_variables.insert(name, value);
        return value;
    }
    // The caller passes the name already upper-cased, matching registerFunction(). The pointer
    // refers into the engine's hash and stays valid only while that hash is unchanged.
    const Function *function(const QString &upperName) const override
    {
        const auto it = m_functions.constFind(upperName);
        return it == m_functions.constEnd() ? nullptr : &*it;
    }

private:
    const QHash<QString, TDataSet *> &m_dataSets;
    const TReportEngine::VariableResolver &m_resolver;
    const QHash<QString, TReportEngine::Function> &m_functions;
    mutable QHash<QString, std::optional<QString>> m_variables;
};

// The rows an aggregate has seen on one page.
struct Accumulator
{
    // The sum holds only values that converted to numbers. rows counts every row fed, count only
    // those with a non-empty value, and a non-empty error makes aggregate() throw.
    double sum = 0;
    int count = 0; // values that were not empty
    int rows = 0;
    QVariant min, max;
    QString error;
};

struct CompiledItem
{
    const TReportItem *item = nullptr;
    TCompiledText text;
    bool measured = false; // stretches with its text
    QFont font;
};

// Only a MasterData band naming a data set gets one. An unknown name yields null, and the band
// then prints once.
struct CompiledBand
{
    const TReportBand *band = nullptr;
    std::vector<CompiledItem> items;
    TDataSet *dataSet = nullptr;
    bool stretches = false;
    std::vector<int> feeds; // the aggregates this master band's rows feed
    std::vector<const CompiledBand *> footers; // detail footers after its last row
};

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

class Runner : public TExprContext
{
public:
    Runner(const TReportTemplate &t, const Bindings &bindings)
        : m_template(t)
    {
        m_pageSize = t.page.size();
        // m_masters, footers and the other lists hold pointers into m_bands and are filled only
        // after this loop, so the reserve plus no later growth keeps those addresses fixed.
        m_bands.reserve(size_t(t.bands.size()));
        for (const TReportBand &b : t.bands)
            m_bands.push_back(compile(b, bindings));

        // Detail footers follow the master band of their data set; one naming none follows the
        // master band before it.
        CompiledBand *lastMaster = nullptr;
        for (CompiledBand &cb : m_bands) {
            switch (cb.band->kind) {
            case TBandKind::MasterData:
                lastMaster = &cb;
                m_masters.push_back(&cb);
                break;
            case TBandKind::DetailFooter: {
                CompiledBand *owner = nullptr;
                // With no data set named, the footer belongs to the nearest master band above it.
                // If none precedes it, lastMaster is null and the footer becomes a loose footer.
                if (cb.band->dataSet.isEmpty()) {
                    owner = lastMaster;
                } else {
                    // The loop does not stop at the first match, so among earlier masters over the
                    // same data set the one nearest the footer wins.
                    for (CompiledBand *m : m_masters)
                        if (m->band->dataSet.compare(cb.band->dataSet, Qt::CaseInsensitive) == 0)
                            owner = m;
                    if (!owner) {
                        // The master band may come after its footer in the template.
                        for (CompiledBand &other : m_bands)
                            if (other.band->kind == TBandKind::MasterData && !owner
                                && other.band->dataSet.compare(cb.band->dataSet, Qt::CaseInsensitive) == 0)
                                owner = &other;
                    }
                }
                // Loose footers are placed once, after all master bands and before the summaries.
                if (owner)
                    owner->footers.push_back(&cb);
                else
                    m_looseFooters.push_back(&cb);
                break;
            }
            case TBandKind::ReportTitle:
                m_titles.push_back(&cb);
                break;
            case TBandKind::Summary:
                m_summaries.push_back(&cb);
                break;
            case TBandKind::PageHeader:
                m_headers.push_back(&cb);
                break;
            case TBandKind::PageFooter:
                m_footers.push_back(&cb);
                break;
            }
        }

        // Each aggregate is fed by the first master band over its data set; one whose data set
        // has no master band sees all of that data set's rows once.
        m_acc.resize(m_aggregates.size());
        for (size_t i = 0; i < m_aggregates.size(); ++i) {
            // Matching compares data set pointers, so the first master in template order over that
            // data set feeds the aggregate.
            const auto it = std::find_if(m_masters.begin(), m_masters.end(), [&](const CompiledBand *m) {
                return m->dataSet == m_aggregates[i].dataSet;
            });
            if (it != m_masters.end())
                (*it)->feeds.push_back(int(i));
            else
                m_unfed.push_back(int(i));
        }

        // The body is the page height minus the top and bottom margins, e.g. 297 − 15 − 10 = 272
        // mm.
        m_setup.bodyHeight = m_pageSize.height() - t.page.margins.top() - t.page.margins.bottom();
        // Every header counts on the first page, but first-page-only ones do not count later. A 15
        // mm header plus a 10 mm first-page-only one gives 25 mm on page one and 15 mm afterwards.
        for (const CompiledBand *h : m_headers) {
            m_setup.firstHeader += h->band->height;
            if (!h->band->firstPageOnly)
                m_setup.otherHeader += h->band->height;
        }
        for (const CompiledBand *f : m_footers)
            (f->band->lastPageOnly ? m_setup.lastFooter : m_setup.everyFooter) += f->band->height;
        // The time is taken once, so every page and copy shows the same moment.
        now = QDateTime::currentDateTime();
    }

    TRenderedReport run()
    {
        TRenderedReport report;
        report.continuous = m_template.page.continuous;

        m_draw = false;
        feedUnfed();
        layout();
        // The page count is known only after the first pass. Setting it before the second pass
        // lets texts such as "page N of M" print the true total.
        pages = m_pageCount;
        computeCarried();

        m_draw = true;
        // With no copy labels there is exactly one copy, with an empty label.
        const QStringList labels = m_template.copyLabels.isEmpty() ? QStringList {QString()}
                                                                   : m_template.copyLabels;
        for (const QString &label : labels) {
            copyLabel = label;
            // Every copy lays out again from an empty page list. The accumulators are left alone
            // because feed() runs only while m_draw is false.
            m_pages.clear();
            layout();
            for (TRenderedPage &p : m_pages)
                p.copyLabel = label;
            report.pages.append(m_pages);
        }
        return report;
    }

    QVariant aggregate(int index) const override
    {
        const TAggregate &a = m_aggregates[size_t(index)];
        const std::vector<Accumulator> &pagesOf = m_acc[size_t(index)];
        // A page number of 0 or less is read as the first page.
        const size_t p = size_t(std::max(0, page - 1));
        if (a.kind == TAggregateKind::Carried)
            return p < m_carried[size_t(index)].size() ? m_carried[size_t(index)][p] : 0.0;
        const Accumulator *acc = nullptr;
        Accumulator total;
        // Page sums and aggregates in page footers read only the accumulator of the current page,
        // or an empty one if nothing was fed there.
        if (a.kind == TAggregateKind::PageSum || a.pageScope) {
            static const Accumulator empty;
            acc = p < pagesOf.size() ? &pagesOf[p] : &empty;
        } else if (m_draw) {
            acc = &m_totals[size_t(index)];
        } else {
            for (const Accumulator &x : pagesOf)
                merge(&total, x);
            acc = &total;
        }
        if (!acc->error.isEmpty())
            throw EExpressionError(acc->error);
        switch (a.kind) {
        case TAggregateKind::Sum:
        case TAggregateKind::PageSum:
            return acc->sum;
        case TAggregateKind::Count:
            // Count with an argument counts non-empty values, and without one it counts rows.
            return a.argument ? acc->count : acc->rows;
        case TAggregateKind::Avg:
            // The average divides by the non-empty values only. Values 4, empty and 8 give sum 12,
            // count 2 and average 6, while rows is 3; with no values the result is an invalid
            // QVariant.
            return acc->count ? QVariant(acc->sum / acc->count) : QVariant();
        case TAggregateKind::Min:
            return acc->min;
        case TAggregateKind::Max:
            return acc->max;
        case TAggregateKind::Carried:
            break;
        }
        return {};
    }

    // Filled by TCompiledText::compile while the constructor compiles the bands. Its indexes are
    // the ones that aggregate(), feed(), m_acc and feeds use.
    std::vector<TAggregate> m_aggregates;

private:
    const TReportTemplate &m_template;
    QSizeF m_pageSize;
    std::vector<CompiledBand> m_bands;
    std::vector<CompiledBand *> m_masters, m_titles, m_summaries, m_headers, m_footers, m_looseFooters;
    std::vector<int> m_unfed;
    TPageBreaker::Setup m_setup;
    int m_pageCount = 1;
    bool m_draw = false;
    QList<TRenderedPage> m_pages;
    // Per aggregate, per page of a copy.
    std::vector<std::vector<Accumulator>> m_acc;
    // For each aggregate and page, the sum of all pages before it.
    std::vector<std::vector<double>> m_carried;
    std::vector<Accumulator> m_totals; // over the whole report, known after the first pass

    CompiledBand compile(const TReportBand &b, const Bindings &bindings)
    {
        CompiledBand cb;
        cb.band = &b;
        if (b.kind == TBandKind::MasterData && !b.dataSet.isEmpty())
            cb.dataSet = bindings.dataSet(b.dataSet);
        // Texts in page footers compile their aggregates as page-scoped, so they read per-page
        // accumulators.
        const bool pageScope = b.kind == TBandKind::PageFooter;
        for (const TReportItem &it : b.items) {
            CompiledItem ci;
            ci.item = &it;
            if (it.kind == TItemKind::Text)
                ci.text = TCompiledText::compile(it.text, bindings, &m_aggregates, pageScope);
            ci.measured = it.kind == TItemKind::Text && it.stretch;
            if (ci.measured) {
                // Only measured items get a font, built by ReportText::font so that wrap() and
                // heightMm() measure the text the way the layout expects.
                ci.font = ReportText::font(it.fontFamily, it.fontSize, it.bold, it.italic);
                cb.stretches = true;
            }
            cb.items.push_back(std::move(ci));
        }
        return cb;
    }

    static void merge(Accumulator *into, const Accumulator &x)
    {
        into->sum += x.sum;
        into->count += x.count;
        into->rows += x.rows;
        // The first error found is the one kept.
        if (into->error.isEmpty())
            into->error = x.error;
        // Empty values never become a minimum or maximum.
        if (!isNullValue(x.min) && (isNullValue(into->min) || lessThan(x.min, into->min)))
            into->min = x.min;
        if (!isNullValue(x.max) && (isNullValue(into->max) || lessThan(into->max, x.max)))
            into->max = x.max;
    }

    static bool lessThan(const QVariant &a, const QVariant &b)
    {
        // Values that QVariant cannot order return Unordered, so they never replace an existing
        // minimum or maximum.
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    }

    // Adds the current row of an aggregate's data set to the page's accumulator.
    void feed(int index, int pageIndex)
    {
        std::vector<Accumulator> &pagesOf = m_acc[size_t(index)];
        // The per-page list grows on demand. Pages that received no rows stay as default, empty
        // accumulators.
        if (pagesOf.size() <= size_t(pageIndex))
            pagesOf.resize(size_t(pageIndex) + 1);
        Accumulator &acc = pagesOf[size_t(pageIndex)];
        const TAggregate &a = m_aggregates[size_t(index)];
        // Rows are counted before anything else, so an aggregate with no argument counts every
        // row.
        ++acc.rows;
        if (!a.argument)
            return;
        QVariant v;
        try {
            v = a.argument->eval(*this);
        } catch (const EExpressionError &e) {
            acc.error = e.message();
            return;
        } catch (const std::exception &e) {
            acc.error = QString::fromUtf8(e.what());
            return;
        }
        if (isNullValue(v))
            return;
        ++acc.count;
        if (a.kind == TAggregateKind::Min || a.kind == TAggregateKind::Max) {
            // Strings that parse as numbers are compared as numbers, so "9" is less than "10"
            // rather than greater.
            if (v.typeId() == QMetaType::QString) {
                bool ok = false;
                const double d = v.toString().toDouble(&ok);
                if (ok)
                    v = d;
            }
            if (isNullValue(acc.min) || lessThan(v, acc.min))
                acc.min = v;
            if (isNullValue(acc.max) || lessThan(acc.max, v))
                acc.max = v;
            return;
        }
        // Count needs no numeric value.
        if (a.kind == TAggregateKind::Count)
            return;
        bool ok = true;
        // Strings are trimmed first, so " 12.5 " adds 12.5. A value that does not convert records
        // an error naming it and leaves the sum unchanged.
        const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                          : v.toDouble(&ok);
        if (!ok)
            acc.error = QStringLiteral("\"%1\" 不是数字，不能合计").arg(v.toString());
        else
            acc.sum += d;
    }

    template<typename F>
    static void forEachRow(TDataSet *ds, F &&f)
    {
        // A null or inactive data set is skipped.
        if (!ds || !ds->Active())
            return;
        ds->DisableControls();
        const TBookmark mark = ds->GetBookmark();
        // The scope guard moves the cursor back to the saved row, if it is still valid, and
        // re-enables controls even when f throws.
        const auto restore = qScopeGuard([&] {
            if (ds->BookmarkValid(mark))
                ds->GotoBookmark(mark);
            ds->EnableControls();
        });
        for (ds->First(); !ds->Eof(); ds->Next())
            f();
    }

    void feedUnfed()
    {
        for (int index : m_unfed) {
            // Aggregates with no feeding master see every row once, counted on page 1.
            page = 1;
            forEachRow(m_aggregates[size_t(index)].dataSet, [&] { feed(index, 0); });
        }
    }

    void computeCarried()
    {
        // Totals merge every page. With page sums 10, 20 and 5 the carried values are 0, 10 and
        // 30, and the total sum is 35.
        m_carried.assign(m_acc.size(), {});
        m_totals.assign(m_acc.size(), {});
        for (size_t i = 0; i < m_acc.size(); ++i) {
            for (const Accumulator &x : m_acc[i])
                merge(&m_totals[i], x);
            double running = 0;
            for (int p = 0; p < m_pageCount; ++p) {
                m_carried[i].push_back(running);
                if (size_t(p) < m_acc[i].size())
                    running += m_acc[i][size_t(p)].sum;
            }
        }
    }

    TRenderedPage &pageAt(int index)
    {
        // Missing pages are created up to the index, each with the template's size and background.
        while (m_pages.size() <= index) {
            TRenderedPage p;
            p.size = m_pageSize;
            p.background = m_template.page.background;
            m_pages.append(p);
        }
        return m_pages[index];
    }

    void layout()
    {
        // Bands go to the breaker in a fixed order: titles, then masters in template order, then
        // loose footers, then summaries. beginBody() separates the titles from the body.
        TPageBreaker breaker(m_setup);
        line = 0;
        for (const CompiledBand *b : m_titles)
            put(*b, breaker);
        breaker.beginBody();
        for (const CompiledBand *m : m_masters)
            master(*m, breaker);
        for (const CompiledBand *f : m_looseFooters)
            put(*f, breaker);
        for (const CompiledBand *s : m_summaries)
            put(*s, breaker);
        breaker.finish();
        m_pageCount = breaker.pageCount();
        // The first pass stops here. Headers and footers have fixed heights already reserved in
        // m_setup, so they are not needed to count pages.
        if (!m_draw)
            return;

        // Headers and footers, now that every page is known.
        const double left = m_template.page.margins.left();
        const double top = m_template.page.margins.top();
        line = 0;
        for (int p = 0; p < m_pageCount; ++p) {
            page = p + 1;
            TRenderedPage &out = pageAt(p);
            const TPageBreaker::PageFrame frame = breaker.frame(p);
            // A negative headerY leaves that page without headers.
            if (frame.headerY >= 0) {
                double y = frame.headerY;
                for (const CompiledBand *h : m_headers) {
                    // Headers are drawn at their designed height with no growth. First-page-only
                    // headers appear only on page 0.
                    if (p > 0 && h->band->firstPageOnly)
                        continue;
                    draw(*h, out, QPointF(left, top + y), h->band->height, 0, {}, false);
                    y += h->band->height;
                }
            }
            double y = frame.footerY;
            for (const CompiledBand *f : m_footers) {
                // Last-page-only footers appear only on the final page.
                if (f->band->lastPageOnly && p != m_pageCount - 1)
                    continue;
                draw(*f, out, QPointF(left, top + y), f->band->height, 0, {}, false);
                y += f->band->height;
            }
        }
    }

    void master(const CompiledBand &m, TPageBreaker &breaker)
    {
        // A zero or negative row limit means no limit.
        const int perPage = std::max(0, m.band->rowsPerPage);
        int lastPage = -1;
        int onPage = 0;
        // Counts rows on the page they were placed on, restarting at 0 when the page changes.
        auto placed = [&](int p) {
            if (p != lastPage) {
                lastPage = p;
                onPage = 0;
            }
            ++onPage;
        };
        line = 0;
        if (!m.dataSet) {
            // A band without a data set prints once.
            line = 1;
            placed(put(m, breaker).page);
        } else {
            forEachRow(m.dataSet, [&] {
                ++line;
                // With rowsPerPage 5, the sixth row starts a new page, but only if the fifth row
                // went to the page the breaker is still on.
                if (perPage > 0 && onPage >= perPage && lastPage == breaker.page())
                    breaker.newPage();
                const TPageBreaker::Placement p = put(m, breaker);
                placed(p.page);
                // Rows feed only in the first pass, and into the page where the row was placed.
                // page is set first so that an argument that uses it sees that page.
                if (!m_draw)
                    for (int index : m.feeds) {
                        page = p.page + 1;
                        feed(index, p.page);
                    }
            });
        }
        // If the breaker has moved past the last row's page, that page is counted as empty. Blank
        // rows are then added until the limit is reached or the room runs out; 23 rows at 10 per
        // page leave 3 rows plus up to 7 blanks. The 1e-6 absorbs rounding in the remaining room.
        if (perPage > 0) {
            if (lastPage != breaker.page())
                onPage = 0;
            while (onPage < perPage && breaker.remaining() + 1e-6 >= m.band->height) {
                placed(put(m, breaker, true).page);
            }
        }
        // Detail footers follow the rows and any blank rows.
        for (const CompiledBand *f : m.footers)
            put(*f, breaker);
    }

    // Places a band (its texts measured if it stretches) and draws it in the second pass.
    TPageBreaker::Placement put(const CompiledBand &cb, TPageBreaker &breaker, bool blank = false)
    {
        // Growth is the largest extra height any measured text needs, and never negative. An 8 mm
        // item whose text needs 13 mm makes the band 5 mm taller.
        double height = cb.band->height;
        double grow = 0;
        std::vector<QString> wrapped;
        std::vector<char> wrappedError;
        if (cb.stretches && !blank) {
            // Texts are measured with the page the breaker is on before this band is placed.
            page = breaker.page() + 1;
            wrapped.resize(cb.items.size());
            wrappedError.assign(cb.items.size(), 0);
            for (size_t i = 0; i < cb.items.size(); ++i) {
                const CompiledItem &ci = cb.items[i];
                if (!ci.measured)
                    continue;
                bool error = false;
                const QString text = ci.text.evaluate(*this, ci.item->displayFormat, &error);
                const QStringList lines = ReportText::wrap(text, ci.font, ci.item->geometry.width());
                // The measured line breaks are kept and drawn as they are, so the drawn text
                // matches the height reserved for it.
                wrapped[i] = lines.join(QLatin1Char('\n'));
                wrappedError[i] = error;
                const double need = ReportText::heightMm(int(lines.size()), ci.font);
                grow = std::max(grow, need - ci.item->geometry.height());
            }
            height += grow;
        }
        // The returned height can be less than the requested one when the band is cut at the page
        // end, and draw() uses it as the clip.
        const TPageBreaker::Placement p = breaker.place(height);
        if (m_draw) {
            page = p.page + 1;
            // Item positions are millimetres within the band, so the origin adds the page margins
            // and the band's y.
            const QPointF origin(m_template.page.margins.left(), m_template.page.margins.top() + p.y);
            draw(cb, pageAt(p.page), origin, p.height, grow, wrapped, blank, &wrappedError);
        }
        return p;
    }

    void draw(const CompiledBand &cb, TRenderedPage &out, QPointF origin, double clip, double grow,
              const std::vector<QString> &wrapped, bool blank,
              const std::vector<char> *wrappedError = nullptr)
    {
        const double bandHeight = cb.band->height;
        for (size_t i = 0; i < cb.items.size(); ++i) {
            const CompiledItem &ci = cb.items[i];
            const TReportItem &it = *ci.item;
            QRectF g = it.geometry;
            // Either end of a line, or the bottom of a box, lying at the band's bottom within
            // kEdge counts as reaching it.
            const bool reachesBottom = std::max(g.top(), g.bottom()) >= bandHeight - kEdge;
            if (grow > 0) {
                // The +1 in qFuzzyCompare lets a line at y = 0 still compare as flat. A line whose
                // top end sits at the bottom has its top moved down instead.
                if (it.kind == TItemKind::Line) {
                    // A rule along the bottom moves down; a line down to the bottom lengthens.
                    if (qFuzzyCompare(g.top() + 1, g.bottom() + 1) && reachesBottom)
                        g.translate(0, grow);
                    else if (g.bottom() >= bandHeight - kEdge)
                        g.setBottom(g.bottom() + grow);
                    else if (g.top() >= bandHeight - kEdge)
                        g.setTop(g.top() + grow);
                } else if (reachesBottom) {
                    // Items touching the bottom stretch with the band, so framed cells in one row
                    // stay the same height.
                    g.setHeight(g.height() + grow);
                } else if (ci.measured) {
                    // A measured text not at the bottom grows only to its own lines, e.g. three
                    // lines where it was designed for one.
                    const double need = ReportText::heightMm(int(wrapped[i].count(QLatin1Char('\n')) + 1), ci.font);
                    g.setHeight(std::max(g.height(), need));
                }
            }
            // A band cut at the page end loses what lies below the cut.
            if (std::min(g.top(), g.bottom()) >= clip - kEdge && clip < bandHeight + grow - kEdge)
                continue;
            // Boxes are shortened to the cut, while lines keep their full length.
            if (it.kind != TItemKind::Line && g.bottom() > clip)
                g.setBottom(clip);

            TPrimitive p;
            p.rect = g.translated(origin);
            bool preWrapped = false;
            switch (it.kind) {
            case TItemKind::Text:
                p.kind = TPrimitive::Text;
                // Blank rows keep only texts with a frame or fill, so the ruling continues down
                // the page without text.
                if (blank) {
                    if (!it.frame.any() && !it.fill.isValid())
                        continue;
                } else if (!wrapped.empty() && ci.measured) {
                    p.text = wrapped[i];
                    p.isError = wrappedError && (*wrappedError)[i];
                    preWrapped = true;
                } else {
                    bool error = false;
                    // Unmeasured texts are evaluated here in the drawing pass, with page already
                    // set for this band.
                    p.text = ci.text.evaluate(*this, it.displayFormat, &error);
                    p.isError = error;
                }
                p.fontFamily = it.fontFamily;
                p.fontSize = it.fontSize;
                p.bold = it.bold;
                p.italic = it.italic;
                p.underline = it.underline;
                p.alignment = int(it.alignment);
                // Text the layout broke into lines is drawn as broken: a device that measures
                // a line a hair wider must not wrap it again (a stray character on a line of
                // its own), and the row's height was made for these lines.
                p.wordWrap = !preWrapped && (it.wordWrap || it.stretch);
                p.color = it.color;
                p.fill = it.fill;
                // Frame bits follow TPrimitive's layout: 1 left, 2 top, 4 right, 8 bottom.
                p.frameSides = frameBits(it.frame);
                p.lineWidth = it.frame.width;
                p.frameColor = it.frame.color;
                break;
            case TItemKind::Line:
                p.kind = TPrimitive::Line;
                p.color = it.color;
                p.frameColor = it.color;
                p.lineWidth = it.lineWidth;
                break;
            case TItemKind::Rect:
                p.kind = TPrimitive::Rect;
                p.fill = it.fill;
                // A rectangle without chosen sides is framed all round with its own line.
                p.frameSides = it.frame.any() ? frameBits(it.frame) : 0xF;
                p.lineWidth = it.frame.any() ? it.frame.width : it.lineWidth;
                p.frameColor = it.frame.any() ? it.frame.color : it.color;
                p.color = it.color;
                break;
            case TItemKind::Image:
                // Blank rows never show images.
                if (blank)
                    continue;
                p.kind = TPrimitive::Image;
                p.image = it.image;
                p.keepAspect = it.keepAspect;
                break;
            }
            out.items.append(std::move(p));
        }
    }

    static int frameBits(const TFrame &f)
    {
        return (f.left ? 1 : 0) | (f.top ? 2 : 0) | (f.right ? 4 : 0) | (f.bottom ? 8 : 0);
    }
};

} // namespace

TReportEngine::TReportEngine() = default;
TReportEngine::~TReportEngine() = default;

void TReportEngine::addDataSet(const QString &name, TDataSet *dataSet)
{
    // A name keeps its first position in dataSetNames(). Adding it again only replaces the data
    // set.
    if (!m_dataSets.contains(name))
        m_order.append(name);
    m_dataSets.insert(name, dataSet);
}

void TReportEngine::clearDataSets()
{
    m_dataSets.clear();
    m_order.clear();
}

TDataSet *TReportEngine::dataSet(const QString &name) const
{
    // Unlike Bindings::dataSet(), this lookup matches the exact case only.
    return m_dataSets.value(name);
}

QStringList TReportEngine::dataSetNames() const
{
    return m_order;
}

QStringList TReportEngine::functionNames() const
{
    QStringList names = m_functions.keys();
    names.sort(Qt::CaseInsensitive);
    return names;
}

void TReportEngine::registerFunction(const QString &name, Function function)
{
    // Stored upper-cased to match the lookup in Bindings::function().
    m_functions.insert(name.toUpper(), std::move(function));
}

TRenderedReport TReportEngine::prepare()
{
    // A new Runner is created on each call, so no page, aggregate or cursor state carries over
    // from an earlier prepare().
    const Bindings bindings(m_dataSets, m_resolver, m_functions);
    Runner runner(m_template, bindings);
    return runner.run();
}
