/*
 * Holds the rights catalogue, password hashing, the logged-in operator and the set of operators an
 * administrator edits. An operator's rights are stored as comma-framed numbers, and HasRight
 * grants every right to whoever IsAdministrator accepts. Passwords are stored as
 * "pbkdf2-sha256$iterations$salt$key"; a value still in the clear is accepted at login and then
 * replaced by its hash. TOperatorSet writes each change to the operator table first and then
 * mirrors it into its open dataset. It never touches "sa", which its query also hides.
 */
#include "data/Operators.h"

#include "data/Database.h"
#include "data/Dialogs.h"
#include "platform/core/Exception.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

// ---------------------------------------------------------------------------------------------
// Rights

const QList<TRightItem> &RightsTable()
{
    // The lambda runs once, on the first call; later calls return the same list.
    static const QList<TRightItem> table = [] {
        struct Raw
        {
            const char *caption;
            int number;
        };
        // clang-format off
        static const Raw raw[] = {
            {"部门设置", 12}, {"货品分类设置", 13}, {"货品资料设置", 14}, {"客户资料设置", 10},
            {"职员资料设置", 11}, {"银行账户设置", 52}, {"其他应收项目设置", 61},
            {"费用项目设置", 65}, {"包装单位设置", 62}, {"报价录入", 59}, {"报价审核", 58},
            {"订单录入", 54}, {"订单审核", 55}, {"允许修改订单价格", 67}, {"订单报表", 53},
            {"发货单录入", 16}, {"发货单审核", 17}, {"允许修改发货价格", 68}, {"发货报表", 36},
            {"销售利润汇总表", 66}, {"销售收款单录入", 24}, {"销售收款单审核", 26},
            {"费用录入", 63}, {"费用审核", 64}, {"其他应收单录入", 23}, {"其他应收单审核", 25},
            {"应收款报表", 29}, {"选项设置", 8}, {"数据清理", 9},
            {"公司信息设置", 10000}, {"操作员及权限管理", 100001}, {"打印", 10002},
            {"打印设计", 10003}, {"数据导出", 10004}, {"列选择", 10008}, {"列样式保存", 10006},
            {"备份设置", 10005}, {"工具菜单设置", 10007},
        };
        // clang-format on
        QList<TRightItem> list;
        // Rows are numbered from 1 in the order listed, apart from the right number that is
        // stored. Moving an entry changes the rows and the business/system split.
        int row = 0;
        for (const Raw &r : raw)
            list.append({++row, QString::fromUtf8(r.caption), r.number});
        return list;
    }();
    return table;
}

QList<TRightItem> BusinessRights()
{
    // Rows 1 to 29 run from 部门设置 to 数据清理.
    return RightsTable().mid(0, 29);
}

QList<TRightItem> SystemRights()
{
    // The remaining nine rights, from 公司信息设置 to 工具菜单设置.
    return RightsTable().mid(29);
}

QString EncodeRights(const QList<int> &numbers)
{
    QString text;
    // Each number gets its own pair of commas: {12, 13} gives ",12,,13,". An empty list gives an
    // empty string.
    for (int n : numbers)
        text += QLatin1Char(',') + QString::number(n) + QLatin1Char(',');
    return text;
}

bool RightsContain(const QString &rights, int number)
{
    // Searching for ",2," cannot match inside ",12,", because the commas frame whole numbers.
    return rights.contains(QLatin1Char(',') + QString::number(number) + QLatin1Char(','));
}

// ---------------------------------------------------------------------------------------------
// Passwords

