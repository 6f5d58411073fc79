#pragma once

// A synthetic trading firm of a chosen size, written straight into the tables of either
// engine: goods classes in a three-level tree, goods, customers, employees, departments,
// accounts, packaging units and the receivable and expense items, then (when asked for)
// delivery notes with their lines over several years.
//
// The same seed gives the same firm, row for row, on both engines. Everything is written in
// one transaction through prepared multi-row inserts, so a large firm takes seconds; a
// failure leaves the database as it was.

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace benchgen {

struct FirmSize
{
    int goods = 100000;
    int wareClasses = 500; // on three levels
    int customers = 20000;
    int employees = 40;
    int departments = 8;
    int accounts = 6;
    int units = 12;

    // Documents. Delivery notes spread evenly over `years` years ending with `lastYear`,
    // each with 1 to 2 x linesPerNote - 1 lines.
    int deliveryNotes = 0;
    int linesPerNote = 5;
    int years = 3;
    int lastYear = 2024;

    // Sales orders over the same years, each with 1 to 2 x linesPerOrder - 1 lines (an order
    // behind a delivery note has that note's lines).
    int orders = 0;
    int linesPerOrder = 5;

    // Money documents, written after everything above so that a seed's firm stays as it was
    // without them. Receipts: most settle part or all of a delivery note (some with a
    // discount), the others are prepayments, other money received and refunds. Other
    // receivables and expenses spread over the same years.
    int receipts = 0;
    int otherReceivables = 0;
    int expenses = 0;
};

class FirmGenerator
{
public:
    // Writes into db, which must be open and hold the schema with empty master-data and
    // document tables (the fixed rows of a new database may be there).
    explicit FirmGenerator(QSqlDatabase db, quint32 seed = 1);

    // Writes the whole firm in one transaction. Returns false with the reason in *error,
    // leaving nothing written.
    bool generate(const FirmSize &size, QString *error = nullptr);

    // The rows written per table, in the order of writing.
    const QList<QPair<QString, int>> &written() const { return m_written; }

    // The codes of the second-level classes written, in code order: what a benchmark chooses
    // in the class tree.
    const QStringList &secondLevelCodes() const { return m_secondLevel; }

private:
    struct ClassNode
    {
        QString code;
        QString name;
        int topic = 0;
        int noun = 0;       // second and third level: the goods noun of the branch
        int qualifier = -1; // third level: the material or kind
    };

    void writeClasses(int count);
    void writeGoods(int count);
    void writeCustomers(int count);
    void writeEmployees(int count);
    void writeDepartments(int count);
    void writeAccounts(int count);
    void writeUnits(int count);
    void writeItems();
    // Documents: each kind is a write routine of its own, called after the master data it
    // refers to, drawing its keys from the counts kept below. Quotations and receipts
    // belong here beside the delivery notes and orders.
    void writeDeliveryNotes(const FirmSize &size);
    void writeOrders(const FirmSize &size);
    void writeReceipts(const FirmSize &size);
    void writeOtherReceivables(const FirmSize &size);
    void writeExpenses(const FirmSize &size);
    // "<prefix>yymm" + four digits, running per month and prefix.
    QString documentCode(const QString &prefix, const QDate &date);
    QString billTime(const QDate &date);

    void count(const QString &table, int rows);
    int pick(int n) { return int(m_rng.bounded(n)); }
    int between(int low, int high) { return low + pick(high - low + 1); }
    QString personName();
    QString mobile();
    QString digits(int n);

    QSqlDatabase m_db;
    QRandomGenerator m_rng;
    std::vector<ClassNode> m_classes;
    std::vector<int> m_leaves; // indexes into m_classes of classes without children
    QStringList m_secondLevel;
    QStringList m_departmentNames;
    std::vector<double> m_goodsCost; // by goods Id - 1
    int m_goods = 0;
    int m_customers = 0;
    int m_employees = 0;
    int m_departments = 0;
    int m_units = 0;
    QList<QPair<QString, int>> m_written;

    // What the delivery notes delivered, for the orders behind them.
    struct DeliveredLine
    {
        int ware;
        int unit;
        double qty;
        double price;
    };
    struct DeliveredNote
    {
        int client;
        int house;
        int saleman;
        QDate date;
        int firstLine; // into m_deliveredLines
        int lineCount;
        int id = 0;
        QString code;
        double total = 0;
        bool isReturn = false;
    };
    std::vector<DeliveredNote> m_deliveredNotes;
    std::vector<DeliveredLine> m_deliveredLines;
    QHash<QString, int> m_codeNumbers; // running number per prefix and month
    int m_accounts = 0;
};

} // namespace benchgen
