/*
 * Fills an open, empty database with a made-up trading firm inside one transaction: a goods class
 * tree, units, goods, customers, employees, departments, accounts and charge items, then delivery
 * notes, orders, receipts, other receivables and expenses. Each table is written through a
 * BatchInsert, which packs many rows into one prepared multi-row insert and throws WriteError on a
 * failing statement; generate() catches that and rolls the whole firm back. The write methods must
 * run in generate()'s order, because later ones read members that earlier ones fill: leaf classes,
 * goods costs, the row counts that bound every drawn id, and the delivered notes and lines that
 * orders and receipts refer to. count() records each table's row total in m_written, in write
 * order.
 */
#include "FirmGenerator.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <numeric>

namespace benchgen {

namespace {

// A failed statement; caught once in generate(), which rolls the transaction back.
struct WriteError
{
    // The table's name, ": " and the driver's error text, built by BatchInsert when a prepare or
    // an exec fails.
    QString text;
};

// A word with the initials of its pinyin, from which look-up codes are made.
struct Word
{
    // A null-terminated UTF-16 literal, so fromUtf16 finds its length by scanning for the
    // terminator.
    const char16_t *text;
    // Capital Latin letters; they are joined into LookId codes and model numbers, and lower-cased
    // into customer web and mail domains.
    const char *initials;
};

QString str(const Word &w)
{
    return QString::fromUtf16(w.text);
}

QString initials(const Word &w)
{
    return QString::fromLatin1(w.initials);
}

// The trades of the firm: a top-level class each, its goods nouns the second level.
struct Topic
{
    // The top-level class name; each noun names a second-level class and the goods filed under it,
    // by the topic and noun indexes kept in each ClassNode.
    Word name;
    std::vector<Word> nouns;
};

// Built once on the first call and shared by writeClasses and writeGoods; with more top-level
// classes than trades, writeClasses reuses them with a number suffix.
const std::vector<Topic> &topics()
{
    static const std::vector<Topic> list = {
            {{u"五金工具", "WJGJ"},
             {{u"螺栓", "LS"}, {u"螺母", "LM"}, {u"垫圈", "DQ"}, {u"铆钉", "MD"},
              {u"扳手", "BS"}, {u"钳子", "QZ"}, {u"螺丝刀", "LSD"}, {u"钻头", "ZT"},
              {u"锯片", "JP"}, {u"合页", "HY"}, {u"门锁", "MS"}, {u"弹簧", "TH"}}},
            {{u"水暖管件", "SNGJ"},
             {{u"球阀", "QF"}, {u"闸阀", "ZF"}, {u"弯头", "WT"}, {u"三通", "ST"},
              {u"水管", "SG"}, {u"法兰", "FL"}, {u"龙头", "LT"}, {u"软管", "RG"}}},
            {{u"电工电料", "DGDL"},
             {{u"电线", "DX"}, {u"电缆", "DL"}, {u"开关", "KG"}, {u"插座", "CZ"},
              {u"灯泡", "DP"}, {u"灯管", "DG"}, {u"保险丝", "BXS"}, {u"断路器", "DLQ"}}},
            {{u"电子元件", "DZYJ"},
             {{u"电阻", "DZ"}, {u"电容", "DR"}, {u"二极管", "EJG"}, {u"继电器", "JDQ"},
              {u"电池", "DC"}, {u"连接器", "LJQ"}, {u"晶振", "JZ"}, {u"电感", "DG"}}},
            {{u"机械配件", "JXPJ"},
             {{u"轴承", "ZC"}, {u"皮带", "PD"}, {u"链条", "LT"}, {u"齿轮", "CL"},
              {u"密封圈", "MFQ"}, {u"滤芯", "LX"}, {u"联轴器", "LZQ"}, {u"油封", "YF"}}},
            {{u"办公文具", "BGWJ"},
             {{u"打印纸", "DYZ"}, {u"文件夹", "WJJ"}, {u"圆珠笔", "YZB"}, {u"订书机", "DSJ"},
              {u"笔记本", "BJB"}, {u"计算器", "JSQ"}, {u"胶带", "JD"}, {u"墨盒", "MH"}}},
            {{u"劳保用品", "LBYP"},
             {{u"手套", "ST"}, {u"口罩", "KZ"}, {u"安全帽", "AQM"}, {u"工作服", "GZF"},
              {u"防护镜", "FHJ"}, {u"劳保鞋", "LBX"}, {u"雨衣", "YY"}, {u"耳塞", "ES"}}},
            {{u"日用百货", "RYBH"},
             {{u"毛巾", "MJ"}, {u"水杯", "SB"}, {u"拖把", "TB"}, {u"垃圾袋", "LJD"},
              {u"纸巾", "ZJ"}, {u"洗衣粉", "XYF"}, {u"衣架", "YJ"}, {u"收纳箱", "SNX"}}},
            {{u"包装材料", "BZCL"},
             {{u"纸箱", "ZX"}, {u"气泡膜", "QPM"}, {u"打包带", "DBD"}, {u"缠绕膜", "CRM"},
              {u"封箱胶", "FXJ"}, {u"珍珠棉", "ZZM"}}},
            {{u"化工涂料", "HGTL"},
             {{u"油漆", "YQ"}, {u"胶水", "JS"}, {u"稀释剂", "XSJ"}, {u"防锈油", "FXY"},
              {u"润滑脂", "RHZ"}, {u"清洗剂", "QXJ"}}},
    };
    return list;
}

// Materials and kinds: the third level of the tree.
const std::vector<Word> kQualifiers = {
        {u"不锈钢", "BXG"}, {u"碳钢", "TG"},   {u"镀锌", "DX"},   {u"黄铜", "HT"},
        {u"铝合金", "LHJ"}, {u"塑料", "SL"},   {u"尼龙", "NL"},   {u"橡胶", "XJ"},
        {u"铸铁", "ZT"},    {u"高强度", "GQD"}, {u"加厚", "JH"},   {u"耐高温", "NGW"},
        {u"防水", "FS"},    {u"国标", "GB"},   {u"重型", "ZX"},   {u"微型", "WX"},
        {u"精密", "JM"},    {u"家用", "JY"},   {u"工业", "GY"},   {u"进口", "JK"},
};

// One brand is drawn for each good, independent of its class.
const std::vector<Word> kBrands = {
        {u"得力", "DL"},  {u"晨光", "CG"},   {u"公牛", "GN"},  {u"正泰", "ZT"},
        {u"德力西", "DLX"}, {u"飞利浦", "FLP"}, {u"世达", "SD"},  {u"史丹利", "SDL"},
        {u"博世", "BS"},  {u"东成", "DC"},   {u"人本", "RB"},  {u"哈轴", "HZ"},
        {u"瓦轴", "WZ"},  {u"联塑", "LS"},   {u"日丰", "RF"},  {u"伟星", "WX"},
        {u"立白", "LB"},  {u"南孚", "NF"},   {u"双鹿", "SL"},  {u"永久", "YJ"},
        {u"长城", "CC"},  {u"金龙", "JL"},   {u"华联", "HL"},  {u"三峰", "SF"},
};

// The unit of a good, which also forms the inner part of its packing text.
const char16_t *const kGoodsUnits[] = {u"个", u"只", u"件", u"套", u"台", u"把", u"支", u"盒",
                                       u"包", u"箱", u"米", u"卷", u"千克", u"桶", u"对", u"张"};
// The outer part of the packing text, as in "120个/箱".
const char16_t *const kOuterUnits[] = {u"盒", u"包", u"箱", u"袋", u"件"};

struct City
{
    Word name;
    // Starts each customer's landline number, followed by "-", one digit from 2 to 8 and seven
    // more digits.
    const char *areaCode;
    const char *zip;
    // Exactly three per city, so customer addresses draw one with pick(3).
    const char16_t *districts[3];
};

// Twenty cities; a customer's city is the lowest digit of its combination number in
// writeCustomers.
const std::vector<City> kCities = {
        {{u"苏州", "SZ"}, "0512", "215000", {u"工业园区", u"吴中区", u"相城区"}},
        {{u"无锡", "WX"}, "0510", "214000", {u"滨湖区", u"梁溪区", u"新吴区"}},
        {{u"常州", "CZ"}, "0519", "213000", {u"武进区", u"天宁区", u"钟楼区"}},
        {{u"南京", "NJ"}, "025", "210000", {u"江宁区", u"鼓楼区", u"秦淮区"}},
        {{u"杭州", "HZ"}, "0571", "310000", {u"西湖区", u"余杭区", u"萧山区"}},
        {{u"宁波", "NB"}, "0574", "315000", {u"鄞州区", u"北仑区", u"江北区"}},
        {{u"温州", "WZ"}, "0577", "325000", {u"鹿城区", u"瓯海区", u"龙湾区"}},
        {{u"上海", "SH"}, "021", "200000", {u"浦东新区", u"闵行区", u"嘉定区"}},
        {{u"广州", "GZ"}, "020", "510000", {u"天河区", u"白云区", u"番禺区"}},
        {{u"深圳", "SZ"}, "0755", "518000", {u"宝安区", u"龙岗区", u"南山区"}},
        {{u"东莞", "DG"}, "0769", "523000", {u"长安镇", u"虎门镇", u"塘厦镇"}},
        {{u"佛山", "FS"}, "0757", "528000", {u"顺德区", u"南海区", u"禅城区"}},
        {{u"厦门", "XM"}, "0592", "361000", {u"思明区", u"湖里区", u"集美区"}},
        {{u"青岛", "QD"}, "0532", "266000", {u"黄岛区", u"城阳区", u"李沧区"}},
        {{u"天津", "TJ"}, "022", "300000", {u"滨海新区", u"西青区", u"南开区"}},
        {{u"武汉", "WH"}, "027", "430000", {u"洪山区", u"江汉区", u"东西湖区"}},
        {{u"长沙", "CS"}, "0731", "410000", {u"雨花区", u"岳麓区", u"开福区"}},
        {{u"成都", "CD"}, "028", "610000", {u"武侯区", u"成华区", u"郫都区"}},
        {{u"重庆", "CQ"}, "023", "400000", {u"渝北区", u"九龙坡区", u"江北区"}},
        {{u"郑州", "ZZ"}, "0371", "450000", {u"金水区", u"中原区", u"管城区"}},
};

// The middle word of a customer name, the second digit of the combination number.
const std::vector<Word> kFirmWords = {
        {u"华美", "HM"}, {u"宏达", "HD"}, {u"鑫源", "XY"}, {u"恒通", "HT"}, {u"永兴", "YX"},
        {u"金泰", "JT"}, {u"德信", "DX"}, {u"隆盛", "LS"}, {u"万顺", "WS"}, {u"瑞丰", "RF"},
        {u"天成", "TC"}, {u"东方", "DF"}, {u"中联", "ZL"}, {u"嘉和", "JH"}, {u"海达", "HD"},
        {u"利民", "LM"}, {u"兴业", "XY"}, {u"富源", "FY"}, {u"长江", "CJ"}, {u"新世纪", "XSJ"},
        {u"同创", "TC"}, {u"汇丰", "HF"}, {u"宝利", "BL"}, {u"盛达", "SD"}, {u"明辉", "MH"},
};

// The trade word of a customer name, the highest digit of the combination number.
const std::vector<Word> kTrades = {
        {u"五金", "WJ"}, {u"机电", "JD"}, {u"电器", "DQ"}, {u"建材", "JC"}, {u"贸易", "MY"},
        {u"商贸", "SM"}, {u"科技", "KJ"}, {u"实业", "SY"}, {u"工贸", "GM"}, {u"机械", "JX"},
};

// Drawn at random for each customer and not part of the combination, so it does not count towards
// the names' uniqueness.
const char16_t *const kFirmKinds[] = {u"有限公司", u"有限责任公司", u"商行", u"经营部"};

const char16_t *const kRoads[] = {u"人民路", u"解放路", u"中山路", u"建设路", u"长江路",
                                  u"工业大道", u"新华街", u"和平路", u"滨河路", u"科技路"};

const char16_t *const kBanks[] = {u"中国工商银行", u"中国建设银行", u"中国农业银行",
                                  u"中国银行", u"交通银行", u"招商银行"};

// Surnames of one or two characters, drawn by personName.
const char16_t *const kSurnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"赵",
                                     u"黄", u"周", u"吴", u"徐", u"孙", u"胡", u"朱",
                                     u"高", u"林", u"何", u"郭", u"马", u"罗", u"欧阳"};
// Given names of one or two characters; personName may add the first character of a second one.
const char16_t *const kGivenNames[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"丽", u"强",
                                       u"磊", u"军", u"洋", u"勇", u"艳", u"杰", u"娟",
                                       u"涛", u"明", u"超", u"秀英", u"华", u"平", u"刚",
                                       u"桂英", u"建华", u"志强", u"国庆", u"晓东", u"海燕"};

// The element count of a built-in array as an int, the form pick() takes; adding an entry to a
// table widens every draw over it.
template<class T, size_t N>
constexpr int countOf(const T (&)[N])
{
    return int(N);
}

// Zero-pads to two digits, e.g. 5 → "05"; rightJustified does not truncate, so 100 would stay
// "100", which is why class counts per level are capped at 99.
QString two(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Rounds to two decimals on binary doubles, e.g. 12.3456 → 1234.56 → 1235 → 12.35; the result is
// only as exact as a double allows.
double cents(double v)
{
    return std::round(v * 100) / 100;
}

// Writes the rows of one table through one prepared statement of many rows, and one more
// for the rows left at the end: a round trip per batch, not per row, on either engine.
class BatchInsert
{
public:
    // The rows per statement come from the column count: the goods' 17 columns give 990/17 = 58
    // rows (986 parameters), the 15 columns of saledl give 66 rows (990 parameters); a table wider
    // than 990 columns still gets one row per statement.
    BatchInsert(QSqlDatabase db, const QString &table, const QStringList &columns)
        : m_db(std::move(db))
        , m_table(table)
        , m_columns(columns)
        // SQLite accepts 999 parameters in a statement in its older versions; staying
        // below serves both engines.
        , m_perStatement(std::max(1, 990 / int(columns.size())))
        , m_full(m_db)
    {
        // The pending list holds the values of one full statement at most, since add() flushes as
        // soon as it reaches that size.
        m_pending.reserve(m_perStatement * columns.size());
    }

    void add(std::initializer_list<QVariant> row) { add(QVariantList(row)); }
    void add(const QVariantList &row)
    {
        // Each row must bring one value per column, in column order; this is checked only in debug
        // builds, and flush() relies on it to split values into rows.
        Q_ASSERT(row.size() == m_columns.size());
        m_pending.append(row);
        ++m_rows;
        // A full batch is written at once, so right after this flush written() is true and the
        // pending list is empty again.
        if (m_pending.size() == m_perStatement * m_columns.size())
            flush();
    }

    // Whether every row added so far has been written.
    bool written() const { return m_pending.isEmpty(); }

    // Writes what is pending; returns the rows written in all.
    int finish()
    {
        // Writes the partial last batch, if any; a second call writes nothing and returns the same
        // total.
        if (!m_pending.isEmpty())
            flush();
        // Counts every row handed to add(), which equals the rows written once finish() has
        // returned without throwing.
        return m_rows;
    }

private:
    // Builds the multi-row insert; for columns "Id,Name" and 2 rows it gives "insert into t
    // (Id,Name) values (?,?),(?,?)".
    QString statement(int rows) const
    {
        QString one = QStringLiteral("(?");
        for (qsizetype c = 1; c < m_columns.size(); ++c)
            one += QStringLiteral(",?");
        one += QLatin1Char(')');
        // A list of `rows` copies of the placeholder group, joined with commas below.
        QStringList all(rows, one);
        return QStringLiteral("insert into %1 (%2) values %3")
                .arg(m_table, m_columns.join(QLatin1Char(',')), all.join(QLatin1Char(',')));
    }

    // Full batches reuse m_full, prepared once on the first full flush; a shorter remainder gets a
    // throw-away query prepared for its own row count.
    void flush()
    {
        // Exact, since every add() appends exactly one value per column.
        const int rows = int(m_pending.size() / m_columns.size());
        QSqlQuery tail(m_db);
        QSqlQuery *q = &m_full;
        if (rows == m_perStatement) {
            if (!m_prepared) {
                prepare(m_full, rows);
                m_prepared = true;
            }
        } else {
            prepare(tail, rows);
            q = &tail;
        }
        // Positional binding: row r, column c sits at index r*columns+c, matching the
        // left-to-right order of the placeholders.
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            q->bindValue(int(i), m_pending.at(i));
        // On failure the pending values stay, and the WriteError reaches generate(), which rolls
        // the transaction back.
        if (!q->exec())
            throw WriteError{m_table + QStringLiteral(": ") + q->lastError().text()};
        // Cleared only after a successful exec, which is what written() reports.
        m_pending.clear();
    }

    void prepare(QSqlQuery &q, int rows)
    {
        if (!q.prepare(statement(rows)))
            throw WriteError{m_table + QStringLiteral(": ") + q.lastError().text()};
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    int m_perStatement;
    // Bound to the connection at construction but prepared only when the first full batch is
    // flushed.
    QSqlQuery m_full;
    bool m_prepared = false;
    // The values of all pending rows in one flat list, row after row.
    QVariantList m_pending;
    int m_rows = 0;
};

// Splits a comma list into column names as written, with no trimming, so the lists must carry no
// spaces.
QStringList columns(const char *list)
{
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

} // namespace

// The seed starts m_rng, from which the draws of the generate() that follows are taken.
FirmGenerator::FirmGenerator(QSqlDatabase db, quint32 seed)
    : m_db(std::move(db))
    , m_rng(seed)
{ }

// Returns false, with the reason in *error when error is not null, if the database is closed, the
// transaction cannot start, any write throws, or the commit fails; otherwise true, with m_written
// listing every table written.
bool FirmGenerator::generate(const FirmSize &size, QString *error)
{
    // Counts of an earlier run would otherwise mix with this one.
    m_written.clear();
    if (!m_db.isOpen()) {
        if (error)
            *error = QStringLiteral("the database is not open");
        return false;
    }
    if (!m_db.transaction()) {
        if (error)
            *error = m_db.lastError().text();
        return false;
    }
    try {
        writeClasses(size.wareClasses);
        writeUnits(size.units);
        writeGoods(size.goods);
        writeCustomers(size.customers);
        writeEmployees(size.employees);
        writeDepartments(size.departments);
        writeAccounts(size.accounts);
        writeItems();
        // Delivery notes must come after goods, customers, units, departments and employees, whose
        // counts bound their drawn ids, and before orders and receipts, which read
        // m_deliveredNotes and m_deliveredLines.
        writeDeliveryNotes(size);
        writeOrders(size);
        // writeAccounts does not keep its row count, so the requested number is taken here, before
        // receipts and expenses draw account ids from 1 to m_accounts.
        m_accounts = size.accounts;
        writeReceipts(size);
        writeOtherReceivables(size);
        writeExpenses(size);
    } catch (const WriteError &e) {
        // Everything written so far is dropped, and the cleared list reports no tables.
        m_db.rollback();
        m_written.clear();
        if (error)
            *error = e.text;
        return false;
    }
    if (!m_db.commit()) {
        if (error)
            *error = m_db.lastError().text();
        // A failed commit leaves the transaction to be rolled back explicitly.
        m_db.rollback();
        m_written.clear();
        return false;
    }
    return true;
}

// Appends in the order the tables are written; a table that was skipped appears with 0.
void FirmGenerator::count(const QString &table, int rows)
{
    m_written.append({table, rows});
}

// Returns text rather than a number so that leading zeros survive, e.g. digits(4) can give "0071".
QString FirmGenerator::digits(int n)
{
    QString s;
    s.reserve(n);
    for (int i = 0; i < n; ++i)
        s += QLatin1Char(char('0' + pick(10)));
    return s;
}

// Surname plus given name, and in one draw of three the first character of a second given name,
// e.g. "李" + "建华" + "明".
QString FirmGenerator::personName()
{
    QString name = QString::fromUtf16(kSurnames[pick(countOf(kSurnames))]);
    name += QString::fromUtf16(kGivenNames[pick(countOf(kGivenNames))]);
    if (pick(3) == 0)
        name += QString::fromUtf16(kGivenNames[pick(countOf(kGivenNames))]).left(1);
    return name;
}

// Three-digit prefix plus eight digits: eleven digits in all.
QString FirmGenerator::mobile()
{
    static const char *const prefixes[] = {"139", "138", "137", "136", "135", "150", "151",
                                           "158", "159", "186", "187", "188", "189", "133"};
    return QString::fromLatin1(prefixes[pick(countOf(prefixes))]) + digits(8);
}

// A tree of `count` classes on (at most) three levels, codes by the two-digit rule: the
// children of a class take its code and "00", "01", ... in turn. The branching grows with
// the count (8 top-level classes for 500), and the third level takes the rest, spread at
// random over the second-level classes, so that branches differ in size as they do.
void FirmGenerator::writeClasses(int count)
{
    m_classes.clear();
    m_leaves.clear();
    m_secondLevel.clear();
    // With no classes m_leaves stays empty, and writeGoods then writes every good without a class.
    if (count <= 0) {
        this->count(QStringLiteral("wareclass"), 0);
        return;
    }
    // For 500 classes the cube root is 7.94, so branching is 8: top = 8, second = min(492, 64) =
    // 64, third = min(428, 6336) = 428, which adds up to 500.
    const int branching = std::min(99, std::max(2, int(std::ceil(std::cbrt(double(count))))));
    // Each level is capped so that no class gets more than 99 children, keeping every code part
    // two digits; classes beyond the three levels' capacity are not written.
    const int top = std::min(count, branching);
    const int second = std::min(count - top, top * branching);
    const int third = std::min(count - top - second, second * 99);

    const auto &trades = topics();
    // Second-level classes are shared evenly, the remainder going to the first top-level classes:
    // 64 over 8 gives 8 each, 10 over 4 gives 3, 3, 2, 2.
    std::vector<int> secondPerTop(top, second / top);
    for (int i = 0; i < second % top; ++i)
        ++secondPerTop[i];
    std::vector<int> thirdPerSecond(second, 0);
    // A draw that hits a class already holding 99 children moves on to the next one, wrapping at
    // the end; third never exceeds second*99, so a free class is always found, and with no
    // second-level classes third is 0 and pick is never called.
    for (int i = 0; i < third; ++i) {
        int s = pick(second);
        while (thirdPerSecond[s] >= 99)
            s = (s + 1) % second;
        ++thirdPerSecond[s];
    }

    BatchInsert insert(m_db, QStringLiteral("wareclass"), columns("Code,Name,Note"));
    // Writes the row and keeps the node at the index m_leaves refers to.
    auto add = [&](const ClassNode &node) {
        insert.add({node.code, node.name, QVariant()});
        m_classes.push_back(node);
    };
    int secondIndex = 0;
    for (int t = 0; t < top; ++t) {
        // Topics repeat once the trades run out: the 13th top class (t = 12) takes topic 2 with
        // the suffix two(12/10+1) = "02".
        const int topic = t % int(trades.size());
        QString topName = str(trades[topic].name);
        if (t >= int(trades.size()))
            topName += two(t / int(trades.size()) + 1);
        // Top-level codes are the class's position: "00", "01", ...
        const QString topCode = two(t);
        add({topCode, topName, topic});
        // Kept so the class can still be marked a leaf when it gets no second-level children.
        const size_t topIndex = m_classes.size() - 1;
        const auto &nouns = trades[topic].nouns;
        for (int s = 0; s < secondPerTop[t]; ++s, ++secondIndex) {
            // Nouns repeat past the topic's list with a numeric suffix, as the topics do above.
            const int noun = s % int(nouns.size());
            QString name = str(nouns[noun]) + QStringLiteral("类");
            if (s >= int(nouns.size()))
                name += two(s / int(nouns.size()) + 1);
            const QString code = topCode + two(s);
            add({code, name, topic, noun});
            m_secondLevel.append(code);
            // A second-level class without children is itself a leaf, so goods can be filed under
            // it.
            const int children = thirdPerSecond[secondIndex];
            if (children == 0)
                m_leaves.push_back(int(m_classes.size() - 1));
            // The materials of a branch in an order of its own, none twice.
            std::vector<int> order(kQualifiers.size());
            // Fisher–Yates shuffle of the 20 materials; it draws from the generator for every
            // second-level class, whether or not the class gets children.
            std::iota(order.begin(), order.end(), 0);
            for (size_t i = order.size() - 1; i > 0; --i)
                std::swap(order[i], order[size_t(pick(int(i) + 1))]);
            for (int c = 0; c < children; ++c) {
                // Beyond 20 children the shuffled materials come round again with a suffix: c = 23
                // takes order[3] and the suffix two(23/20+1) = "02".
                const int qualifier = order[size_t(c) % order.size()];
                QString leafName = str(kQualifiers[size_t(qualifier)]) + str(nouns[noun]);
                if (c >= int(order.size()))
                    leafName += two(c / int(order.size()) + 1);
                // The third-level code extends its parent's, e.g. "0304" + two(7) gives "030407".
                add({code + two(c), leafName, topic, noun, qualifier});
                m_leaves.push_back(int(m_classes.size() - 1));
            }
        }
        // Happens when there are too few classes for every top class to branch: with 3 classes the
        // split is {1, 0}, so class "01" becomes a leaf.
        if (secondPerTop[t] == 0)
            m_leaves.push_back(int(topIndex));
    }
    this->count(QStringLiteral("wareclass"), insert.finish());
}

// Writes count units with ids from 1, cycling through the twelve kinds and numbering the repeats
// ("个2", ...); Rate is the kind's multiple of its base unit, and an empty note is written as NULL.
void FirmGenerator::writeUnits(int count)
{
    struct Unit
    {
        const char16_t *name;
        double rate;
        const char16_t *note;
    };
    static const Unit units[] = {
            {u"个", 1, u"基本单位"},      {u"盒(10个)", 10, u""},   {u"包(100个)", 100, u""},
            {u"箱(50盒)", 500, u""},      {u"打(12个)", 12, u""},   {u"件(20包)", 2000, u""},
            {u"千克", 1, u"称重"},        {u"吨", 1000, u"称重"},   {u"米", 1, u"按长度"},
            {u"卷(100米)", 100, u""},     {u"套", 1, u""},          {u"对", 2, u""},
    };
    BatchInsert insert(m_db, QStringLiteral("unit"), columns("Id,Name,Rate,NoteX"));
    for (int i = 0; i < count; ++i) {
        const Unit &u = units[i % countOf(units)];
        QString name = QString::fromUtf16(u.name);
        if (i >= countOf(units))
            name += QString::number(i / countOf(units) + 1);
        const QString note = QString::fromUtf16(u.note);
        insert.add({i + 1, name, u.rate, note.isEmpty() ? QVariant() : QVariant(note)});
    }
    // The rows written bound every UnitId drawn for note and order lines.
    m_units = insert.finish();
    this->count(QStringLiteral("unit"), m_units);
}

// Goods in the leaf classes: "<material><noun> <size>" with a part number, a brand, a
// packing, a unit, an EAN-13 bar code with the Chinese prefix, prices with the usual margins
// and the look-up code from the initials of the name.
void FirmGenerator::writeGoods(int count)
{
    // Indexed by good id minus one; delivery notes and orders read costs from it.
    m_goodsCost.clear();
    m_goodsCost.reserve(size_t(std::max(0, count)));
    BatchInsert insert(m_db, QStringLiteral("Ware"),
                       columns("Id,ClassId,Code,Name,PartNo,Brand,Package,Barcode,LookId,Unit,"
                               "Note,CostPrice,InnerPrice,SalePrice1,SalePrice2,SalePrice3,"
                               "ProfitRate"));
    const auto &trades = topics();
    // Running number per leaf class, e.g. the third good under a "螺栓" class gets the model
    // "LS-0003".
    std::vector<int> serial(m_classes.size(), 0);
    for (int i = 0; i < count; ++i) {
        const int id = i + 1;
        QString classCode;
        QString name;
        QString look;
        QString model;
        // Without leaves a good has a NULL class, a fixed name and an empty model, so its PartNo
        // starts with "-".
        if (m_leaves.empty()) {
            name = QStringLiteral("货品");
            look = QStringLiteral("HP");
        } else {
            const int leaf = m_leaves[size_t(pick(int(m_leaves.size())))];
            const ClassNode &node = m_classes[size_t(leaf)];
            classCode = node.code;
            const Word &noun = trades[size_t(node.topic)].nouns[size_t(node.noun)];
            // A leaf created with a material keeps it; other leaves draw a material for each good.
            const Word &material = kQualifiers[size_t(
                    node.qualifier >= 0 ? node.qualifier : pick(int(kQualifiers.size())))];
            name = str(material) + str(noun);
            look = initials(material) + initials(noun);
            model = initials(noun) + QLatin1Char('-')
                    + QString::number(++serial[size_t(leaf)]).rightJustified(4, QLatin1Char('0'));
        }
        QString partNo;
        // Six size styles, e.g. "M8×30", "DN25", "45mm", "12#", "150W" or "3.7米".
        switch (pick(6)) {
        case 0:
            partNo = QStringLiteral("M%1×%2").arg(between(3, 24)).arg(between(1, 20) * 5);
            break;
        case 1:
            partNo = QStringLiteral("DN%1").arg(between(1, 12) * 5);
            break;
        case 2:
            partNo = QStringLiteral("%1mm").arg(between(1, 200));
            break;
        case 3:
            partNo = QStringLiteral("%1#").arg(between(1, 40));
            break;
        case 4:
            partNo = QStringLiteral("%1W").arg(between(1, 30) * 10);
            break;
        default:
            partNo = QStringLiteral("%1.%2米").arg(between(1, 50)).arg(pick(10));
        }
        name += QLatin1Char(' ') + partNo;
        const Word &brand = kBrands[size_t(pick(int(kBrands.size())))];
        const QString unit = QString::fromUtf16(kGoodsUnits[pick(countOf(kGoodsUnits))]);
        const QString package = QStringLiteral("%1%2/%3").arg(between(1, 20) * 10).arg(
                unit, QString::fromUtf16(kOuterUnits[pick(countOf(kOuterUnits))]));
        // An EAN-13 check digit: the first twelve digits weigh 1, 3, 1, 3 ... from the left, and
        // the check digit brings the sum up to a multiple of ten; a sum of 87 gives 3, a sum of 90
        // gives 0 through the outer modulo.
        QString barcode = QStringLiteral("69") + digits(10);
        int sum = 0;
        for (int k = 0; k < 12; ++k)
            sum += (barcode.at(k).unicode() - '0') * (k % 2 ? 3 : 1);
        barcode += QLatin1Char(char('0' + (10 - sum % 10) % 10));
        // Costs spread over four orders of magnitude, most of them small.
        const double cost = cents(0.5 * std::pow(10.0, m_rng.generateDouble() * 3.6));
        m_goodsCost.push_back(cost);
        // Codes are "W" and the six-digit id (42 → "W000042"); the inner price is cost × 1.05 and
        // the three sale prices cost × 1.35, 1.28 and 1.2, each rounded on its own; the note is
        // "停产" for about one good in twenty, else an empty string, not NULL.
        insert.add({id, classCode.isEmpty() ? QVariant() : QVariant(classCode),
                    QStringLiteral("W%1").arg(id, 6, 10, QLatin1Char('0')), name,
                    model + QLatin1Char('-') + partNo, str(brand), package, barcode, look, unit,
                    pick(20) == 0 ? QStringLiteral("停产") : QStringLiteral(""), cost,
                    cents(cost * 1.05), cents(cost * 1.35), cents(cost * 1.28),
                    cents(cost * 1.2), between(0, 10)});
    }
    // The rows written bound every WareId drawn for notes and orders.
    m_goods = insert.finish();
    this->count(QStringLiteral("Ware"), m_goods);
}

// Customers named "<city><name><trade><kind>". The names run through every combination
// before one repeats (a branch number tells the repeats apart), so a list of thousands of
// customers has no two alike, as a real one would not.
void FirmGenerator::writeCustomers(int count)
{
    BatchInsert insert(m_db, QStringLiteral("Client"),
                       columns("Id,Name,LookId,TaxId,LawMan,Bank,BankId,Linkman,Tel,Fax,Addr,"
                               "Zip,Url,Email,Note"));
    // 20 cities × 25 words × 10 trades = 5000 names before any repeats.
    const int combinations = int(kCities.size() * kFirmWords.size() * kTrades.size());
    // A step prime to the number of combinations visits each of them once per round.
    int step = 7919;
    // The step starts odd and stays odd; once it shares no factor with the combination count,
    // i*step taken modulo that count runs through every combination once for i = 0 … count−1.
    while (std::gcd(step, combinations) != 1)
        step += 2;
    for (int i = 0; i < count; ++i) {
        // The product is taken in 64 bits, since i*step outgrows int after about 271,000
        // customers; for i = 1, c = 2919 gives city 2919 % 20 = 19, word 145 % 25 = 20 and trade
        // 2919 / 500 = 5.
        const int c = int((qint64(i) * step) % combinations);
        const City &city = kCities[size_t(c % int(kCities.size()))];
        const Word &word = kFirmWords[size_t(c / int(kCities.size()) % int(kFirmWords.size()))];
        const Word &trade =
                kTrades[size_t(c / int(kCities.size() * kFirmWords.size()) % int(kTrades.size()))];
        QString name = str(city.name) + str(word) + str(trade)
                + QString::fromUtf16(kFirmKinds[pick(countOf(kFirmKinds))]);
        // The second round of customers gets "(2分部)", the third "(3分部)", and so on.
        if (i >= combinations)
            name += QStringLiteral("(%1分部)").arg(i / combinations + 1);
        // The kind is left out, so the look-up code depends only on the combination.
        const QString look = initials(city.name) + initials(word) + initials(trade);
        const QString area = QString::fromLatin1(city.areaCode);
        const QString phone = area + QLatin1Char('-') + QString::number(between(2, 8)) + digits(7);
        const QString tel = pick(2) ? phone + QStringLiteral(", ") + mobile() : phone;
        const QString addr = str(city.name) + QStringLiteral("市")
                + QString::fromUtf16(city.districts[pick(3)])
                + QString::fromUtf16(kRoads[pick(countOf(kRoads))])
                + QStringLiteral("%1号").arg(between(1, 999));
        const bool website = pick(4) == 0;
        // The domain serves the mail address of every customer and the web address of one in four.
        const QString domain = look.toLower() + QString::number(between(1, 99));
        // The elements of a braced list are evaluated left to right, so the draws in this row
        // happen in the order written.
        insert.add({i + 1, name, look, QStringLiteral("9132") + digits(4) + QStringLiteral("MA")
                            + digits(8),
                    personName(),
                    QString::fromUtf16(kBanks[pick(countOf(kBanks))]) + str(city.name)
                            + QStringLiteral("分行"),
                    QStringLiteral("6222") + digits(15), personName(), tel,
                    pick(3) ? QVariant(phone) : QVariant(), addr, QString::fromLatin1(city.zip),
                    website ? QVariant(QStringLiteral("www.%1.com").arg(domain)) : QVariant(),
                    QVariant(domain + QStringLiteral("@163.com")),
                    pick(10) == 0 ? QVariant(QStringLiteral("老客户,月结30天")) : QVariant()});
    }
    // The rows written bound the ClientId draws of every later document.
    m_customers = insert.finish();
    this->count(QStringLiteral("Client"), m_customers);
}

// Employees with ids from 1, their sex and city drawn at random; the rows written bound the
// salesman and handler ids of later documents.
void FirmGenerator::writeEmployees(int count)
{
    BatchInsert insert(m_db, QStringLiteral("employee"), columns("Id,Name,Sex,Tel,Addr,Note"));
    for (int i = 0; i < count; ++i) {
        const City &city = kCities[size_t(pick(int(kCities.size())))];
        insert.add({i + 1, personName(), pick(2) ? QStringLiteral("男") : QStringLiteral("女"),
                    mobile(),
                    str(city.name) + QStringLiteral("市")
                            + QString::fromUtf16(kRoads[pick(countOf(kRoads))])
                            + QStringLiteral("%1号").arg(between(1, 300)),
                    QVariant()});
    }
    m_employees = insert.finish();
    this->count(QStringLiteral("employee"), m_employees);
}

// Departments go to the warehouse table with ids from 1, cycling through eight names and numbering
// the repeats; m_departmentNames keeps the names in id order.
void FirmGenerator::writeDepartments(int count)
{
    static const char16_t *const names[] = {u"销售一部", u"销售二部", u"门市部", u"批发部",
                                            u"工程部",   u"外贸部",   u"网店部", u"仓储部"};
    BatchInsert insert(m_db, QStringLiteral("warehouse"), columns("Id,Name,Mgr,Tel,Addr,Note"));
    m_departmentNames.clear();
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf16(names[i % countOf(names)]);
        if (i >= countOf(names))
            name += QString::number(i / countOf(names) + 1);
        m_departmentNames.append(name);
        insert.add({i + 1, name, personName(), mobile(),
                    QStringLiteral("本公司%1楼").arg(i % 6 + 1), QVariant()});
    }
    m_departments = insert.finish();
    this->count(QStringLiteral("warehouse"), m_departments);
}

// Accounts with ids from 1, cycling through six names; generate() takes the count for later draws.
void FirmGenerator::writeAccounts(int count)
{
    static const char16_t *const names[] = {u"现金",         u"工商银行基本户", u"建设银行一般户",
                                            u"农业银行账户", u"支付宝",         u"微信收款"};
    BatchInsert insert(m_db, QStringLiteral("fn_bank"), columns("Id,Name,Note"));
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromUtf16(names[i % countOf(names)]);
        if (i >= countOf(names))
            name += QString::number(i / countOf(names) + 1);
        insert.add({i + 1, name, QVariant()});
    }
    this->count(QStringLiteral("fn_bank"), insert.finish());
}

// Fixed lists: five receivable items with ids 1–5 and eight expense items with ids 1–8, the ranges
// writeOtherReceivables and writeExpenses draw from.
void FirmGenerator::writeItems()
{
    static const char16_t *const receivable[] = {u"运费", u"包装费", u"安装费", u"维修费",
                                                 u"其他应收"};
    static const char16_t *const expense[] = {u"运费",   u"差旅费", u"办公费", u"水电费",
                                              u"工资",   u"房租",   u"招待费", u"通讯费"};
    BatchInsert in(m_db, QStringLiteral("shouldin_item"), columns("Id,Name,Note"));
    for (int i = 0; i < countOf(receivable); ++i)
        in.add({i + 1, QString::fromUtf16(receivable[i]), QVariant()});
    this->count(QStringLiteral("shouldin_item"), in.finish());
    BatchInsert out(m_db, QStringLiteral("outlay_item"), columns("Id,Name,Note"));
    for (int i = 0; i < countOf(expense); ++i)
        out.add({i + 1, QString::fromUtf16(expense[i]), QVariant()});
    this->count(QStringLiteral("outlay_item"), out.finish());
}

// Delivery notes evenly over the years, numbered "CG" + yymm + four digits from 0001 in each
// month as the program numbers them, dates and stamps as text that either engine takes, mostly sales and a few returns (the fixed delivery
// types 1 and 2), made by "sa" and most of them approved. A line sells goods at one of their
// suggested prices, sometimes with a discount, and carries the goods' cost and inner prices
// of the day; the header's total is the sum of its lines.
void FirmGenerator::writeDeliveryNotes(const FirmSize &size)
{
    // A zero count would leave an empty range for between(1, n), so no notes are written and both
    // tables are recorded with 0 rows.
    if (size.deliveryNotes <= 0 || m_customers == 0 || m_goods == 0 || m_units == 0
        || m_departments == 0 || m_employees == 0) {
        this->count(QStringLiteral("sale"), 0);
        this->count(QStringLiteral("saledl"), 0);
        return;
    }
    // Fewer than one year counts as one; lastYear 2024 with 3 years spans 2022-01-01 to
    // 2024-12-31, which is 1096 days, as 2024 is a leap year.
    const QDate first(size.lastYear - std::max(1, size.years) + 1, 1, 1);
    const QDate last(size.lastYear, 12, 31);
    const qint64 days = first.daysTo(last) + 1;
    m_deliveredNotes.clear();
    m_deliveredLines.clear();

    BatchInsert notes(m_db, QStringLiteral("sale"),
                      columns("Id,Code,BizDate,Billman,BillTime,Checkman,CheckTime,Note,OldCode,"
                              "ClientId,HouseId,TypeId,SalemanId,TotalFund,Conveyancer,"
                              "Transcosts,Transcode,DiscountFund"));
    BatchInsert lines(m_db, QStringLiteral("saledl"),
                      columns("dlId,MastId,WareId,WareColor,WareSize,WareProp,UnitId,Qty,Price,"
                              "Discount,Fund,dlNote,CostPrice,InnerPrice,ProfitRate"));
    std::vector<QVariantList> waiting;
    int lineId = 0;
    int monthKey = -1;
    int number = 0;
    // Line counts run from 1 to 2·linesPerNote−1, whose middle value is linesPerNote: 5 gives 1 to
    // 9.
    const int perLineMax = std::max(1, 2 * size.linesPerNote - 1);
    for (int i = 0; i < size.deliveryNotes; ++i) {
        const int id = i + 1;
        // Notes in date order, as they were written.
        const QDate date = first.addDays(qint64(i) * days / size.deliveryNotes);
        const int key = date.year() * 100 + date.month();
        // The running number restarts with a new month, which works only because dates come in
        // order; the fourth note of June 2024 is "CG24060004".
        number = key == monthKey ? number + 1 : 1;
        monthKey = key;
        const QString code = QStringLiteral("CG") + date.toString(QStringLiteral("yyMM"))
                + QString::number(number).rightJustified(4, QLatin1Char('0'));
        const QString billTime = date.toString(Qt::ISODate)
                + QStringLiteral(" %1:%2:%3").arg(two(between(8, 17)), two(pick(60)), two(pick(60)));
        const bool approved = pick(10) != 0;
        // About one note in 25 is a return, written with TypeId 2; all others have TypeId 1.
        const bool isReturn = pick(25) == 0;

        double total = 0;
        const int lineCount = between(1, perLineMax);
        for (int l = 0; l < lineCount; ++l) {
            const int ware = between(1, m_goods);
            const double cost = m_goodsCost[size_t(ware - 1)];
            // The price is cost × 1.2, 1.25, 1.3 or 1.35.
            const double price = cents(cost * (1.2 + 0.05 * pick(4)));
            const double qty = between(1, 200);
            const double discount = pick(5) == 0 ? 0.95 : 1.0;
            // E.g. 10 × 12.50 × 0.95 = 118.75.
            const double fund = cents(qty * price * discount);
            total += fund;
            const int unit = between(1, m_units);
            waiting.push_back({++lineId, id, ware, QVariant(), QVariant(), QVariant(), unit,
                       qty, price, discount, fund, QVariant(), cost, cents(cost * 1.05),
                       between(0, 10)});
            // Kept in note order for writeOrders, which copies a note's lines through firstLine
            // and lineCount.
            m_deliveredLines.push_back({ware, unit, qty, price});
        }
        // Drawn in the order in which they always were, so that a seed gives the same notes.
        const QVariant oldCode = pick(3) == 0 ? QVariant(digits(8)) : QVariant();
        const int client = between(1, m_customers);
        const int house = between(1, m_departments);
        const int saleman = between(1, m_employees);
        notes.add({id, code, date.toString(Qt::ISODate), QStringLiteral("sa"), billTime,
                   approved ? QVariant(QStringLiteral("sa")) : QVariant(),
                   approved ? QVariant(billTime) : QVariant(), QVariant(), oldCode, client,
                   house, isReturn ? 2 : 1, saleman, cents(total), QVariant(), 0.0, QVariant(),
                   0.0});
        // firstLine is the index of the note's first entry in m_deliveredLines, counted before
        // this note's lines were added.
        m_deliveredNotes.push_back({client, house, saleman, date,
                                    int(m_deliveredLines.size()) - lineCount, lineCount, id, code,
                                    cents(total), isReturn});
        // A line refers to its note, so lines wait until their notes are in the table.
        if (notes.written()) {
            for (const QVariantList &row : waiting)
                lines.add(row);
            waiting.clear();
        }
    }
    // The last notes go in before the lines still waiting, which may refer to them.
    this->count(QStringLiteral("sale"), notes.finish());
    for (const QVariantList &row : waiting)
        lines.add(row);
    this->count(QStringLiteral("saledl"), lines.finish());
}

// Sales orders, written after the delivery notes so that the notes of a seed stay as they
// were. Most orders are the orders behind delivery notes: the same customer, department,
// salesman and goods, dated up to a month before the note, and a third of their lines ask
// for more than was delivered; the others order goods at random that were never delivered.
// Numbered "CD" + yymm + four digits per month of the order's date.
void FirmGenerator::writeOrders(const FirmSize &size)
{
    if (size.orders <= 0 || m_customers == 0 || m_goods == 0 || m_units == 0
        || m_departments == 0 || m_employees == 0) {
        this->count(QStringLiteral("orderfrm"), 0);
        this->count(QStringLiteral("orderfrmdl"), 0);
        return;
    }
    const QDate first(size.lastYear - std::max(1, size.years) + 1, 1, 1);
    const QDate last(size.lastYear, 12, 31);
    const qint64 days = first.daysTo(last) + 1;
    BatchInsert orders(m_db, QStringLiteral("orderfrm"),
                       columns("Id,Code,BizDate,Billman,BillTime,Checkman,CheckTime,Note,OldCode,"
                               "ClientId,TypeId,HouseId,SalemanId,TotalFund,TimeLimit"));
    BatchInsert lines(m_db, QStringLiteral("orderfrmdl"),
                      columns("dlId,MastId,WareId,WareColor,WareSize,WareProp,UnitId,Qty,Price,"
                              "Discount,Fund,dlNote"));
    std::vector<QVariantList> waiting;
    // Order dates are not in order, so the running number is kept for each month rather than reset
    // on a change of month.
    QHash<int, int> numbers; // running number per month
    int lineId = 0;
    const int perOrderMax = std::max(1, 2 * size.linesPerOrder - 1);
    const int notes = int(m_deliveredNotes.size());
    for (int i = 0; i < size.orders; ++i) {
        const int id = i + 1;
        // About four orders in five copy a delivery note when there are notes.
        const bool delivered = notes > 0 && pick(5) != 0;
        const DeliveredNote *note =
                delivered ? &m_deliveredNotes[size_t(qint64(i) * notes / size.orders)] : nullptr;
        const QDate date = note ? note->date.addDays(-between(0, 30))
                                : first.addDays(qint64(i) * days / size.orders);
        const int key = date.year() * 100 + date.month();
        const int number = ++numbers[key];
        const QString code = QStringLiteral("CD") + date.toString(QStringLiteral("yyMM"))
                + QString::number(number).rightJustified(4, QLatin1Char('0'));
        const QString billTime = date.toString(Qt::ISODate)
                + QStringLiteral(" %1:%2:%3").arg(two(between(8, 17)), two(pick(60)), two(pick(60)));
        double total = 0;
        // Shared by both kinds of order; it adds the line's amount to total and queues the row
        // under this order's id.
        auto addLine = [&](int ware, int unit, double qty, double price) {
            const double discount = pick(5) == 0 ? 0.95 : 1.0;
            const double fund = cents(qty * price * discount);
            total += fund;
            waiting.push_back({++lineId, id, ware, QVariant(), QVariant(), QVariant(), unit, qty,
                               price, discount, fund, QVariant()});
        };
        if (note) {
            for (int l = 0; l < note->lineCount; ++l) {
                const DeliveredLine &d = m_deliveredLines[size_t(note->firstLine + l)];
                // The same goods, unit and price as the note's line; in one line of three the
                // quantity is raised by 1 to 50.
                addLine(d.ware, d.unit, d.qty + (pick(3) == 0 ? between(1, 50) : 0), d.price);
            }
        } else {
            const int lineCount = between(1, perOrderMax);
            for (int l = 0; l < lineCount; ++l) {
                const int ware = between(1, m_goods);
                // Random goods priced at cost × 1.3.
                addLine(ware, between(1, m_units), between(1, 200),
                        cents(m_goodsCost[size_t(ware - 1)] * 1.3));
            }
        }
        const int client = note ? note->client : between(1, m_customers);
        const int house = note ? note->house : between(1, m_departments);
        const int saleman = note ? note->saleman : between(1, m_employees);
        // Orders are always approved by "sa" with TypeId 1, and their TimeLimit is 30 days after
        // the order date.
        orders.add({id, code, date.toString(Qt::ISODate), QStringLiteral("sa"), billTime,
                    QStringLiteral("sa"), billTime, QVariant(),
                    pick(3) == 0 ? QVariant(digits(8)) : QVariant(), client, 1, house, saleman,
                    cents(total), date.addDays(30).toString(Qt::ISODate)});
        // The same wait as for delivery notes: lines follow only once their orders are in the
        // table.
        if (orders.written()) {
            for (const QVariantList &row : waiting)
                lines.add(row);
            waiting.clear();
        }
    }
    this->count(QStringLiteral("orderfrm"), orders.finish());
    for (const QVariantList &row : waiting)
        lines.add(row);
    this->count(QStringLiteral("orderfrmdl"), lines.finish());
}

// One running number per prefix and month, kept in m_codeNumbers across calls, so dates may come
// in any order: two receipts of June 2024 get "FK24060001" and "FK24060002".
QString FirmGenerator::documentCode(const QString &prefix, const QDate &date)
{
    const QString month = date.toString(QStringLiteral("yyMM"));
    const int number = ++m_codeNumbers[prefix + month];
    return prefix + month + QString::number(number).rightJustified(4, QLatin1Char('0'));
}

// The date with a time drawn between 08:00:00 and 17:59:59.
QString FirmGenerator::billTime(const QDate &date)
{
    return date.toString(Qt::ISODate)
            + QStringLiteral(" %1:%2:%3").arg(two(between(8, 17)), two(pick(60)), two(pick(60)));
}

// Receipts, numbered "FK" + yymm + four digits. Three in five settle a delivery note, up to
// two months after it: in full, in part, or in full less a small discount, with one receipt
// line for the note; a return is refunded (sign -1). The others are prepayments of round
// sums, other money received, or refunds of part of an earlier payment.
void FirmGenerator::writeReceipts(const FirmSize &size)
{
    if (size.receipts <= 0 || m_customers == 0 || m_employees == 0 || m_accounts == 0) {
        this->count(QStringLiteral("receipt"), 0);
        this->count(QStringLiteral("receiptdl"), 0);
        return;
    }
    const QDate first(size.lastYear - std::max(1, size.years) + 1, 1, 1);
    const QDate last(size.lastYear, 12, 31);
    const qint64 days = first.daysTo(last) + 1;
    BatchInsert receipts(m_db, QStringLiteral("receipt"),
                         columns("Id,Code,BizDate,Billman,BillTime,Checkman,CheckTime,Note,"
                                 "ClientId,Prefund,OtherFund,PayFund,DisFund,Sign,BankId,"
                                 "HandmanId"));
    BatchInsert lines(m_db, QStringLiteral("receiptdl"),
                      columns("MastId,SaleId,SaleCode,dlPayFund,dlDisFund,dlNote"));
    std::vector<QVariantList> waiting;
    const int notes = int(m_deliveredNotes.size());
    for (int i = 0; i < size.receipts; ++i) {
        const int id = i + 1;
        // Bands of 100: below 60 settles a delivery note, 60–79 is a prepayment, 80–91 other money
        // received and 92–99 a refund; with no notes, draws below 60 fall to the else branch and
        // become prepayments.
        const int kind = pick(100);
        int client = 0;
        QDate date;
        double pre = 0, other = 0, pay = 0, dis = 0;
        int sign = 1;
        QVariant note;
        if (kind < 60 && notes > 0) {
            const DeliveredNote &n = m_deliveredNotes[size_t(pick(notes))];
            client = n.client;
            // Up to 60 days after the note, but never past the last day of the span.
            date = std::min(last, n.date.addDays(between(0, 60)));
            // Drawn even for returns, which do not use it.
            const int way = pick(10);
            if (n.isReturn) {
                sign = -1;
                pay = n.total;
            } else if (way < 5) {
                pay = n.total;
            } else if (way < 8) {
                // 20% to 80% of the note's total, in steps of 10%.
                pay = cents(n.total * (0.2 + 0.1 * pick(7)));
            } else {
                // A discount of 1% to 3%: a total of 1000 gives a discount of 20 and a payment of
                // 980.
                dis = cents(n.total * 0.01 * between(1, 3));
                pay = cents(n.total - dis);
            }
            // One receipt line naming the settled note's id and code.
            waiting.push_back({id, n.id, n.code, pay, dis, QVariant()});
        } else {
            client = between(1, m_customers);
            date = first.addDays(pick(int(days)));
            if (kind < 80) {
                // Round sums from 1,000 to 20,000.
                pre = 1000.0 * between(1, 20);
                note = QStringLiteral("预付货款");
            } else if (kind < 92) {
                // 1.00 to 500.00.
                other = cents(between(100, 50000) / 100.0);
                note = QStringLiteral("其他收款");
            } else {
                sign = -1;
                // A refund from 1.00 to 200.00, with sign −1.
                pay = cents(between(100, 20000) / 100.0);
                note = QStringLiteral("退款");
            }
        }
        const QString stamp = billTime(date);
        receipts.add({id, documentCode(QStringLiteral("FK"), date), date.toString(Qt::ISODate),
                      QStringLiteral("sa"), stamp, QStringLiteral("sa"), stamp, note, client, pre,
                      other, pay, dis, sign, between(1, m_accounts), between(1, m_employees)});
        // Receipt lines follow their receipts only once those are in the table.
        if (receipts.written()) {
            for (const QVariantList &row : waiting)
                lines.add(row);
            waiting.clear();
        }
    }
    this->count(QStringLiteral("receipt"), receipts.finish());
    for (const QVariantList &row : waiting)
        lines.add(row);
    this->count(QStringLiteral("receiptdl"), lines.finish());
}

// Other receivables ("YF" + yymm + four digits): mostly charges (freight, packing,
// installation, repairs), one in eight a reduction.
void FirmGenerator::writeOtherReceivables(const FirmSize &size)
{
    // Receivables spread evenly over the span, with item ids 1–5 as written by writeItems, amounts
    // from 5.00 to 2000.00, and sign −1 for about one in eight.
    if (size.otherReceivables <= 0 || m_customers == 0 || m_employees == 0) {
        this->count(QStringLiteral("shouldin"), 0);
        return;
    }
    const QDate first(size.lastYear - std::max(1, size.years) + 1, 1, 1);
    const qint64 days = first.daysTo(QDate(size.lastYear, 12, 31)) + 1;
    BatchInsert rows(m_db, QStringLiteral("shouldin"),
                     columns("Id,Code,BizDate,Billman,BillTime,Checkman,CheckTime,Note,ClientId,"
                             "ItemId,Fund,Sign,HandmanId"));
    for (int i = 0; i < size.otherReceivables; ++i) {
        // Computed in 64 bits, so large counts cannot overflow i*days.
        const QDate date = first.addDays(qint64(i) * days / size.otherReceivables);
        const QString stamp = billTime(date);
        rows.add({i + 1, documentCode(QStringLiteral("YF"), date), date.toString(Qt::ISODate),
                  QStringLiteral("sa"), stamp, QStringLiteral("sa"), stamp, QVariant(),
                  between(1, m_customers), between(1, 5), cents(between(500, 200000) / 100.0),
                  pick(8) == 0 ? -1 : 1, between(1, m_employees)});
    }
    this->count(QStringLiteral("shouldin"), rows.finish());
}

// Expenses ("FY" + yymm + four digits), paid from an account, most of them for a department
// and a salesman, some for a customer.
void FirmGenerator::writeExpenses(const FirmSize &size)
{
    // Expenses spread evenly over the span, with item ids 1–8 as written by writeItems, amounts
    // from 10.00 to 5000.00, a customer for about one in four and sign −1 for about one in ten.
    if (size.expenses <= 0 || m_customers == 0 || m_employees == 0 || m_departments == 0
        || m_accounts == 0) {
        this->count(QStringLiteral("outlay"), 0);
        return;
    }
    const QDate first(size.lastYear - std::max(1, size.years) + 1, 1, 1);
    const qint64 days = first.daysTo(QDate(size.lastYear, 12, 31)) + 1;
    BatchInsert rows(m_db, QStringLiteral("outlay"),
                     columns("Id,Code,BizDate,Billman,BillTime,Checkman,CheckTime,Note,ItemId,"
                             "BankId,Fund,HandmanId,ClientId,Sign,HouseId,SalemanId"));
    for (int i = 0; i < size.expenses; ++i) {
        const QDate date = first.addDays(qint64(i) * days / size.expenses);
        const QString stamp = billTime(date);
        // The same employee is written as both handler and salesman.
        const int handman = between(1, m_employees);
        rows.add({i + 1, documentCode(QStringLiteral("FY"), date), date.toString(Qt::ISODate),
                  QStringLiteral("sa"), stamp, QStringLiteral("sa"), stamp, QVariant(),
                  between(1, 8), between(1, m_accounts), cents(between(1000, 500000) / 100.0),
                  handman, pick(4) == 0 ? QVariant(between(1, m_customers)) : QVariant(),
                  pick(10) == 0 ? -1 : 1, between(1, m_departments), handman});
    }
    this->count(QStringLiteral("outlay"), rows.finish());
}

} // namespace benchgen
