#include "data/InputLimits.h"

#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Schema.h"

#include "platform/core/Guard.h"

#include <QDialog>
#include <QLineEdit>

void TInputLimits::add(QLineEdit *edit, const QString &table, const QString &column,
                       const QString &caption)
{
    const int width = columnWidth(table, column);
    if (width > 0)
        edit->setMaxLength(width);
    m_boxes.append({edit, table, column, caption, width});
}

int TInputLimits::columnWidth(const QString &table, const QString &column)
{
    const Schema::Table *t = Schema::table(table);
    if (!t)
        return 0;
    for (const Schema::Column &c : t->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.type == Schema::ColumnType::Text ? c.width : 0;
    }
    return 0;
}

QString TInputLimits::tooLongText(const QString &caption, int width)
{
    return QStringLiteral("%1 最多只能输入 %2 个字符.").arg(caption).arg(width);
}

const TInputLimits::Box *TInputLimits::firstTooLongBox() const
{
    // A disabled box is not saved (the other kind of a tool link) and could not be corrected.
    for (const Box &box : m_boxes) {
        if (box.edit && box.edit->isEnabled() && box.width > 0
            && box.edit->text().size() > box.width)
            return &box;
    }
    return nullptr;
}

QLineEdit *TInputLimits::firstTooLong() const
{
    const Box *box = firstTooLongBox();
    return box ? box->edit.data() : nullptr;
}

const TInputLimits::Box *TInputLimits::boxForColumn(const QString &column) const
{
    if (column.isEmpty())
        return nullptr;
    for (const Box &box : m_boxes) {
        if (box.edit && box.column.compare(column, Qt::CaseInsensitive) == 0)
            return &box;
    }
    return nullptr;
}

void TInputLimits::focus(const Box &box)
{
    if (!box.edit)
        return;
    box.edit->setFocus(Qt::OtherFocusReason);
    box.edit->selectAll();
}

bool TInputLimits::check() const
{
    const Box *box = firstTooLongBox();
    if (!box)
        return true;
    ShowInfo(tooLongText(box->caption, box->width));
    focus(*box);
    return false;
}

bool TInputLimits::explain(const std::exception &error) const
{
    if (dynamic_cast<const EAbort *>(&error))
        return false;

    if (const auto *refused = dynamic_cast<const EStatementError *>(&error)) {
        // The engine's column where it names one (SQLite's checks and keys do); PostgreSQL
        // reports a text too long for its varchar without a column, so the box that is too
        // long for its column tells which.
        const auto *integrity = dynamic_cast<const EIntegrityError *>(refused);
        const Box *box = integrity ? boxForColumn(integrity->column()) : nullptr;
        if (!box)
            box = firstTooLongBox();
        QString text;
        if (!box) {
            text = QStringLiteral("数据库拒绝保存输入的内容,请检查各项内容后再试.");
        } else if (box->width > 0 && box->edit->text().size() > box->width) {
            text = tooLongText(box->caption, box->width);
        } else {
            const QString value = box->edit->text();
            switch (integrity->rule()) {
            case EIntegrityError::Rule::Unique:
                text = QStringLiteral("%1 \"%2\" 已经存在,请换一个.").arg(box->caption, value);
                break;
            case EIntegrityError::Rule::NotNull:
                text = QStringLiteral("%1 不能为空.").arg(box->caption);
                break;
            case EIntegrityError::Rule::Reference:
                text = QStringLiteral("%1 \"%2\" 在资料中不存在.").arg(box->caption, value);
                break;
            case EIntegrityError::Rule::Check:
                text = QStringLiteral("%1 的内容不符合要求,请修改.").arg(box->caption);
                break;
            }
        }
        ShowInfo(text);
        if (box)
            focus(*box);
        return true;
    }

    // A lost, busy, damaged or full database cannot take the save: an error the user must
    // read. Its message is written for the user, as are the program's own refusals
    // ("登陆名 li 已经存在").
    if (const auto *database = dynamic_cast<const EDatabaseError *>(&error)) {
        ShowError(database->message());
        return true;
    }
    if (const auto *own = dynamic_cast<const Exception *>(&error)) {
        ShowInfo(own->message());
        return true;
    }
    return false;
}

bool TInputLimits::save(QDialog *dialog, const std::function<void()> &save) const
{
    if (!check())
        return false;
    try {
        if (save)
            save();
    } catch (const EAbort &) {
        dialog->reject();
        return false;
    } catch (const std::exception &e) {
        if (!explain(e))
            ReportError(dialog, e);
        return false;
    }
    return true;
}