namespace PasswordHash {

namespace {

const QString prefix = QStringLiteral("pbkdf2-sha256");
// The salt is 16 random bytes and the derived key is 32 bytes, the size of a SHA-256 output.
constexpr int saltBytes = 16;
constexpr int keyBytes = 32;
// OWASP's figure for PBKDF2-SHA256 is far higher, but Qt's digestor is slow; this count keeps a
// login under half a second on the modest machines the program runs on.
int gIterations = 100000;

// The loop covers the shorter length and ORs every byte difference, so the time depends only on
// the lengths. A length mismatch alone sets diff to 1.
bool equalConstantTime(const QByteArray &a, const QByteArray &b)
{
    // The length is not secret (both sides are fixed-size digests or the stored text).
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<Parsed> parse(const QString &stored)
{
    // A stored hash splits into exactly four parts: the prefix, the iteration count, the base64
    // salt and the base64 key.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != prefix)
        return std::nullopt;
    Parsed p;
    bool ok = false;
    p.iterations = parts.at(1).toInt(&ok);
    // A count that is not a number, or is below 1, means the text is no hash.
    if (!ok || p.iterations < 1)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts.at(3).toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding refuses bad base64. The salt must be non-empty and the key exactly 32 bytes.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != keyBytes)
        return std::nullopt;
    p.salt = salt.decoded;
    p.key = key.decoded;
    return p;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    // The password is fed in as UTF-8, so the same characters derive the same key on every
    // machine.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, keyBytes);
}

} // namespace

int iterations()
{
    return gIterations;
}

void setIterations(int count)
{
    // The count is clamped to at least 1. It changes only new hashes, because verify uses the
    // count written in each stored value.
    gIterations = std::max(1, count);
}

QString hash(const QString &password)
{
    QByteArray salt(saltBytes, Qt::Uninitialized);
    // The 16 bytes are filled as four 32-bit words from the system generator. A fresh salt makes
    // two hashes of the same password differ.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          saltBytes / int(sizeof(quint32)));
    const QByteArray key = derive(password, salt, gIterations);
    return QStringLiteral("%1$%2$%3$%4")
            .arg(prefix)
            .arg(gIterations)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool isHashed(const QString &stored)
{
    return parse(stored).has_value();
}

bool verify(const QString &password, const QString &stored)
{
    // Only text that parses as a hash is checked by derivation; anything else is compared as a
    // clear-text password.
    if (const auto p = parse(stored))
        return equalConstantTime(derive(password, p->salt, p->iterations), p->key);
    // A value still kept in the clear. Compare digests so the time does not tell how many
    // leading characters were right.
    return equalConstantTime(
            QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256),
            QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256));
}

} // namespace PasswordHash

// ---------------------------------------------------------------------------------------------
// TOperator

namespace {
TOperator::ChangePasswordHook &changePasswordHook()
{
    // An empty hook makes ChangePassword return false.
    static TOperator::ChangePasswordHook hook;
    return hook;
}
} // namespace

static TOperator gOperatorInstance;
// A single operator for the program, reached through a pointer that cannot be reassigned.
TOperator *const gOperator = &gOperatorInstance;

void TOperator::Clear()
{
    *this = TOperator();
}

bool TOperator::Load(const QString &loginId)
{
    // The loaded values go into a local copy first, so a failed lookup leaves the current operator
    // as it was.
    QSqlQuery q = gDatabase->OpenQuery(
            QStringLiteral("select LoginId,Password,Name,Contact,Note,Rights from operator "
                           "where LoginId=:LoginId"),
            {{QStringLiteral("LoginId"), loginId}});
    if (!q.next())
        return false;
    TOperator found;
    found.LoginId = q.value(0).toString();
    found.Password = q.value(1).toString();
    found.Name = q.value(2).toString();
    found.Contact = q.value(3).toString();
    found.Note = q.value(4).toString();
    found.Rights = q.value(5).toString();
    if (q.next()) // the key makes this impossible, but two rows would be no operator at all
        return false;
    *this = found;
    return true;
}

bool TOperator::CheckPassword(const QString &password)
{
    // With no operator loaded, no password is accepted.
    if (LoginId.isEmpty())
        return false;
    if (!PasswordHash::verify(password, Password))
        return false;
    if (!PasswordHash::isHashed(Password)) {
        // The password was still kept in the clear: from now on only its hash is stored.
        // A database that refuses the write (read-only copy) still lets the operator in.
        try {
            SetPassword(password);
        } catch (const Exception &e) {
            qWarning("Could not store the password hash of %s: %s", qPrintable(LoginId), e.what());
        }
    }
    return true;
}

