#pragma once

#include "masterdata/MasterEditor.h"

class QPushButton;

// The goods dialog. Six of its captions are the user's goods labels; the class is kept as
// its code and shown as its full path; "..." chooses it in the goods-class picker.
class TWareEditorFrm : public TMasterEditorFrm
{
    Q_OBJECT
public:
    explicit TWareEditorFrm(QWidget *parent = nullptr);

    // The class code; writing it shows the class's path.
    QString ClassId() const { return m_classId; }
    void setClassId(const QString &value);
    QString WareCode() const;
    void setWareCode(const QString &value);
    QString WareName() const;
    void setWareName(const QString &value);
    QString WareLookId() const;
    void setWareLookId(const QString &value);
    QString WarePartNo() const;
    void setWarePartNo(const QString &value);
    QString WareBrand() const;
    void setWareBrand(const QString &value);
    QString WarePackage() const;
    void setWarePackage(const QString &value);
    QString WareBarcode() const;
    void setWareBarcode(const QString &value);
    QString WareUnit() const;
    void setWareUnit(const QString &value);
    QString WareNote() const;
    void setWareNote(const QString &value);
    // Prices read null when their box is empty; a malformed number raises the box's message.
    QVariant WareCostPrice() const;
    void setWareCostPrice(const QVariant &value);
    QVariant WareInnerPrice() const;
    void setWareInnerPrice(const QVariant &value);
    QVariant WareSalePrice1() const;
    void setWareSalePrice1(const QVariant &value);
    QVariant WareSalePrice2() const;
    void setWareSalePrice2(const QVariant &value);
    QVariant WareSalePrice3() const;
    void setWareSalePrice3(const QVariant &value);
    // 0 when the box is empty.
    int WareProfitRate() const;
    void setWareProfitRate(int value);

    void ClearFields();

    // "...": the goods-class picker, starting at the dialog's class.
    void Button3Click();

    TqxEdit *edtClassName1;
    QPushButton *Button3;
    TqxEdit *edtCode1;
    TqxEdit *edtName1;
    TqxEdit *edtLookId1;
    TqxEdit *edtPartNo1;
    TqxEdit *edtBrand1;
    TqxEdit *edtPackage1;
    TqxEdit *edtBarCode1;
    TqxComboBox *cmbUnit1;
    TqxEdit *edtNote1;
    TqxEdit *edtCostPrice1;
    TqxEdit *edtInnerPrice1;
    TqxEdit *edtSalePrice1;
    TqxEdit *edtSalePrice2;
    TqxEdit *edtSalePrice3;
    TqxEdit *edtProfitRate1;

protected:
    bool CheckFields() override;

private:
    QString m_classId;
};
