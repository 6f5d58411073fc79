/*
 * Provides the form layer's edit controls and helpers. TqxEdit is a line edit that reads and
 * writes numbers, filters typed and composed characters by its edit type, and swaps its colour
 * while focused. TqxComboBox and TqxMemo paint their base colour on focus through PaintFocusColor.
 * AddMenuItem adds actions whose handlers run guarded. TqxRadioGroup builds radio buttons from a
 * string list inside a QButtonGroup whose ids are the item indexes. Colours given as the old
 * platform's integers are turned into QColor by VclColor, and all focus painting goes through
 * SetControlColor on the palette's Base role.
 */
#include "controls/qxCtrls.h"

#include "platform/core/Exception.h"
#include "platform/core/Guard.h"

#include <QAction>
#include <QButtonGroup>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QRadioButton>
#include <cmath>

// The low byte is red, the next is green and the third is blue: 0x00FF8000 gives red 0x00, green
// 0x80, blue 0xFF. Any higher byte is ignored.
QColor VclColor(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QColor ControlColor(const QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

void SetControlColor(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    if (qobject_cast<QComboBox *>(w))
        p.setColor(QPalette::Button, color);
    w->setPalette(p);
}

void PaintFocusColor(QWidget *w, bool focused, bool readOnly)
{
    // Uses clWhite when not focused, clYellow when focused and read-only, and clAqua when focused
    // and editable.
    SetControlColor(w, VclColor(!focused ? clWhite : readOnly ? clYellow : clAqua));
}

namespace {

// The old platform's general number format: up to 15 significant digits, no trailing
// zeros, scientific form ("1.5E20", "1E-6") only for very large or very small values.
QString generalFloatText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Fourteen digits after the point give 15 significant, rounded digits. Example: 1234.5 becomes
    // 1.23450000000000e+03; its digits trim to 12345 with exponent 3, and the result is whole part
    // 1234 and fraction 5, that is 1234.5.
    QString e = QString::number(value, 'e', 14);
    // The sign is taken off so that only the magnitude is worked on; it is put back at the end.
    const bool negative = e.startsWith(u'-');
    if (negative)
        e.remove(0, 1);
    const qsizetype epos = e.indexOf(u'e');
    const int exponent = e.mid(epos + 1).toInt();
    QString digits = e.left(epos);
    digits.remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString text;
    // 1e20 (exponent 20) gives 1E20 and 1e-6 gives 1E-6. Values from 0.00001 up to below 1e15 are
    // written in plain form.
    if (exponent >= 15 || std::fabs(value) < 0.00001) {
        text = digits.left(1);
        if (digits.size() > 1)
            text += u'.' + digits.mid(1);
        text += u'E' + QString::number(exponent);
    } else if (exponent >= 0) {
        QString whole = digits.left(exponent + 1);
        // Pads with zeros when there are fewer digits than the exponent needs: 1e14 has the single
        // digit 1 and becomes a 1 followed by fourteen zeros.
        while (whole.size() < exponent + 1)
            whole += u'0';
        const QString fraction = digits.mid(exponent + 1);
        text = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    } else {
        // Negative exponent: 0.00125 (exponent -3) becomes "0." plus two zeros plus 125.
        text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    }
    return negative ? u'-' + text : text;
}

Qt::Alignment qtAlignment(TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A key event that types a character the number filter must judge: Backspace, Enter and
// the other control characters, and shortcuts such as Ctrl+V, are not typed characters.
bool isTypedText(const QKeyEvent *e)
{
    if (e->text().isEmpty() || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QChar c = e->text().at(0);
    // Characters below the space, and 0x7F, are control characters.
    return c >= u' ' && c != QChar(0x7F);
}

} // namespace

// ------------------------------------------------------------------------------------------
// TqxEdit

TqxEdit::TqxEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_colorOnEnter(VclColor(clAqua))
{
    // setAlignment returns early when the value is unchanged, so the default alignment is applied
    // directly here.
    QLineEdit::setAlignment(qtAlignment(m_alignment));
}

void TqxEdit::setAlignment(TAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    QLineEdit::setAlignment(qtAlignment(alignment));
}

// An empty text reads as 0. The C locale makes the decimal point a dot whatever the system locale
// is. Group separators ("1,000"), NaN and infinity raise, with the original text in the message.
double TqxEdit::AsDouble() const
{
    const QString t = text();
    if (t.isEmpty())
        return 0;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(t.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        throw Exception(QStringLiteral("\"%1\" 不是有效的数字.").arg(t));
    return value;
}

void TqxEdit::setAsDouble(double value)
{
    // Zero is shown as an empty text, which AsDouble and AsInteger read back as 0.
    setText(value == 0 ? QString() : generalFloatText(value));
}

int TqxEdit::AsInteger() const
{
    const QString t = text();
    if (t.isEmpty())
        return 0;
    // Leading blanks, a sign, decimal digits; "$1F" and "0x1F" are hexadecimal.
    QString s = t;
    while (!s.isEmpty() && s.at(0).isSpace())
        s.remove(0, 1);
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s.remove(0, 1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s.remove(0, 1);
    } else if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        s.remove(0, 2);
    }
    bool ok = !s.isEmpty();
    // Only ASCII digits pass; in hexadecimal any letter passes here, and toLongLong then rejects
    // the letters beyond F. A trailing blank also makes the text invalid.
    for (QChar ch : std::as_const(s))
        if (!(ch.isDigit() && ch.unicode() < 128) && !(base == 16 && ch.isLetter()))
            ok = false;
    // The value is parsed as 64 bits so that the range of int can be checked after the sign is
    // applied: "-2147483648" is accepted, and "2147483648" raises. "-$10" gives -16.
    const qint64 magnitude = ok ? s.toLongLong(&ok, base) : 0;
    const qint64 value = negative ? -magnitude : magnitude;
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw Exception(QStringLiteral("\"%1\" 不是有效的整数.").arg(t));
    return int(value);
}

void TqxEdit::setAsInteger(int value)
{
    setText(value == 0 ? QString() : QString::number(value));
}

// The whole current text is judged, not the cursor position. etInteger takes digits only, so no
// sign. For other types a dot may not come first or twice, and a second leading zero is refused:
// "0" followed by '0' is rejected, but "0." followed by '0' and "10" followed by '0' are accepted.
bool TqxEdit::acceptsChar(TEditType type, const QString &text, QChar ch)
{
    if (type == etFree || ch == u'\b' || ch == u'\r')
        return true;
    const bool digit = ch >= u'0' && ch <= u'9';
    if (type == etInteger)
        return digit;
    if (ch == u'.')
        return !text.isEmpty() && !text.contains(u'.');
    if (ch == u'0')
        return text.contains(u'.') || !text.startsWith(u'0');
    return digit;
}

void TqxEdit::focusInEvent(QFocusEvent *e)
{
    // The colour from before focus is kept so that focus-out can restore it. A focus-out with no
    // earlier focus-in leaves the colour alone.
    m_colorBeforeFocus = Color();
    setColor(m_colorOnEnter);
    QLineEdit::focusInEvent(e);
}

void TqxEdit::focusOutEvent(QFocusEvent *e)
{
    if (m_colorBeforeFocus.isValid())
        setColor(m_colorBeforeFocus);
    QLineEdit::focusOutEvent(e);
}

void TqxEdit::keyPressEvent(QKeyEvent *e)
{
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter moves the focus to the next control, and Shift+Enter to the previous one.
    if (enter && m_tabOnEnter && parentWidget()) {
        focusNextPrevChild(!(e->modifiers() & Qt::ShiftModifier));
        e->accept();
        return;
    }
    // Control keys and shortcuts go to QLineEdit as they are.
    if (m_editType == etFree || !isTypedText(e)) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString typed = e->text();
    if (typed.size() == 1) {
        if (acceptsChar(m_editType, text(), typed.at(0)))
            QLineEdit::keyPressEvent(e);
        else
            e->accept();
        return;
    }
    // Several characters in one event (compressed auto-repeat): judge them one by one.
    for (QChar ch : typed)
        if (acceptsChar(m_editType, text(), ch))
            insert(QString(ch));
    e->accept();
}

void TqxEdit::inputMethodEvent(QInputMethodEvent *e)
{
    if (m_editType == etFree) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // Numbers need no composition: only committed characters count, each judged like a
    // typed one.
    for (QChar ch : e->commitString())
        if (acceptsChar(m_editType, text(), ch))
            insert(QString(ch));
    e->accept();
}

// ------------------------------------------------------------------------------------------
// TqxComboBox

TqxComboBox::TqxComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // Editable with NoInsert, so typed text never becomes a new item; the completer is removed.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
}

void TqxComboBox::focusInEvent(QFocusEvent *e)
{
    // Making the box editable again later brings a new completer along.
    if (lineEdit() && lineEdit()->completer())
        setCompleter(nullptr);
    PaintFocusColor(this, true, false);
    QComboBox::focusInEvent(e);
}

void TqxComboBox::focusOutEvent(QFocusEvent *e)
{
    PaintFocusColor(this, false, false);
    QComboBox::focusOutEvent(e);
}

// ------------------------------------------------------------------------------------------
// TqxMemo

TqxMemo::TqxMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{ }

void TqxMemo::focusInEvent(QFocusEvent *e)
{
    PaintFocusColor(this, true, isReadOnly());
    QPlainTextEdit::focusInEvent(e);
}

void TqxMemo::focusOutEvent(QFocusEvent *e)
{
    PaintFocusColor(this, false, isReadOnly());
    QPlainTextEdit::focusOutEvent(e);
}

// ------------------------------------------------------------------------------------------
// AddMenuItem

QAction *AddMenuItem(QMenu *menu, const QString &caption, bool atTop,
                     const std::function<void()> &onClick)
{
    // The action is a child of the menu. A caption of "-" makes it a separator.
    auto *action = new QAction(menu);
    if (caption == u"-")
        action->setSeparator(true);
    else
        action->setText(caption);
    // The handlers belong to every kind of window (grids, document windows): guarded here,
    // where the menu calls them, so that none of them can let an error into the menu's
    // event handling.
    if (onClick)
        QObject::connect(action, &QAction::triggered, menu,
                         [menu, onClick] { Guarded(menu, onClick); });
    const QList<QAction *> actions = menu->actions();
    // atTop puts the action before the first existing one; in an empty menu it is simply appended.
    if (atTop && !actions.isEmpty())
        menu->insertAction(actions.first(), action);
    else
        menu->addAction(action);
    return action;
}

// ------------------------------------------------------------------------------------------
// TqxRadioGroup

TqxRadioGroup::TqxRadioGroup(QWidget *parent)
    : TqxRadioGroup(QString(), parent)
{ }

TqxRadioGroup::TqxRadioGroup(const QString &caption, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_group(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    // Each button's id is its item index, so clicked reports the index of the clicked item.
    connect(m_group, &QButtonGroup::idClicked, this, &TqxRadioGroup::clicked);
}

void TqxRadioGroup::setItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void TqxRadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    rebuild();
}

void TqxRadioGroup::rebuild()
{
    // The checked index (-1 when none) is read before the buttons are deleted, and it is restored
    // only while it still names an item.
    const int chosen = ItemIndex();
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    auto *grid = static_cast<QGridLayout *>(layout());
    // Items fill the first column from top to bottom, then the next.
    const int perColumn = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items[i], this);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i));
        grid->addWidget(b, perColumn ? i % perColumn : 0, perColumn ? i / perColumn : 0);
        m_group->addButton(b, i);
    }
    setItemIndex(chosen < m_items.size() ? chosen : -1);
}

int TqxRadioGroup::ItemIndex() const
{
    return m_group->checkedId();
}

void TqxRadioGroup::setItemIndex(int index)
{
    // An exclusive group will not let its checked button be unchecked. Turning exclusivity off
    // lets index -1, or any id that no button has, clear every button. setChecked does not emit
    // clicked.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(m_group->id(b) == index);
    m_group->setExclusive(true);
}

void TqxRadioGroup::click(int index)
{
    // An index with no button is ignored. click() emits the button's clicked signal, so the
    // group's clicked signal fires as well.
    if (QAbstractButton *b = m_group->button(index))
        b->click();
}
