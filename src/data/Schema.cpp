#include "Schema.h"

#include "data/ReadyReports.h"
#include "data/qxProj.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace Schema {

namespace {

using T = ColumnType;

Column col(const char *name, ColumnType type, int width = 0)
{
    return Column{QString::fromLatin1(name), type, width};
}

Column text(const char *name, int width)
{
    return col(name, T::Text, width);
}

Reference ref(const char *column, const char *table, const char *key = "Id")
{
    return Reference{QString::fromLatin1(column), QString::fromLatin1(table),
                     QString::fromLatin1(key), true};
}

// A reference by text that the program does not keep consistent: deleting a goods class
// leaves the goods that carry its code, and an operator may be deleted while documents
// still name him as maker or approver. Declaring these would make both deletes fail.
Reference looseRef(const char *column, const char *table, const char *key)
{
    Reference r = ref(column, table, key);
    r.enforced = false;
    return r;
}

Table makeTable(const char *name, const char *key, KeyKind keyKind, QList<Column> columns,
                QList<Reference> references = {}, QList<Index> indexes = {})
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.key = QString::fromLatin1(key);
    t.keyKind = keyKind;
    t.columns = std::move(columns);
    t.references = std::move(references);
    t.indexes = std::move(indexes);
    return t;
}

// A master-data table keyed by an application-assigned Id.
Table master(const char *name, QList<Column> columns, QList<Reference> references = {},
             QList<Index> indexes = {})
{
    columns.prepend(col("Id", T::Integer));
    return makeTable(name, "Id", KeyKind::Assigned, std::move(columns), std::move(references),
                     std::move(indexes));
}

// A document header: the columns every document shares, then its own. The document
// number is unique per table, so two saves that drew the same number cannot both commit.
Table document(const char *name, QList<Column> own, QList<Reference> references)
{
    QList<Column> columns = {
            col("Id", T::Integer),      text("Code", 20),          col("BizDate", T::Date),
            text("Billman", 20),        col("BillTime", T::Stamp), text("Checkman", 20),
            col("CheckTime", T::Stamp), text("Note", 50),
    };
    columns += own;
    references += {looseRef("Billman", "operator", "LoginId"),
                   looseRef("Checkman", "operator", "LoginId")};
    return makeTable(
            name, "Id", KeyKind::Assigned, std::move(columns), std::move(references),
            {Index{QStringLiteral("Code"), true}, Index{QStringLiteral("BizDate"), false}});
}

// The goods columns that delivery, order, quotation and plan lines share.
QList<Column> goodsLine()
{
    return {col("MastId", T::Integer), col("WareId", T::Integer), text("WareColor", 30),
            text("WareSize", 30), text("WareProp", 30)};
}

// "sa" holds every right: the numbers of the operator editor's list in its order, then
// those of the sales plan functions that only "sa" passes.
QString everyRight()
{
    // clang-format off
    static const int numbers[] = {
        12, 13, 14, 10, 11, 52, 61, 65, 62,             // master data
        59, 58, 54, 55, 67, 53, 16, 17, 68, 36, 66,     // quotations, orders, deliveries
        24, 26, 63, 64, 23, 25, 29, 8, 9,               // money documents, options, clearing
        10000, 100001, 10002, 10003, 10004, 10008, 10006, 10005, 10007, // system
        57, 56, 60,                                     // sales plans
    };
    // clang-format on
    QString rights;
    for (int n : numbers)
        rights += QLatin1Char(',') + QString::number(n) + QLatin1Char(',');
    return rights;
}

