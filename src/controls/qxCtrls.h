#pragma once

// The program's input controls: an edit box with focus colour, number filters and numeric
// reading and writing, a combo box and a memo with focus colours, the grid menu class and
// the radio group the dialogs use.

#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringList>
#include <functional>

class QAction;
class QButtonGroup;

// Colours as the old platform wrote them: $00BBGGRR.
constexpr int clAqua = 0xFFFF00;
constexpr int clYellow = 0x00FFFF;
constexpr int clWhite = 0xFFFFFF;
constexpr int clCream = 15793151;
constexpr int clMoneyGreen = 12639424;

QColor VclColor(int bgr);

// The background of an input control (the palette's base colour, and the button face of
// combo boxes, which paint their closed box with it).
QColor ControlColor(const QWidget *w);
void SetControlColor(QWidget *w, const QColor &color);

// Paints the focus colours of the program's controls: clAqua while focused (clYellow when
// the control is read-only), clWhite afterwards.
void PaintFocusColor(QWidget *w, bool focused, bool readOnly);

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TEditType { etFree, etNumber, etInteger };

class TqxEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TqxEdit(QWidget *parent = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void setAlignment(TAlignment alignment);
    using QLineEdit::setAlignment;

    QColor ColorOnEnter() const { return m_colorOnEnter; }
    void setColorOnEnter(const QColor &color) { m_colorOnEnter = color; }
    bool TabOnEnter() const { return m_tabOnEnter; }
    void setTabOnEnter(bool on) { m_tabOnEnter = on; }
    TEditType EditType() const { return m_editType; }
    void setEditType(TEditType type) { m_editType = type; }

    // Empty text reads as 0; other text that is not a number raises Exception
    // ("\"abc\" 不是有效的数字."). Writing 0 empties the box.
    double AsDouble() const;
    void setAsDouble(double value);
    // The same for whole numbers ("\"12.5\" 不是有效的整数.").
    int AsInteger() const;
    void setAsInteger(int value);

    QColor Color() const { return ControlColor(this); }
    void setColor(const QColor &color) { SetControlColor(this, color); }

    // Whether the number filter lets a typed character into a box holding text.
    static bool acceptsChar(TEditType type, const QString &text, QChar ch);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    TAlignment m_alignment = taLeftJustify;
    QColor m_colorOnEnter;
    bool m_tabOnEnter = false;
    TEditType m_editType = etFree;
    QColor m_colorBeforeFocus;
};

// A combo box that does not complete typed text from its items.
class TqxComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TqxComboBox(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

class TqxMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TqxMemo(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
};

// The grid's right-click menu.
class TqxPopupMenu : public QMenu
{
    Q_OBJECT
public:
    explicit TqxPopupMenu(QWidget *parent = nullptr)
        : QMenu(parent)
    { }
};

// Adds an item to a menu: at the top or at the end; the caption "-" gives a separator.
// Windows that must remove their own items again mark them with setData(1). An error of
// onClick is reported once (the silent abort stays silent) and the menu goes on working.
QAction *AddMenuItem(QMenu *menu, const QString &caption, bool atTop,
                     const std::function<void()> &onClick = {});

// A captioned group of radio buttons in one or more columns, with one chosen item.
class TqxRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TqxRadioGroup(QWidget *parent = nullptr);
    explicit TqxRadioGroup(const QString &caption, QWidget *parent = nullptr);

    QStringList Items() const { return m_items; }
    void setItems(const QStringList &items);
    int Columns() const { return m_columns; }
    void setColumns(int columns);
    // -1 when no item is chosen. Setting it does not emit clicked().
    int ItemIndex() const;
    void setItemIndex(int index);
    // Chooses an item as a click of the user would.
    void click(int index);

Q_SIGNALS:
    // The user chose an item.
    void clicked(int index);

private:
    void rebuild();
    QStringList m_items;
    int m_columns = 1;
    QButtonGroup *m_group;
};
