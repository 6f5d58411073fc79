#pragma once

// The grid layouts kept in the database: table syscols holds one row per grid key (F02) with
// the grid's layout text (F06). Several workstations share one database, and two of them may
// save the same grid's layout at the same moment.

#include <QString>

// The layout text stored under the key; empty when none is stored.
QString loadGridLayout(int key);
// Stores the layout text under the key, replacing what was stored, in one statement: two
// workstations saving the same key at once leave one row (the later text). Returns whether
// the row was written; database errors raise.
bool saveGridLayout(int key, const QString &text);