QList<Table> buildTables()
{
    QList<Table> list;

    // Master data.
    list << makeTable("wareclass", "Code", KeyKind::Assigned,
                      {text("Code", 50), text("Name", 30), text("Note", 50)});
    list << master("Ware",
                   {text("ClassId", 50), text("Code", 30), text("Name", 30), text("PartNo", 200),
                    text("Brand", 30), text("Package", 30), text("Barcode", 30), text("LookId", 30),
                    text("Unit", 30), text("Note", 50), col("CostPrice", T::Float),
                    col("InnerPrice", T::Float), col("SalePrice1", T::Float),
                    col("SalePrice2", T::Float), col("SalePrice3", T::Float),
                    col("ProfitRate", T::Integer)},
                   {looseRef("ClassId", "wareclass", "Code")},
                   // Goods-class criteria select goods by their class code.
                   {Index{QStringLiteral("ClassId")}, Index{QStringLiteral("Code")}});
    list << master("Client",
                   {text("Name", 50), text("LookId", 20), text("TaxId", 30), text("LawMan", 20),
                    text("Bank", 50), text("BankId", 30), text("Linkman", 30), text("Tel", 50),
                    text("Fax", 50), text("Addr", 50), text("Zip", 6), text("Url", 50),
                    text("Email", 50), col("Note", T::Memo)});
    list << master("employee",
                   {text("Name", 30), text("Sex", 2), text("Tel", 30), text("Addr", 50),
                    col("Note", T::Memo)});
    list << master("warehouse",
                   {text("Name", 20), text("Mgr", 30), text("Tel", 50), text("Addr", 50),
                    text("Note", 50)});
    list << master("unit", {text("Name", 30), col("Rate", T::Float), text("NoteX", 50)});
    list << master("fn_bank", {text("Name", 30), text("Note", 50)});
    list << master("shouldin_item", {text("Name", 30), text("Note", 50)});
    list << master("outlay_item", {text("Name", 30), text("Note", 50)});

    Table saleType = master("saletype", {text("Name", 20), col("Sign", T::Integer)});
    saleType.rowColumns =
            QStringList{QStringLiteral("Id"), QStringLiteral("Name"), QStringLiteral("Sign")};
    saleType.rows = {{1, QStringLiteral("销售"), 1}, {2, QStringLiteral("退货"), -1}};
    list << saleType;

    Table orderType = master("orderfrmtype", {text("Name", 20)});
    orderType.rowColumns = QStringList{QStringLiteral("Id"), QStringLiteral("Name")};
    orderType.rows = {{1, QStringLiteral("普通订单")}};
    list << orderType;

    // Documents and their lines.
    list << document("sale",
                     {text("OldCode", 30), col("ClientId", T::Integer), col("HouseId", T::Integer),
                      col("TypeId", T::Integer), col("SalemanId", T::Integer),
                      col("TotalFund", T::Money), text("Conveyancer", 50),
                      col("Transcosts", T::Float), text("Transcode", 50),
                      col("DiscountFund", T::Float)},
                     {ref("ClientId", "Client"), ref("HouseId", "warehouse"),
                      ref("TypeId", "saletype"), ref("SalemanId", "employee")});
    list << makeTable("saledl", "dlId", KeyKind::Assigned,
                      QList<Column>{col("dlId", T::Integer)} + goodsLine()
                              + QList<Column>{col("UnitId", T::Integer), col("Qty", T::Float),
                                              col("Price", T::Float), col("Discount", T::Float),
                                              col("Fund", T::Float), text("dlNote", 50),
                                              col("CostPrice", T::Float),
                                              col("InnerPrice", T::Float),
                                              col("ProfitRate", T::Integer)},
                      {ref("MastId", "sale"), ref("WareId", "Ware"), ref("UnitId", "unit")});

    list << document("orderfrm",
                     {text("OldCode", 30), col("ClientId", T::Integer), col("TypeId", T::Integer),
                      col("HouseId", T::Integer), col("SalemanId", T::Integer),
                      col("TotalFund", T::Float), col("TimeLimit", T::Date)},
                     {ref("ClientId", "Client"), ref("TypeId", "orderfrmtype"),
                      ref("HouseId", "warehouse"), ref("SalemanId", "employee")});
    list << makeTable("orderfrmdl", "dlId", KeyKind::Assigned,
                      QList<Column>{col("dlId", T::Integer)} + goodsLine()
                              + QList<Column>{col("UnitId", T::Integer), col("Qty", T::Float),
                                              col("Price", T::Float), col("Discount", T::Float),
                                              col("Fund", T::Float), text("dlNote", 50)},
                      {ref("MastId", "orderfrm"), ref("WareId", "Ware"), ref("UnitId", "unit")});

    list << document(
            "quotationfrm",
            {text("OldCode", 30), col("ClientId", T::Integer), col("HouseId", T::Integer),
             col("SalemanId", T::Integer), col("TotalFund", T::Float), col("TimeLimit", T::Date)},
            {ref("ClientId", "Client"), ref("HouseId", "warehouse"), ref("SalemanId", "employee")});
    list << makeTable(
            "quotationfrmdl", "dlId", KeyKind::Assigned,
            QList<Column>{col("dlId", T::Integer)} + goodsLine()
                    + QList<Column>{col("UnitId", T::Integer), col("Qty", T::Float),
                                    col("Price", T::Float), col("Fund", T::Float),
                                    text("dlNote", 50)},
            {ref("MastId", "quotationfrm"), ref("WareId", "Ware"), ref("UnitId", "unit")});

    list << document("planfrm",
                     {text("BatchNo", 50), col("HouseId", T::Integer), col("TimeLimit", T::Date)},
                     {ref("HouseId", "warehouse")});
    // Plan lines carry no unit, but the plan's line set binds a unit field to UnitId when
    // it reads them, so the column exists and stays empty.
    list << makeTable("planfrmdl", "dlId", KeyKind::Generated,
                      QList<Column>{col("dlId", T::Integer)} + goodsLine()
                              + QList<Column>{col("Qty", T::Float), text("dlNote", 50),
                                              col("UnitId", T::Integer)},
                      {ref("MastId", "planfrm"), ref("WareId", "Ware")});

    list << document(
            "receipt",
            {col("ClientId", T::Integer), col("Prefund", T::Float), col("OtherFund", T::Float),
             col("PayFund", T::Float), col("DisFund", T::Float), col("Sign", T::Integer),
             col("BankId", T::Integer), col("HandmanId", T::Integer)},
            {ref("ClientId", "Client"), ref("BankId", "fn_bank"), ref("HandmanId", "employee")});
    // Settled amounts per delivery note are summed by the copied note number, not by
    // SaleId, hence the index on SaleCode.
    list << makeTable("receiptdl", "dlId", KeyKind::Generated,
                      {col("dlId", T::Integer), col("MastId", T::Integer),
                       col("SaleId", T::Integer), text("SaleCode", 20), col("dlPayFund", T::Float),
                       col("dlDisFund", T::Float), text("dlNote", 50)},
                      {ref("MastId", "receipt"), ref("SaleId", "sale")},
                      {Index{QStringLiteral("SaleCode")}});

    list << document("shouldin",
                     {col("ClientId", T::Integer), col("ItemId", T::Integer), col("Fund", T::Float),
                      col("Sign", T::Integer), col("HandmanId", T::Integer)},
                     {ref("ClientId", "Client"), ref("ItemId", "shouldin_item"),
                      ref("HandmanId", "employee")});
    list << document(
            "outlay",
            {col("ItemId", T::Integer), col("BankId", T::Integer), col("Fund", T::Float),
             col("HandmanId", T::Integer), col("ClientId", T::Integer), col("Sign", T::Integer),
             col("HouseId", T::Integer), col("SalemanId", T::Integer)},
            {ref("ItemId", "outlay_item"), ref("BankId", "fn_bank"), ref("HandmanId", "employee"),
             ref("ClientId", "Client"), ref("HouseId", "warehouse"), ref("SalemanId", "employee")});

    // System tables. Texts without a width of their own get one that fits what they
    // hold: login names as wide as the documents' Billman, paths and addresses wide.
    // The password column is wider than a typed password so that it can hold a hash.
    Table op = makeTable("operator", "LoginId", KeyKind::Assigned,
                         {text("LoginId", 20), text("Password", 100), text("Name", 20),
                          text("Contact", 50), text("Note", 50), col("Rights", T::Memo),
                          col("Menus", T::Memo)});
    op.rowColumns = QStringList{QStringLiteral("LoginId"), QStringLiteral("Password"),
                                QStringLiteral("Rights")};
    // "sa" starts with an empty password and sets his own with the password change.
    op.rows = {{QStringLiteral("sa"), QStringLiteral(""), everyRight()}};
    list << op;

    // A new database starts with what a firm needs on the first day: the drop-down lists (the
    // usual units of measure first), the ordinary goods captions and two decimal places for
    // quantities and unit prices. Without them the goods columns would show their English
    // names and every price would be rounded to whole yuan.
    Table options = makeTable("options", "Key", KeyKind::Assigned,
                              {col("Key", T::Integer), col("List", T::Memo)});
    options.rowColumns = QStringList{QStringLiteral("Key"), QStringLiteral("List")};
    options.rows = {{1, QStringLiteral("个\n只\n件\n套\n台\n把\n支\n根\n条\n张\n卷\n米\n千克\n吨\n"
                                       "升\n盒\n包\n袋\n箱\n桶")},
                    {2, QString()},
                    {3, QString()}};
    list << options;
    Table keyvalue = makeTable("keyvalue", "KeyId", KeyKind::Assigned,
                               {col("KeyId", T::Integer), col("Vstr", T::Memo),
                                col("Vint", T::Integer), col("Vfloat", T::Float),
                                col("Vbool", T::Boolean)});
    keyvalue.rowColumns
            = QStringList{QStringLiteral("KeyId"), QStringLiteral("Vstr"), QStringLiteral("Vint")};
    keyvalue.rows = {{int(SettingKey::QtyDecimals), QVariant(), 2},
                     {int(SettingKey::PriceDecimals), QVariant(), 2}};
    const QStringList captions = WareLabelDefaults();
    for (int i = 0; i < captions.size(); ++i)
        keyvalue.rows.append({SettingKey::WareLabelFirst + i, captions.at(i), QVariant()});
    list << keyvalue;
    list << master("Company",
                   {text("CompanyName", 100), text("Manager", 30), text("Tel", 50), text("Fax", 50),
                    text("Address", 100), text("Zip", 10), col("Profile", T::Memo),
                    col("Updated", T::Boolean)});
    list << master("report",
                   {col("GrpId", T::Integer), text("Title", 100), col("Fr3File", T::Blob)}, {},
                   {Index{QStringLiteral("GrpId")}});
    list << makeTable("link", "Id", KeyKind::Generated,
                      {col("Id", T::Integer), col("GroupId", T::Integer), text("Title", 50),
                       text("lpFile", 255), text("lpParameters", 255), text("Note", 100)});

    // One row, updated without a condition; plan 0 is "no backup".
    Table backup = makeTable("backup", "", KeyKind::None,
                             {col("TypeId", T::Integer), text("BackDir", 255)});
    backup.rowColumns = QStringList{QStringLiteral("TypeId"), QStringLiteral("BackDir")};
    backup.rows = {{0, QStringLiteral("")}};
    list << backup;

    list << makeTable("syscols", "F02", KeyKind::Assigned,
                      {col("F02", T::Integer), col("F06", T::Memo)});
    return list;
}

