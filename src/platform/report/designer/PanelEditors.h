#pragma once

// The editors of the property panel that must also say "the selected items differ here": a
// number field that can stand blank and a colour list.

#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <optional>

// A millimetre or point field. Blank stands for "the selected items differ": it is the value one
// step below the real minimum, shown as nothing, and never handed on as a choice.
class TMixedSpin : public QDoubleSpinBox
{
public:
    TMixedSpin(double min, double max, double step, int decimals, QWidget *parent = nullptr);

    void showValue(std::optional<double> value);
    // Nothing while the field stands blank.
    std::optional<double> chosen() const;

private:
    double m_blank;
};

// The usual colours by their Chinese names, "无" first when the colour may be absent (fill), and
// "其他颜色..." last for the colour dialog. A colour that is not in the list is added by its
// #rrggbb name when shown.
class TColorCombo : public QComboBox
{
public:
    explicit TColorCombo(bool withNone, QWidget *parent = nullptr);

    // Nothing: blank (the items differ). An invalid colour: "无".
    void showColor(std::optional<QColor> color);
    // Whether the current entry is "其他颜色...".
    bool isOtherEntry() const;
    QColor currentColor() const;

private:
    int indexOf(const QColor &color) const;
    int m_otherIndex = -1;
};
