#pragma once

// The goods picker that stands beside a goods document window and adds the chosen goods to
// its lines; without a document it chooses one goods like a modal picker.

#include "shell/a.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class TDataSource;
class TWareClassTree;
class TWareSet;
class TqxComboBox;
class TqxDBGrid;
class TqxEdit;

// The lines of a goods document, as far as the picker adds to them.
class IWareLineTarget
{
public:
    virtual ~IWareLineTarget() = default;
    // A new line for the goods, with the colour, size and property texts given; raises when
    // the goods no longer exists.
    virtual void AddWare(int wareId, const QString &color, const QString &size,
                         const QString &prop) = 0;
};

class TWarePickerFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TWarePickerFrm(QWidget *owner = nullptr);
    ~TWarePickerFrm() override;

    // The document lines chosen goods go to; unset (null) the picker closes with OK instead.
    IWareLineTarget *Detail() const { return m_detail; }
    void setDetail(IWareLineTarget *detail) { m_detail = detail; }

    // The picker's own goods, not the global ones.
    TWareSet *WareSet() const { return m_wares.get(); }
    // The Id of the current goods; 0 when the list is empty.
    int SelectedWareId() const;

    // Shows the goods information of a goods ("信息参考"). The window belongs to a higher
    // layer, which installs it; while there is none the menu item stays disabled. Returns
    // the previous one.
    using WareInfoHook = std::function<void(TWarePickerFrm *picker, int wareId)>;
    static WareInfoHook SetWareInfoHook(WareInfoHook hook);

    TWareClassTree *WareClassTree1;
    QSplitter *Splitter1;
    QWidget *Panel2;
    QLabel *Label1;
    TqxComboBox *cmbItem1;
    QLabel *Label2;
    TqxEdit *edtValue1;
    QPushButton *Button1; // "选入"
    QPushButton *Button2; // "其它 ▼"
    TqxDBGrid *DBGrid1;
    QGroupBox *RightPanel1;
    QWidget *Panel3;
    QCheckBox *CheckBox1; // class tree shown
    QCheckBox *CheckBox2; // reference panel shown
    TDataSource *DataSource1;
    QAction *N1; // "刷新"
    QAction *Label3; // "信息参考"

    void Button1Click();
    void NewWare();
    void EditCurrentWare();
    void N1Click();
    void Label3Click();
    void edtValue1Change();
    void cmbItem1Select(int index);
    void CheckBox1Click();
    void CheckBox2Click();

protected:
    void showEvent(QShowEvent *event) override;
    // The picker beside a document closes (hides) with Esc too.
    bool EscCancels() const override { return true; }

private:
    void updateReference();

    std::unique_ptr<TWareSet> m_wares;
    IWareLineTarget *m_detail = nullptr;
    QLabel *m_lastPrice;
    QLabel *m_lowestPrice;
    QLabel *m_highestPrice;
    QLabel *m_avgPrice;
};
