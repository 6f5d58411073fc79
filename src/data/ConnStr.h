#pragma once

#include <QString>

// Reads the value of one key of a "Key=Value;" connection string (keys compared without
// regard to case and spaces). A value is the text after the key's "=" up to the next ";",
// trimmed; a value enclosed in double or single quotes runs to its closing quote instead and
// may hold ";", "=" and blanks, the enclosing quote written twice inside
// (Password="a;b=""c""" reads as a;b="c").
QString ConnStrValue(const QString &connStr, const QString &key);

// The value as it must be written after "Key=" so that ConnStrValue reads it back exactly:
// unchanged where it can stand bare, otherwise enclosed in double quotes.
QString ConnStrQuote(const QString &value);
