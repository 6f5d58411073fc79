#pragma once

// Settings that belong to the database rather than to a workstation: typed values under
// numeric keys (keyvalue), numbered option lists (options) and the user's company profile
// (Company); and TProject, the holder of the help and tool commands.

#include "data/RecordSet.h"

#include <functional>

// The keys of keyvalue. Each key is used with one type only.
namespace SettingKey {
enum : int {
    FeedbackPrompt = 0, // flag: feedback window when the program closes
    DailyTipPrompt = 1, // flag: tips window at start
    GetStartPrompt = 2, // flag: kept, nobody reads or writes it
    WarePickerCheck1 = 3, // flag: goods picker, first check box
    WarePickerCheck2 = 4, // flag: goods picker, second check box
    WarePickerSearchField = 5, // integer: goods picker, search field
    QtyDecimals = 6, // integer: decimals of quantities
    PriceDecimals = 7, // integer: decimals of unit prices
    SalePickerSearchField = 8, // integer: delivery-note picker, search field
    // 9 is not used.
    WareLabelFirst = 10, // text: the nine goods captions, 10 to 18, in the order
    WareLabelLast = 18, // Name, PartNo, Brand, Package, Color, Size, Prop, Barcode, Unit
    OrderPriceOption = 19, // integer: price option for new order lines
    SalePriceOption = 20, // integer: price option for new delivery lines
};
}

// The ordinary goods captions, in the order of the keys from WareLabelFirst: what a new
// database starts with, and what a window shows for a caption the firm left empty.
inline QStringList WareLabelDefaults()
{
    return {QStringLiteral("品名"), QStringLiteral("规格"), QStringLiteral("品牌"),
            QStringLiteral("封装"), QStringLiteral("颜色"), QStringLiteral("材料"),
            QStringLiteral("图号"), QStringLiteral("条码"), QStringLiteral("单位")};
}

class TKeyValue2 : public TRecordSet
{
public:
    TKeyValue2();

    TIntegerField *KeyIdFld;
    TIntegerField *VintFld;
    TMemoField *VstrFld;
    TFloatField *VfloatFld;
    TBooleanField *VboolFld;

    // Makes the key's row current; false when the key has no row yet. Reading never writes
    // (a read-only or full database must still start): a missing key reads as empty, and
    // the first write of a key creates its row.
    bool LocateKey(int key);
    int GetInt(int key);
    bool GetBool(int key);
    QString GetStr(int key);
    void SetInt(int key, int value);
    void SetBool(int key, bool value);
    void SetStr(int key, const QString &value);
    // Every write sets all four value columns, in the database and in the local row.
    void WriteValues(int key, const QString &text, int integer, double number, bool flag);

    bool FeedbackPrompt() { return GetBool(SettingKey::FeedbackPrompt); }
    void SetFeedbackPrompt(bool value) { SetBool(SettingKey::FeedbackPrompt, value); }
    bool DailyTipPrompt() { return GetBool(SettingKey::DailyTipPrompt); }
    void SetDailyTipPrompt(bool value) { SetBool(SettingKey::DailyTipPrompt, value); }
    bool GetStartPrompt() { return GetBool(SettingKey::GetStartPrompt); }
    void SetGetStartPrompt(bool value) { SetBool(SettingKey::GetStartPrompt, value); }
};

// Option list n is row n (in key order); its entries are the lines of List.
class TPickListSet : public TRecordSet
{
public:
    TPickListSet();

    TIntegerField *KeyFld;
    TMemoField *ListFld;

    void EnsureOpen(bool force);
    QString GetList(int index);
    // Changes the local row only; SaveAll writes every list.
    void SetList(int index, const QString &text);
    void SaveAll();
    int Count();
    // Adds empty lists up to n; never removes one.
    void SetCount(int n);

private:
    void gotoIndex(int index);
};

// The company profile: the row of Company with Id 0.
class TCompany
{
public:
    int Id = 0;
    QString CompanyName;
    QString Manager; // shown as the legal representative
    QString Tel;
    QString Fax;
    QString Address;
    QString Zip;
    QString Profile;
    bool Updated = false;

    // Copies the row with Id 0 when there is exactly one; otherwise keeps the values.
    void Load();
    bool Exists() const;
    // Updates the row, or inserts it when there is none. Database errors propagate.
    void Save();
    // The name takes at least 8 bytes as GBK counts them (four Chinese characters).
    bool IsFilled() const;
    // The profile dialog: saves on OK; on an error shows it, reloads and asks again with
    // what the user entered.
    void Edit(bool viewOnly);

    // The dialog, set up by the window layer: shows the values and returns true with the
    // entered values in `values` when the user pressed OK.
    using EditDialog = std::function<bool(TCompany &values, bool viewOnly)>;
    static void SetEditDialog(EditDialog dialog);
};

// The help and tool commands of the main window. The window layer supplies the bodies;
// a command without one does nothing.
class TProject
{
public:
    enum class Command { Readme, WhatsNew, WebSite, Mail, Feedback, About, NotePad, Calculator };
    TProject() = delete;

    static void SetHandler(Command command, std::function<void()> handler);
    static void Run(Command command);

    static void ShowReadme() { Run(Command::Readme); }
    static void ShowWhatsNew() { Run(Command::WhatsNew); }
    static void VisitWebSite() { Run(Command::WebSite); }
    static void SendMail() { Run(Command::Mail); }
    static void ShowFeedback() { Run(Command::Feedback); }
    static void ShowAbout() { Run(Command::About); }
    static void RunNotePad() { Run(Command::NotePad); }
    static void RunCalculator() { Run(Command::Calculator); }
};

extern TKeyValue2 *const gKeyValues;
extern TPickListSet *const gPickListSet;
extern TCompany *const gCompany;
