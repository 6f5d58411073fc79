#pragma once

// What a template being designed can refer to: the data sets the print window was given ("d0",
// "d1" ...), the variables of the report manager (the firm's "u_Company" ... and the extras a
// window passes, such as "ClientName"), and the functions registered with the engine. The field
// tree and the expression editor list them; the designer's preview prints with them.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TDataSet;

struct TDesignSources
{
    QList<QPair<QString, TDataSet *>> dataSets;
    QList<QPair<QString, QString>> variables; // name, value as it prints now
    QStringList functions; // registered by the program (AmountInWords)
};
