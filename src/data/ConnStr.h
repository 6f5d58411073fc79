#pragma once

#include <QString>

// Reads the value of one key of a "Key=Value;" connection string: the text after the key
// name and its "=" up to the next ";" (keys compared without regard to case and spaces).
QString ConnStrValue(const QString &connStr, const QString &key);
