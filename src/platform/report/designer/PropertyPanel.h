#pragma once

// The property panel beside the design surface. With items selected it shows their properties
// (text or expression with a "..." button to the expression editor, font, size, bold, italic,
// underline, alignment, word wrap, stretch, frame lines and width, fill, text colour, display
// format, position and size in mm); with several selected, a value they share is shown and a
// change applies to all of them. With no item selected it shows the current band (kind, data set,
// height, first page only / last page only, rows per page; "repeat header on a new page" is the
// page header's not being first-page-only). Every change is one undo step of the document.

#include "platform/report/designer/DesignSources.h"

#include <QWidget>
#include <functional>

class TDesignScene;

class TPropertyPanel : public QWidget
{
    Q_OBJECT
public:
    // objectName "PropertyPanel"; follows the scene's selection and current band.
    explicit TPropertyPanel(TDesignScene *scene, QWidget *parent = nullptr);
    ~TPropertyPanel() override;

    void setSources(const TDesignSources &sources);

    // Shows the document as it stands now (called after undo, redo and every change).
    void refresh();

    // "载入图片..." asks for the file through this (a file dialog unless a test answers it);
    // an empty path means the user cancelled. Returns the previous chooser.
    using ImageChooser = std::function<QString(QWidget *parent)>;
    static ImageChooser setImageChooser(ImageChooser chooser);

private:
    struct Private;
    Private *d;
};
