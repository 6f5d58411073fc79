#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>

class QDialog;
class QLineEdit;

// The text boxes of a dialog whose contents are saved into columns of the schema. Each box
// takes no more characters than its column holds (the width comes from Schema, so it is never
// typed twice). Text can still arrive longer (pasted into a box set up elsewhere, set by a
// program, or a database made by an older schema), so a dialog checks before it saves and
// explains a refused save: either way the user reads which box is at fault, by its caption,
// never a statement, and that box gets the focus with its text kept.
class TInputLimits
{
public:
    // Limits the box to the width of table.column; a column without a width (a memo, a
    // number) sets no limit but still lets a refusal name the box.
    void add(QLineEdit *edit, const QString &table, const QString &column, const QString &caption);

    // The width of table.column in characters; 0 when it has none or is not in the schema.
    static int columnWidth(const QString &table, const QString &column);
    // "企业名称 最多只能输入 100 个字符."
    static QString tooLongText(const QString &caption, int width);

    // The first enabled box whose text is longer than its column, or null.
    QLineEdit *firstTooLong() const;
    // Says so for the first box that is too long and gives it the focus. Returns whether
    // every box fits.
    bool check() const;

    // After a save failed: shows one message for the error and returns true; the box at fault,
    // when one can be named, gets the focus. A refused statement is named by the box (the
    // engine's column where it names one, else the box too long for its column) and never
    // shows its text; a lost, busy or full database keeps its own message, as an error; the
    // program's own refusals show their message. Returns false, showing nothing, for the silent abort and for
    // errors that are faults of the program: the caller lets those go on.
    bool explain(const std::exception &error) const;

    // The OK of an editing dialog: checks the boxes, then runs `save`. A refusal is
    // explained (or reported, for a fault of the program) and the dialog stays open with
    // what was typed; a refused right has told the user already and ends the editing.
    // Returns whether the dialog may close.
    bool save(QDialog *dialog, const std::function<void()> &save) const;

private:
    struct Box
    {
        QPointer<QLineEdit> edit;
        QString table;
        QString column;
        QString caption;
        int width = 0;
    };
    const Box *boxForColumn(const QString &column) const;
    const Box *firstTooLongBox() const;
    static void focus(const Box &box);

    QList<Box> m_boxes;
};