bool TOperator::HasRight(int number) const
{
    // The administrator check comes first, so an administrator needs no numbers in Rights.
    return IsAdministrator() || RightsContain(Rights, number);
}

// Shows the refused right's number to the user. With OnRefusal::Abort it throws EAbort; otherwise
// it returns false.
bool TOperator::CheckRight(int number, OnRefusal onRefusal) const
{
    if (HasRight(number))
        return true;
    ShowInfo(QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(number));
    if (onRefusal == OnRefusal::Abort)
        throw EAbort();
    return false;
}

void TOperator::SetPassword(const QString &password)
{
    // The table is written first and the in-memory value only after, so an Execute that throws, as
    // CheckPassword expects, leaves Password unchanged.
    const QString stored = PasswordHash::hash(password);
    gDatabase->Execute(
            QStringLiteral("update operator set Password=:Password where LoginId=:LoginId"),
            {{QStringLiteral("Password"), stored}, {QStringLiteral("LoginId"), LoginId}});
    Password = stored;
}

bool TOperator::ChangePassword()
{
    const ChangePasswordHook &hook = changePasswordHook();
    if (!hook)
        return false;
    // The hook decides what changing the password means and what is returned.
    return hook(*this);
}

TOperator::ChangePasswordHook TOperator::SetChangePasswordHook(ChangePasswordHook hook)
{
    // Returns the old hook so a caller can put it back.
    ChangePasswordHook previous = std::move(changePasswordHook());
    changePasswordHook() = std::move(hook);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// TOperatorSet

namespace {

void checkNotAdministrator(const QString &loginId)
{
    // Only the exact login "sa" is refused.
    if (loginId == QLatin1String("sa"))
        throw Exception(QStringLiteral("系统管理员 sa 不能在这里修改或删除."));
}

// Keeps the administrator out of the dataset, so it cannot be chosen in the editor.
const QString selectOperators = QStringLiteral("select * from operator where LoginId<>'sa'");

} // namespace

TOperatorSet::TOperatorSet()
{
    UserIdField = AddField<TStringField>(QStringLiteral("LoginId"),
                                         {.size = 20, .label = QStringLiteral("登陆名")});
    PasswdField = AddField<TStringField>(QStringLiteral("Password"),
                                         {.size = 100, .label = QStringLiteral("密码")});
    NameField = AddField<TStringField>(QStringLiteral("Name"),
                                       {.size = 20, .label = QStringLiteral("姓名")});
    ContactField = AddField<TStringField>(QStringLiteral("Contact"),
                                          {.size = 50, .label = QStringLiteral("联系方式")});
    NoteField = AddField<TStringField>(QStringLiteral("Note"),
                                       {.size = 50, .label = QStringLiteral("备注")});
    // A memo field has no size, so rights lists of any length fit.
    RightsField = AddField<TMemoField>(QStringLiteral("Rights"), {.label = QStringLiteral("权限")});
    Open();
}

void TOperatorSet::Open()
{
    OpenSql(selectOperators);
}

QStringList TOperatorSet::LoginIds()
{
    const QString ids = JoinValues(UserIdField, QStringLiteral("\r\n"));
    // Without the empty check, an empty set would split into one empty login.
    return ids.isEmpty() ? QStringList() : ids.split(QStringLiteral("\r\n"));
}

void TOperatorSet::AddOperator(const QString &loginId, const QString &password,
                               const QString &rights, const QString &note, const QString &contact,
                               const QString &name)
{
    gOperator->CheckRight(Right::Operators);
    if (loginId.trimmed().isEmpty())
        throw Exception(QStringLiteral("必须填写登陆名."));
    // Load finding a row means the login is taken.
    if (TOperator().Load(loginId))
        throw Exception(QStringLiteral("登陆名 %1 已经存在,请换一个登陆名.").arg(loginId));
    const QString stored = PasswordHash::hash(password);
    gDatabase->Execute(QStringLiteral("insert into operator(LoginId,Password,Name,Contact,Note,"
                                      "Rights)values(:LoginId,:Password,:Name,:Contact,:Note,"
                                      ":Rights)"),
                       {{QStringLiteral("LoginId"), loginId},
                        {QStringLiteral("Password"), stored},
                        {QStringLiteral("Name"), name},
                        {QStringLiteral("Contact"), contact},
                        {QStringLiteral("Note"), note},
                        {QStringLiteral("Rights"), rights}});
    // Mirrors the new row into the open dataset with the hashed password, so the grid needs no
    // requery.
    DataSet()->Append();
    UserIdField->setAsString(loginId);
    PasswdField->setAsString(stored);
    NameField->setAsString(name);
    ContactField->setAsString(contact);
    NoteField->setAsString(note);
    RightsField->setAsString(rights);
    DataSet()->Post();
}

void TOperatorSet::UpdateOperator(const QString &loginId, const std::optional<QString> &password,
                                  const QString &rights, const QString &note,
                                  const QString &contact, const QString &name)
{
    gOperator->CheckRight(Right::Operators);
    checkNotAdministrator(loginId);
    TDBParameters params {{QStringLiteral("Name"), name},
                          {QStringLiteral("Contact"), contact},
                          {QStringLiteral("Note"), note},
                          {QStringLiteral("Rights"), rights},
                          {QStringLiteral("LoginId"), loginId}};
    QString stored;
    // With no password given, the stored one is left alone; an empty string still hashes and
    // replaces it.
    if (password) {
        stored = PasswordHash::hash(*password);
        params.append({QStringLiteral("Password"), stored});
        gDatabase->Execute(QStringLiteral("update operator set Password=:Password,Name=:Name,"
                                          "Contact=:Contact,Note=:Note,Rights=:Rights "
                                          "where LoginId=:LoginId"),
                           params);
    } else {
        gDatabase->Execute(QStringLiteral("update operator set Name=:Name,Contact=:Contact,"
                                          "Note=:Note,Rights=:Rights where LoginId=:LoginId"),
                           params);
    }
    // The dataset is touched only when it is open and holds the row; the table was already written
    // either way.
    if (LocateOperator(loginId)) {
        DataSet()->Edit();
        NameField->setAsString(name);
        if (password)
            PasswdField->setAsString(stored);
        ContactField->setAsString(contact);
        NoteField->setAsString(note);
        RightsField->setAsString(rights);
        DataSet()->Post();
    }
    // The logged-in operator's own rights take effect at once.
    if (gOperator->LoginId == loginId)
        gOperator->Load(loginId);
}

// The row is deleted from the table first and then from the dataset, when the dataset holds it.
void TOperatorSet::DeleteOperator(const QString &loginId)
{
    gOperator->CheckRight(Right::Operators);
    checkNotAdministrator(loginId);
    gDatabase->Execute(QStringLiteral("delete from operator where LoginId=:LoginId"),
                       {{QStringLiteral("LoginId"), loginId}});
    if (LocateOperator(loginId))
        DataSet()->Delete();
}

bool TOperatorSet::LocateOperator(const QString &loginId)
{
    // Locate moves the dataset's cursor to the found row, which UpdateOperator and DeleteOperator
    // then edit.
    return DataSet()->Active() && DataSet()->Locate(QStringLiteral("LoginId"), loginId);
}

TOperator TOperatorSet::Current() const
{
    TOperator op;
    // Returns an empty operator when the dataset is closed or has no rows.
    if (!DataSet()->Active() || DataSet()->IsEmpty())
        return op;
    op.LoginId = UserIdField->AsString();
    op.Password = PasswdField->AsString();
    op.Name = NameField->AsString();
    op.Contact = ContactField->AsString();
    op.Note = NoteField->AsString();
    op.Rights = RightsField->AsString();
    return op;
}
