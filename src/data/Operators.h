#pragma once

#include "data/RecordSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// ---------------------------------------------------------------------------------------------
// Rights

// One row of the operator editor's rights list.
struct TRightItem
{
    int Row; // 1-based position in the editor's list
    QString Caption;
    int Number;
};

// The rights the editor offers, rows 1 to 38 in list order. Rows 1 to 29 are the business
// rights, rows 30 to 38 the system rights.
const QList<TRightItem> &RightsTable();
// The business rows (1-29) and the system rows (30-38) as the operators window adds them.
QList<TRightItem> BusinessRights();
QList<TRightItem> SystemRights();

// Right numbers the program checks. Only the ones other units refer to by name are listed.
namespace Right {
constexpr int CompanyInfo = 10000;
constexpr int Operators = 100001; // 100001, not 10001
constexpr int Print = 10002;
constexpr int PrintDesign = 10003;
constexpr int DataExport = 10004;
constexpr int BackupSetup = 10005;
constexpr int GridLayoutSave = 10006;
constexpr int ToolsSetup = 10007;
constexpr int GridColumns = 10008;
// Moving the firm's data to the other engine. The operator editor never grants it: "sa" only.
constexpr int Migration = 10009;
} // namespace Right

// The rights text: "," + number + "," for every right held, in the order given.
QString EncodeRights(const QList<int> &numbers);
// Whether the rights text holds the number (",10," never matches ",100,").
bool RightsContain(const QString &rights, int number);

// ---------------------------------------------------------------------------------------------
// Passwords
//
// Passwords are stored as "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". A stored
// value in any other form is a password kept in the clear (the fixed "sa" row starts with an
// empty one; imported databases may hold others); it is accepted once and replaced by a hash.
namespace PasswordHash {

QString hash(const QString &password);
bool isHashed(const QString &stored);
// Constant-time comparison against a hash, or against a plain stored value.
bool verify(const QString &password, const QString &stored);
// Iterations used for new hashes. Tests lower it; stored hashes keep their own count.
int iterations();
void setIterations(int count);

} // namespace PasswordHash

// ---------------------------------------------------------------------------------------------
// The logged-in operator

class TOperator
{
public:
    QString LoginId;
    QString Password; // the stored value: a hash (or, before the first login, the plain text)
    QString Name;
    QString Contact;
    QString Note;
    QString Rights;

    // Reads the operator's row; when there is exactly one, all six fields take its values,
    // otherwise the object stays as it was. Returns whether the row was found.
    bool Load(const QString &loginId);
    // True when LoginId is set and the password matches the stored one. A password still
    // stored in the clear is replaced by its hash at once.
    bool CheckPassword(const QString &password);
    // "sa" (exactly so) passes every check.
    bool HasRight(int number) const;
    // What a refused right does after its message.
    enum class OnRefusal {
        Abort, // throws EAbort, which ends the command silently
        ReturnFalse, // lets the caller go another way
    };
    // Without the right: shows "对不起,您没有该功能的操作权限,请与管理员联系(%d)." and then
    // acts as `onRefusal` says. Returns whether the operator has the right.
    bool CheckRight(int number, OnRefusal onRefusal = OnRefusal::Abort) const;
    // Stores the hash of the password for this operator and keeps it in Password.
    void SetPassword(const QString &password);
    // The password change dialog; the windows layer installs it (SetChangePasswordHook).
    // Returns whether the password was changed.
    bool ChangePassword();

    void Clear();
    bool IsAdministrator() const { return LoginId == QLatin1String("sa"); }

    using ChangePasswordHook = std::function<bool(TOperator &)>;
    // Installs the dialog that ChangePassword shows; returns the previous one.
    static ChangePasswordHook SetChangePasswordHook(ChangePasswordHook hook);
};

extern TOperator *const gOperator;

// ---------------------------------------------------------------------------------------------
// The operator table

// Every operator but "sa", opened at creation. Changes go to the table by statement and are
// then mirrored into the local rows. Each change needs right 100001 of gOperator: the check
// sits here, not only at the menu, so no window can go round it. "sa" is never changed here.
class TOperatorSet : public TRecordSet
{
public:
    TOperatorSet();

    TField *UserIdField = nullptr; // "登陆名"
    TField *PasswdField = nullptr; // "密码" (the stored hash)
    TField *NameField = nullptr; // "姓名"
    TField *ContactField = nullptr; // "联系方式"
    TField *NoteField = nullptr; // "备注"
    TField *RightsField = nullptr; // "权限"

    void Open();
    QStringList LoginIds();

    // Stores the operator with the hash of the password. An id in use is refused with a
    // message naming it.
    void AddOperator(const QString &loginId, const QString &password, const QString &rights,
                     const QString &note, const QString &contact, const QString &name);
    // Without a password (std::nullopt) the stored one is kept.
    void UpdateOperator(const QString &loginId, const std::optional<QString> &password,
                        const QString &rights, const QString &note, const QString &contact,
                        const QString &name);
    void DeleteOperator(const QString &loginId);

    bool LocateOperator(const QString &loginId);
    // The current row as an operator object.
    TOperator Current() const;
};
