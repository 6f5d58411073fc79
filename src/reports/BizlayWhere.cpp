// Criteria sets and the condition text the views build from them.

#include "reports/Bizlay.h"

#include <QHash>

namespace {

// The escape character of every like pattern built here: neither engine gives it a meaning of
// its own inside a string literal, unlike the backslash.
const QChar escapeChar = QLatin1Char('!');

// Puts the escape character before each '!', '%' and '_' so that each one matches itself in a like
// pattern. For example, "50%_a!" becomes "50!%!_a!!". The other characters are copied unchanged.
QString escapeLike(const QString &text)
{
    QString out;
    // Leaves room for a few escapes. Longer results simply grow the string.
    out.reserve(text.size() + 4);
    for (const QChar ch : text) {
        if (ch == escapeChar || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += escapeChar;
        out += ch;
    }
    return out;
}

// Builds "column like :param escape '!'". The '!' written in this literal must stay the same as
// escapeChar, or escaped patterns stop matching.
QString likeClause(const QString &column, const QString &param)
{
    return QStringLiteral("%1 like %2 escape '!'").arg(column, param);
}

// A missing field, a null value and an empty string all mean the criterion was left blank, so no
// condition is added.
bool hasText(const TField *field)
{
    return field && !field->IsNull() && !field->AsString().isEmpty();
}

} // namespace

// Lowercases the text before escaping so it pairs with the lower(column) that addContains compares
// against. For example, "AB_1" becomes "%ab!_1%".
QString SqlContainsPattern(const QString &text)
{
    return QLatin1Char('%') + escapeLike(text.toLower()) + QLatin1Char('%');
}

// Keeps the case and anchors only the start. For example, "01" becomes "01%", which matches "01"
// itself and every value that begins with "01".
QString SqlStartsWithPattern(const QString &text)
{
    return escapeLike(text) + QLatin1Char('%');
}

// ---------------------------------------------------------------------------------------------

TSqlConditions::TSqlConditions(QString prefix)
    : m_prefix(std::move(prefix))
{ }

// Parameter names are the prefix plus a running count that starts at 1, so prefix "h" gives :h1,
// :h2 and so on. Params stores each name without the colon; the placeholder returned for the SQL
// text has it. Distinct prefixes keep names apart when two sets are merged, as headerList does.
QString TSqlConditions::bind(const QVariant &value)
{
    const QString name = m_prefix + QString::number(++m_next);
    Params.append({name, value});
    return QLatin1Char(':') + name;
}

// Each condition is joined with a leading " and ". So non-empty Text always starts with those five
// characters, and headerList strips them with mid(5).
void TSqlConditions::append(const QString &condition, const TDBParameters &params)
{
    Text += QStringLiteral(" and ") + condition;
    Params += params;
}

// The date is written into the text as a literal from gDatabase->SqlDate rather than bound, and
// the time part is dropped. op is placed between the column and the literal, for example BizDate>=
// followed by the date.
void TSqlConditions::addDate(const TField *field, const QString &column, const QString &op)
{
    if (!field || field->IsNull())
        return;
    append(column + op + gDatabase->SqlDate(field->AsDateTime().date()));
}

// A null key or a key of zero or below means "any", and no condition is added. A valid key is
// written into the text as a number, for example ClientId=7.
void TSqlConditions::addKey(const TField *field, const QString &column)
{
    if (!field || field->IsNull() || field->AsInteger() <= 0)
        return;
    append(column + QLatin1Char('=') + QString::number(field->AsInteger()));
}

// The pattern is bound as a parameter, so the typed text never becomes part of the SQL itself.
void TSqlConditions::addContains(const TField *field, const QString &column)
{
    if (!hasText(field))
        return;
    // Case is ignored as the firm's search codes are typed: "abc" finds "ABC" on both engines.
    Text += QStringLiteral(" and ")
            + likeClause(QStringLiteral("lower(%1)").arg(column),
                         bind(SqlContainsPattern(field->AsString())));
}

// Compares the column as stored, with no lowercasing. A typed prefix must therefore match in case.
void TSqlConditions::addStartsWith(const TField *field, const QString &column)
{
    if (!hasText(field))
        return;
    Text += QStringLiteral(" and ")
            + likeClause(column, bind(SqlStartsWithPattern(field->AsString())));
}

// Filters the lines through their goods. With wareColumn "Name" the result reads: and WareId in
// (select Id from ware where lower(Name) like :p1 escape '!'), where p stands for the set's
// prefix.
void TSqlConditions::addWareContains(const TField *field, const QString &wareColumn)
{
    if (!hasText(field))
        return;
    Text += QStringLiteral(" and WareId in (select Id from ware where %1)")
                    .arg(likeClause(QStringLiteral("lower(%1)").arg(wareColumn),
                                    bind(SqlContainsPattern(field->AsString()))));
}

// The field's text is a class path used as a prefix. The result keeps lines whose goods' ClassId
// starts with it, that is, the class and all classes below it.
void TSqlConditions::addWareClass(const TField *field)
{
    if (!hasText(field))
        return;
    Text += QStringLiteral(" and WareId in (select Id from ware where %1)")
                    .arg(likeClause(QStringLiteral("ClassId"),
                                    bind(SqlStartsWithPattern(field->AsString()))));
}

// ---------------------------------------------------------------------------------------------

void TWhereSet::Commit()
{
    // Posts the pending edit so the values just typed are the ones the conditions read. Every
    // condition builder below calls this first. An inactive set has nothing to post.
    if (DataSet()->Active())
        DataSet()->UpdateRecord();
}

// A field keeps the label given here. Only a field whose label still equals its name gets a
// caption in start().
TDateTimeField *TWhereSet::dateField(const QString &name, const QString &label)
{
    return AddField<TDateTimeField>(name, {.label = label});
}

TWideStringField *TWhereSet::textField(const QString &name, int size, const QString &label)
{
    return AddField<TWideStringField>(name, {.size = size, .label = label});
}

TWareClassIdFld *TWhereSet::classField(TWareIdFld *ware)
{
    // The goods key's own class path keeps its name; the class key's is renamed. The goods
    // lookup steps aside while the class key makes its fields, which carry the same name.
    TField *warePath = ware ? ware->ClassPathFld : nullptr;
    // The goods lookup's path field is moved aside before the class key is built, because the
    // class key's constructor makes a field with the same name.
    if (warePath)
        warePath->setFieldName(QStringLiteral("WareClassPath~"));
    auto *cls = new TWareClassIdFld(DataSet());
    // The class key's path takes another name so it can live beside the goods path once that path
    // gets its own name back below.
    cls->PathFld->setFieldName(QStringLiteral("WareClassPathX"));
    if (warePath)
        warePath->setFieldName(QStringLiteral("WareClassPath"));
    return cls;
}

void TWhereSet::start()
{
    // The criteria are printed beside a report's result as "caption: value" lines: a field
    // without a caption of its own gets a Chinese one, and a key is left to the lookup that
    // names what it chose.
    static const QHash<QString, QString> captions = {
            {QStringLiteral("BeginDate"), QStringLiteral("日期(始)")},
            {QStringLiteral("EndDate"), QStringLiteral("日期(止)")},
            {QStringLiteral("TimeLimit"), QStringLiteral("交货期限")},
            {QStringLiteral("Code"), QStringLiteral("编号")},
            {QStringLiteral("BillCode"), QStringLiteral("单号")},
            {QStringLiteral("UserCode"), QStringLiteral("单号")},
            {QStringLiteral("BatchNo"), QStringLiteral("批号")},
            {QStringLiteral("WareCode"), QStringLiteral("货号")},
            {QStringLiteral("WareLookId"), QStringLiteral("助查码")},
            {QStringLiteral("WareName"), QStringLiteral("品名")},
            {QStringLiteral("WareCodeX"), QStringLiteral("货号")},
            {QStringLiteral("WareLookIdX"), QStringLiteral("助查码")},
            {QStringLiteral("WareNameX"), QStringLiteral("品名")},
            {QStringLiteral("Note"), QStringLiteral("备注")},
    };
    // Lookup and calculated fields are skipped, and so is any field whose label differs from its
    // name, since that label was set on purpose.
    for (TField *f : DataSet()->Fields()) {
        if (f->FieldKind() != TFieldKind::Data || f->DisplayLabel() != f->FieldName())
            continue;
        const auto caption = captions.constFind(f->FieldName());
        // A field with no entry in the table but whose name ends in "Id" is a bare key. It is
        // hidden, so the lookup that names the chosen entry is what appears.
        if (caption != captions.constEnd())
            f->setDisplayLabel(*caption);
        else if (f->FieldName().endsWith(QLatin1String("Id")))
            f->setVisible(false);
    }
    // The data set is created only after every field exists, so each constructor must call start()
    // last. Append then gives the single blank record that holds the criteria.
    CreateDataSet();
    DataSet()->Append();
}

// Does nothing while the set is inactive. Otherwise it puts the record into edit mode and nulls
// each data field not listed in keep.
void TWhereSet::clearFields(const QList<TField *> &keep)
{
    TDataSet *ds = DataSet();
    if (!ds->Active())
        return;
    if (ds->State() != TDataSetState::Insert && ds->State() != TDataSetState::Edit)
        ds->Edit();
    for (TField *f : ds->Fields()) {
        if (f->FieldKind() == TFieldKind::Data && !keep.contains(f))
            f->Clear();
    }
}

TSaleWhere::TSaleWhere()
{
    BeginDateFld = dateField(QStringLiteral("BeginDate"), QStringLiteral("订单日期(始)"));
    EndDateFld = dateField(QStringLiteral("EndDate"), QStringLiteral("订单日期(止)"));
    ClientIdFld = new TClientIdFld(DataSet());
    HouseIdFld = new THouseIdFld(DataSet());
    SalemanIdFld = new TSalemanIdFld(DataSet());
    WareIdFld = new TWareIdFld(DataSet());
    TypeIdFld = new TSaleTypeIdFld(DataSet());
    // Must come after WareIdFld is made, because classField renames that key's class path field
    // while it works.
    WareClassIdFld = classField(WareIdFld);
    WareCodeFld = textField(QStringLiteral("WareCodeX"), 50, QStringLiteral("货号"));
    WareLookIdFld = textField(QStringLiteral("WareLookIdX"), 50, QStringLiteral("助查码"));
    WareNameFld = textField(QStringLiteral("WareNameX"), 50, QStringLiteral("品名"));
    UserCodeFld = textField(QStringLiteral("UserCode"), 20, QStringLiteral("单号"));
    start();
}

void TSaleWhere::Clear()
{
    clearFields();
}

TOrderWhere::TOrderWhere()
{
    BeginDateFld = dateField(QStringLiteral("BeginDate"), QStringLiteral("订单日期(始)"));
    EndDateFld = dateField(QStringLiteral("EndDate"), QStringLiteral("订单日期(止)"));
    ClientIdFld = new TClientIdFld(DataSet());
    HouseIdFld = new THouseIdFld(DataSet());
    SalemanIdFld = new TSalemanIdFld(DataSet());
    WareIdFld = new TWareIdFld(DataSet());
    TypeIdFld = new TOrderTypeIdFld(DataSet());
    WareClassIdFld = classField(WareIdFld);
    WareCodeFld = textField(QStringLiteral("WareCodeX"), 50, QStringLiteral("货号"));
    WareLookIdFld = textField(QStringLiteral("WareLookIdX"), 50, QStringLiteral("助查码"));
    WareNameFld = textField(QStringLiteral("WareNameX"), 50, QStringLiteral("品名"));
    UserCodeFld = textField(QStringLiteral("UserCode"), 20, QStringLiteral("单号"));
    UnFinishedFld = AddField<TBooleanField>(QStringLiteral("UnFinished"),
                                            {.label = QStringLiteral("未完成")});
    TimeLimitFld = dateField(QStringLiteral("TimeLimit"), QStringLiteral("交货期限"));
    start();
    // The default can only be written after start(), once the record exists. Clear sets it again
    // because clearFields leaves it null.
    UnFinishedFld->setAsBoolean(false);
}

void TOrderWhere::Clear()
{
    clearFields();
    UnFinishedFld->setAsBoolean(false);
}

TPlanWhere::TPlanWhere()
{
    BeginDateFld = dateField(QStringLiteral("BeginDate"));
    EndDateFld = dateField(QStringLiteral("EndDate"));
    TimeLimitFld = dateField(QStringLiteral("TimeLimit"));
    HouseIdFld = new THouseIdFld(DataSet());
    CodeFld = textField(QStringLiteral("Code"), 50);
    BatchNoFld = textField(QStringLiteral("BatchNo"), 50);
    WareCodeFld = textField(QStringLiteral("WareCode"), 50);
    WareLookIdFld = textField(QStringLiteral("WareLookId"), 50);
    WareNameFld = textField(QStringLiteral("WareName"), 50);
    // The plan criteria have no goods key, so classField has nothing to rename.
    WareClassIdFld = classField(nullptr);
    start();
}

void TPlanWhere::Clear()
{
    // Clearing the plan criteria keeps the chosen class.
    clearFields({WareClassIdFld});
}

TQuotationWhere::TQuotationWhere()
{
    BeginDateFld = dateField(QStringLiteral("BeginDate"));
    EndDateFld = dateField(QStringLiteral("EndDate"));
    HouseIdFld = new THouseIdFld(DataSet());
    ClientIdFld = new TClientIdFld(DataSet());
    SalemanIdFld = new TSalemanIdFld(DataSet());
    CodeFld = textField(QStringLiteral("Code"), 50);
    BillCodeFld = textField(QStringLiteral("BillCode"), 50);
    WareIdFld = new TWareIdFld(DataSet());
    WareClassIdFld = classField(WareIdFld);
    WareCodeFld = textField(QStringLiteral("WareCodeX"), 50);
    WareLookIdFld = textField(QStringLiteral("WareLookIdX"), 50);
    WareNameFld = textField(QStringLiteral("WareNameX"), 50);
    NoteFld = textField(QStringLiteral("Note"), 50);
    start();
}

void TQuotationWhere::Clear()
{
    clearFields();
}

TShldinWhere::TShldinWhere()
{
    BeginDateFld = dateField(QStringLiteral("BeginDate"));
    EndDateFld = dateField(QStringLiteral("EndDate"));
    ClientIdFld = new TClientIdFld(DataSet());
    start();
}

// ---------------------------------------------------------------------------------------------

namespace Conditions {

namespace {

const QString BizDate = QStringLiteral("BizDate");
const QString GreaterEq = QStringLiteral(">=");
const QString LessEq = QStringLiteral("<=");

// The period of the documents asked for, first day and last day included.
template<class Where>
void addPeriod(TSqlConditions &c, Where *w)
{
    // Either bound may be blank, which leaves that end of the period open.
    c.addDate(w->BeginDateFld, BizDate, GreaterEq);
    c.addDate(w->EndDateFld, BizDate, LessEq);
}

// The customer, warehouse and salesman asked for, in this order.
template<class Where>
void addParties(TSqlConditions &c, Where *w)
{
    c.addKey(w->ClientIdFld, QStringLiteral("ClientId"));
    c.addKey(w->HouseIdFld, QStringLiteral("HouseId"));
    c.addKey(w->SalemanIdFld, QStringLiteral("SalemanId"));
}

// Adds class, then number, look-up code and name. Each one is its own subquery on ware, and all
// are joined with "and".
void wareText(TSqlConditions &c, TField *cls, TField *code, TField *lookId, TField *name)
{
    c.addWareClass(cls);
    c.addWareContains(code, QStringLiteral("Code"));
    c.addWareContains(lookId, QStringLiteral("LookId"));
    c.addWareContains(name, QStringLiteral("Name"));
}

// The order criteria. The order list takes the paper number as the execution details do:
// the order finder shows its "单号" box, and a criterion shown but ignored lists wrong orders.
TSqlConditions orderLines(TOrderWhere *w, const QString &prefix)
{
    // With no criteria set, the result is empty, so the caller adds no condition.
    TSqlConditions c(prefix);
    if (!w)
        return c;
    w->Commit();
    addPeriod(c, w);
    addParties(c, w);
    c.addKey(w->WareIdFld, QStringLiteral("WareId"));
    // Keeps orders whose deadline falls on or before the date asked for.
    c.addDate(w->TimeLimitFld, QStringLiteral("TimeLimit"), LessEq);
    c.addKey(w->TypeIdFld, QStringLiteral("TypeId"));
    // The typed paper number is matched anywhere inside OldCode, ignoring case.
    c.addContains(w->UserCodeFld, QStringLiteral("OldCode"));
    wareText(c, w->WareClassIdFld, w->WareCodeFld, w->WareLookIdFld, w->WareNameFld);
    return c;
}

} // namespace

TSqlConditions SaleLines(TSaleWhere *w, const QString &prefix)
{
    TSqlConditions c(prefix);
    if (!w)
        return c;
    w->Commit();
    addPeriod(c, w);
    addParties(c, w);
    c.addKey(w->TypeIdFld, QStringLiteral("TypeId"));
    c.addKey(w->WareIdFld, QStringLiteral("WareId"));
    wareText(c, w->WareClassIdFld, w->WareCodeFld, w->WareLookIdFld, w->WareNameFld);
    return c;
}

// Only the period is used; every other criterion in the set is left out.
TSqlConditions SalePeriod(TSaleWhere *w, const QString &prefix)
{
    TSqlConditions c(prefix);
    if (!w)
        return c;
    w->Commit();
    addPeriod(c, w);
    return c;
}

TSqlConditions OrderProgress(TOrderWhere *w, const QString &prefix)
{
    return orderLines(w, prefix);
}

TSqlConditions OrderBills(TOrderWhere *w, const QString &prefix)
{
    return orderLines(w, prefix);
}

// Only the period, the parties and the goods class are used here. The goods key and the goods text
// fields are not applied.
TSqlConditions OrderWares(TOrderWhere *w, const QString &prefix)
{
    TSqlConditions c(prefix);
    if (!w)
        return c;
    w->Commit();
    addPeriod(c, w);
    addParties(c, w);
    c.addWareClass(w->WareClassIdFld);
    return c;
}

// Only the start date is read, so every plan line from that day on counts. The warehouse,
// deadline, code, batch and goods follow it.
TSqlConditions PlanProgress(TPlanWhere *w, const QString &prefix)
{
    TSqlConditions c(prefix);
    if (!w)
        return c;
    w->Commit();
    c.addDate(w->BeginDateFld, BizDate, GreaterEq);
    c.addKey(w->HouseIdFld, QStringLiteral("HouseId"));
    c.addDate(w->TimeLimitFld, QStringLiteral("TimeLimit"), LessEq);
    c.addContains(w->CodeFld, QStringLiteral("Code"));
    c.addContains(w->BatchNoFld, QStringLiteral("BatchNo"));
    wareText(c, w->WareClassIdFld, w->WareCodeFld, w->WareLookIdFld, w->WareNameFld);
    return c;
}

// Besides the parties and the goods, it matches the paper number against OldCode and the note text
// anywhere inside Note.
TSqlConditions QuotationLines(TQuotationWhere *w, const QString &prefix)
{
    TSqlConditions c(prefix);
    if (!w)
        return c;
    w->Commit();
    addPeriod(c, w);
    c.addKey(w->ClientIdFld, QStringLiteral("ClientId"));
    c.addKey(w->SalemanIdFld, QStringLiteral("SalemanId"));
    c.addKey(w->HouseIdFld, QStringLiteral("HouseId"));
    c.addContains(w->BillCodeFld, QStringLiteral("OldCode"));
    c.addContains(w->NoteFld, QStringLiteral("Note"));
    c.addKey(w->WareIdFld, QStringLiteral("WareId"));
    c.addWareContains(w->WareCodeFld, QStringLiteral("Code"));
    c.addWareContains(w->WareLookIdFld, QStringLiteral("LookId"));
    c.addWareContains(w->WareNameFld, QStringLiteral("Name"));
    c.addWareClass(w->WareClassIdFld);
    return c;
}

namespace {

// The header conditions, then the headers that have a line of the goods asked for; the whole
// as "where ...".
TSqlConditions headerList(TSqlConditions header, const TSqlConditions &goods,
                          const QString &lineTable)
{
    // The goods conditions are on ware's own columns; mid(5) drops their leading " and ". For
    // example, header " and ClientId=7" and goods " and lower(Code) like :g1 escape '!'" give:
    // where ClientId=7 and Id in (select MastId from quotationfrmdl where WareId in (select Id
    // from ware where lower(Code) like :g1 escape '!')).
    if (!goods.isEmpty()) {
        header.append(QStringLiteral("Id in (select MastId from %1 where WareId in "
                                     "(select Id from ware where %2))")
                              .arg(lineTable, goods.Text.mid(5)),
                      goods.Params);
    }
    // Without any condition, Text stays empty rather than a bare "where". The parameters from both
    // sets are carried over.
    TSqlConditions out;
    out.Params = header.Params;
    if (!header.isEmpty())
        out.Text = QStringLiteral("where ") + header.Text.mid(5);
    return out;
}

// The look-up code, goods number and name asked for, as conditions on the ware table.
template<class Where>
void addGoodsText(TSqlConditions &goods, Where *w)
{
    // These are plain conditions on ware columns, not subqueries, because headerList wraps them in
    // the line subquery.
    goods.addContains(w->WareLookIdFld, QStringLiteral("LookId"));
    goods.addContains(w->WareCodeFld, QStringLiteral("Code"));
    goods.addContains(w->WareNameFld, QStringLiteral("Name"));
}

} // namespace

// The header uses prefix "h" and the goods use "g", so their parameter names cannot collide once
// merged. Blank criteria give an empty result.
TSqlConditions QuotationList(TQuotationWhere *w)
{
    TSqlConditions header(QStringLiteral("h"));
    TSqlConditions goods(QStringLiteral("g"));
    if (!w)
        return header;
    w->Commit();
    addPeriod(header, w);
    header.addKey(w->ClientIdFld, QStringLiteral("ClientId"));
    header.addContains(w->CodeFld, QStringLiteral("Code"));
    header.addContains(w->BillCodeFld, QStringLiteral("OldCode"));
    header.addContains(w->NoteFld, QStringLiteral("Note"));
    header.addKey(w->SalemanIdFld, QStringLiteral("SalemanId"));
    addGoodsText(goods, w);
    // The class matches as a path prefix on ware's ClassId, inside the same goods subquery.
    goods.addStartsWith(w->WareClassIdFld, QStringLiteral("ClassId"));
    return headerList(header, goods, QStringLiteral("quotationfrmdl"));
}

// Matches the plan header's period, warehouse, code and batch number. The goods text goes through
// the planfrmdl lines.
TSqlConditions PlanList(TPlanWhere *w)
{
    TSqlConditions header(QStringLiteral("h"));
    TSqlConditions goods(QStringLiteral("g"));
    if (!w)
        return header;
    w->Commit();
    addPeriod(header, w);
    header.addKey(w->HouseIdFld, QStringLiteral("HouseId"));
    header.addContains(w->CodeFld, QStringLiteral("Code"));
    header.addContains(w->BatchNoFld, QStringLiteral("BatchNo"));
    addGoodsText(goods, w);
    return headerList(header, goods, QStringLiteral("planfrmdl"));
}

} // namespace Conditions
