#include "controls/GridLayoutStore.h"

#include "data/Database.h"

QString loadGridLayout(int key)
{
    return gDatabase
            ->Scalar(QStringLiteral("select F06 from syscols where F02=:KeyId"),
                     {{QStringLiteral("KeyId"), key}})
            .toString();
}

bool saveGridLayout(int key, const QString &text)
{
    // F02 is the table's key. Reading first and then inserting lets a second workstation
    // insert the same key in between, and one of the two saves fails; the upsert (SQLite
    // 3.24 and PostgreSQL 9.5 and later) decides inside the engine. On PostgreSQL a
    // concurrent insert of the key is waited for and then updated.
    const int affected = gDatabase->ExecSql(
            QStringLiteral("insert into syscols (F02, F06) values (:KeyId, :Layout) "
                           "on conflict (F02) do update set F06 = excluded.F06"),
            {{QStringLiteral("KeyId"), key}, {QStringLiteral("Layout"), text}});
    return affected == 1;
}
