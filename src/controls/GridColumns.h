#pragma once

// The columns of the data grid: what one column shows and how (field, titles, width,
// visibility, sort marker, footer). The grid owns its columns; GridColumns.cpp also holds the
// grid's operations on its column list, the title row (TGridHeader), the footer sums and the
// layout text. Include qxDBGrids.h, the grid's face, rather than this header.

#include <QColor>
#include <QString>

class TField;
class TqxDBGrid;

// Sort marker of a column title: none, ascending (smDownEh) or descending (smUpEh).
enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
// What the footer cell of a column shows.
enum TFooterValueType { fvtNon, fvtSum };

// One column of a grid. The grid owns its columns; their position in the grid's column list
// is the display order.
class TColumnEh
{
public:
    TqxDBGrid *Grid() const { return m_grid; }
    // Position among the grid's columns; setting it moves the column.
    int Index() const;
    void setIndex(int index);

    QString FieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The field of that name in the grid's data set, or null.
    TField *Field() const;

    // A caption "A|B" shows A over B; neighbouring columns with the same A share it.
    QString TitleCaption() const { return m_caption; }
    void setTitleCaption(const QString &caption);
    bool TitleButton() const { return m_titleButton; }
    void setTitleButton(bool on) { m_titleButton = on; }
    TSortMarkerEh SortMarker() const { return m_sortMarker; }
    // Marks the column; a marked column joins the end of the grid's list of sort-marked
    // columns, an unmarked one leaves it.
    void setSortMarker(TSortMarkerEh marker);

    int Width() const { return m_width; }
    void setWidth(int width);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on) { m_checkboxes = on; }
    // Text colour of the cells; invalid for the grid's own.
    QColor FontColor() const { return m_fontColor; }
    void setFontColor(const QColor &color);

    TFooterValueType FooterValueType() const { return m_footerType; }
    void setFooterValueType(TFooterValueType type);

private:
    friend class TqxDBGrid;
    explicit TColumnEh(TqxDBGrid *grid, const QString &fieldName)
        : m_grid(grid)
        , m_fieldName(fieldName)
    { }

    TqxDBGrid *m_grid;
    QString m_fieldName;
    QString m_caption;
    bool m_titleButton = true;
    TSortMarkerEh m_sortMarker = smNoneEh;
    int m_width = 64;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_checkboxes = false;
    QColor m_fontColor;
    TFooterValueType m_footerType = fvtNon;
};