QString sqlLiteral(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    default: {
        QString s = value.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

QString columnDefinition(const Table &t, const Column &c, Engine engine)
{
    QString def = c.name + QLatin1Char(' ');
    const bool isKey = !t.key.isEmpty() && c.name == t.key;
    if (isKey && t.keyKind == KeyKind::Generated) {
        // Both forms hand out ever larger values and never reuse those of deleted rows,
        // so reading "order by dlId" gives the order of insertion.
        def += engine == Engine::Sqlite
                ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                : QStringLiteral("integer generated by default as identity primary key");
        return def;
    }
    def += columnType(c, engine);
    if (isKey)
        def += engine == Engine::Sqlite ? QStringLiteral(" NOT NULL PRIMARY KEY")
                                        : QStringLiteral(" not null primary key");
    // SQLite would store any length; the check makes it refuse what PostgreSQL refuses.
    if (engine == Engine::Sqlite && c.type == T::Text && c.width > 0)
        def += QStringLiteral(" CHECK (length(%1) <= %2)").arg(c.name).arg(c.width);
    return def;
}

QString createTable(const Table &t, Engine engine)
{
    QStringList parts;
    for (const Column &c : t.columns)
        parts << columnDefinition(t, c, engine);
    for (const Reference &r : t.references) {
        if (!r.enforced)
            continue;
        parts << QStringLiteral("constraint fk_%1_%2 foreign key (%3) references %4 (%5)")
                         .arg(t.name.toLower(), r.column.toLower(), r.column, r.table, r.key);
    }
    QString sql = QStringLiteral("create table %1 (\n    %2\n)")
                          .arg(t.name, parts.join(QStringLiteral(",\n    ")));
    // A SQLite INTEGER PRIMARY KEY of an ordinary table is the rowid and is generated
    // when an insert leaves it out. Keys the program assigns must never be made up, so
    // those tables do without the rowid and a missing key fails as on PostgreSQL.
    if (engine == Engine::Sqlite && t.keyKind == KeyKind::Assigned)
        sql += QStringLiteral(" without rowid");
    return sql;
}

QStringList createIndexes(const Table &t)
{
    QList<Index> indexes;
    for (const Reference &r : t.references) {
        if (r.enforced && r.column != t.key)
            indexes << Index{r.column, false};
    }
    indexes += t.indexes;

    QStringList out;
    QStringList seen;
    for (const Index &ix : std::as_const(indexes)) {
        if (seen.contains(ix.column, Qt::CaseInsensitive))
            continue;
        seen << ix.column;
        out << QStringLiteral("create %1index %2_%3_%4 on %5 (%6)")
                        .arg(ix.unique ? QStringLiteral("unique ") : QString(),
                             ix.unique ? QStringLiteral("ux") : QStringLiteral("ix"),
                             t.name.toLower(), ix.column.toLower(), t.name, ix.column);
    }
    return out;
}

QStringList insertRows(const Table &t)
{
    QStringList out;
    for (const QVariantList &row : t.rows) {
        QStringList values;
        for (const QVariant &v : row)
            values << sqlLiteral(v);
        out << QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(t.name, t.rowColumns.join(QStringLiteral(", ")),
                             values.join(QStringLiteral(", ")));
    }
    return out;
}

} // namespace

const QList<Table> &tables()
{
    static const QList<Table> list = buildTables();
    return list;
}

const Table *table(const QString &name)
{
    for (const Table &t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QString columnType(const Column &column, Engine engine)
{
    const bool lite = engine == Engine::Sqlite;
    switch (column.type) {
    case T::Integer:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("integer");
    case T::Text:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("varchar(%1)").arg(column.width);
    case T::Memo:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("text");
    // SQLite keeps dates as ISO text ('yyyy-mm-dd', stamps 'yyyy-mm-dd hh:mm:ss'), which
    // sorts and compares like the dates themselves.
    case T::Date:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("date");
    case T::Stamp:
        return lite ? QStringLiteral("TEXT") : QStringLiteral("timestamp");
    case T::Float:
        return lite ? QStringLiteral("REAL") : QStringLiteral("double precision");
    case T::Money:
        return lite ? QStringLiteral("NUMERIC") : QStringLiteral("numeric(19,4)");
    case T::Boolean:
        return lite ? QStringLiteral("INTEGER") : QStringLiteral("boolean");
    case T::Blob:
        return lite ? QStringLiteral("BLOB") : QStringLiteral("bytea");
    }
    return QString();
}

QStringList createStatements(Engine engine)
{
    QStringList out;
    for (const Table &t : tables()) {
        out << createTable(t, engine);
        out += createIndexes(t);
    }
    for (const Table &t : tables())
        out += insertRows(t);
    return out;
}

bool create(QSqlDatabase &db, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!db.isOpen())
        return fail(QStringLiteral("创建数据库表失败: 数据库没有打开."));

    const Engine engine =
            db.driver()->dbmsType() == QSqlDriver::PostgreSQL ? Engine::Postgres : Engine::Sqlite;
    if (!db.transaction())
        return fail(QStringLiteral("创建数据库表失败,无法开始事务,提示如下:\r\n")
                    + db.lastError().text());

    QSqlQuery query(db);
    for (const QString &sql : createStatements(engine)) {
        if (!query.exec(sql)) {
            const QString message = query.lastError().text();
            query.finish();
            db.rollback();
            return fail(QStringLiteral("创建数据库表失败,提示如下:\r\n") + message
                        + QStringLiteral("\r\n") + sql);
        }
    }
    query.finish();
    // A new firm prints from the first day: every document starts with its ready templates.
    if (const QString ready = ReadyReports::insertInto(db); !ready.isEmpty()) {
        db.rollback();
        return fail(QStringLiteral("创建数据库表失败,提示如下:\r\n") + ready);
    }
    if (!db.commit()) {
        const QString message = db.lastError().text();
        db.rollback();
        return fail(QStringLiteral("创建数据库表失败,提交时出错,提示如下:\r\n") + message);
    }
    if (error)
        error->clear();
    return true;
}

bool exists(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    const QStringList names = db.tables(QSql::Tables);
    return names.contains(QStringLiteral("operator"), Qt::CaseInsensitive);
}

} // namespace Schema
