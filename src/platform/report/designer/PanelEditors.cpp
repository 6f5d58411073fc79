/*
 * Number and colour editors that can show a blank state meaning "the selected items differ" and
 * never report that state as a choice. TMixedSpin takes the step just below its real minimum as
 * the blank value. TColorCombo lists fixed colours, a "无" entry when asked for, and a last entry
 * for other colours. Colours that are not in the list are inserted just before that last entry.
 */
#include "platform/report/designer/PanelEditors.h"

#include <QPixmap>

// The blank value is one step below the real minimum, for example min 1 and step 0.5 give 0.5.
TMixedSpin::TMixedSpin(double min, double max, double step, int decimals, QWidget *parent)
    : QDoubleSpinBox(parent)
    , m_blank(min - step)
{
    // Decimals are set before the range so the range is rounded at the precision asked for.
    setDecimals(decimals);
    setSingleStep(step);
    setRange(m_blank, max);
    // The special value text shows only at the range minimum, which is the blank value, so blank
    // reads as empty.
    setSpecialValueText(QStringLiteral(" "));
    // A value counts when the user leaves the field, presses Enter or steps with the arrows,
    // not at every key typed.
    setKeyboardTracking(false);
    setAccelerated(true);
}

void TMixedSpin::showValue(std::optional<double> value)
{
    // Real values are raised to at least the real minimum, so they never land on the blank. With
    // min 1 and step 0.5, showValue(0.2) shows 1.
    setValue(value ? std::max(*value, minimum() + singleStep()) : m_blank);
}

std::optional<double> TMixedSpin::chosen() const
{
    // A half-step margin absorbs rounding. With blank 0.5 and step 0.5, anything under 0.75 counts
    // as blank.
    if (value() < m_blank + singleStep() / 2)
        return std::nullopt;
    return value();
}

namespace {

QIcon swatch(const QColor &color)
{
    QPixmap p(12, 12);
    // An invalid colour, the "无" entry, gets a transparent swatch.
    p.fill(color.isValid() ? color : QColor(Qt::transparent));
    return QIcon(p);
}

} // namespace

TColorCombo::TColorCombo(bool withNone, QWidget *parent)
    : QComboBox(parent)
{
    if (withNone)
        addItem(tr("无"), QColor());
    const std::pair<const char *, QColor> colors[] = {
            {"黑色", QColor(0, 0, 0)},       {"白色", QColor(255, 255, 255)},
            {"灰色", QColor(128, 128, 128)}, {"浅灰", QColor(217, 217, 217)},
            {"红色", QColor(255, 0, 0)},     {"蓝色", QColor(0, 0, 255)},
            {"绿色", QColor(0, 128, 0)},     {"黄色", QColor(255, 255, 0)},
    };
    for (const auto &[name, color] : colors)
        addItem(swatch(color), QString::fromUtf8(name), color);
    addItem(tr("其他颜色..."));
    // The "other" entry carries no colour data and is kept as the last index.
    m_otherIndex = count() - 1;
}

int TColorCombo::indexOf(const QColor &color) const
{
    for (int i = 0; i < count(); ++i) {
        if (i == m_otherIndex)
            continue;
        const QColor c = itemData(i).value<QColor>();
        // Invalid matches only invalid. Valid colours match on rgba, so alpha counts too.
        if (c.isValid() == color.isValid() && (!c.isValid() || c.rgba() == color.rgba()))
            return i;
    }
    return -1;
}

void TColorCombo::showColor(std::optional<QColor> color)
{
    if (!color) {
        // Index -1 leaves the list blank.
        setCurrentIndex(-1);
        return;
    }
    int i = indexOf(*color);
    if (i < 0) {
        // The new entry goes just before "other", so "other" stays last and a later show of the
        // same colour finds this entry instead of adding another.
        i = m_otherIndex;
        insertItem(i, swatch(*color), color->name(), *color);
        ++m_otherIndex;
    }
    setCurrentIndex(i);
}

bool TColorCombo::isOtherEntry() const
{
    return currentIndex() >= 0 && currentIndex() == m_otherIndex;
}

QColor TColorCombo::currentColor() const
{
    // On the "other" entry there is no data, so this gives an invalid QColor.
    return currentData().value<QColor>();
}
