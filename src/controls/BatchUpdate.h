#pragma once

// The batch update dialog of the data grid: the user picks one of the fields the grid
// offers and types the value that the chosen rows get. The update itself is the grid's.

#include "shell/a.h"

#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

class TBatchUpdateFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TBatchUpdateFrm(QWidget *parent = nullptr);

    // Offers a field: its display label in the list, its name carried along.
    void addItem(const QString &displayLabel, const QString &fieldName);
    // The offered labels.
    QStringList Items() const;
    // The chosen entry, -1 while none is chosen.
    int ItemIndex() const;
    // The field name of the chosen entry (empty while none is chosen).
    QString FieldName() const;
    QString Value() const;
    void setValue(const QString &value);

    // OK is refused, without a message, while no field is chosen.
    void done(int result) override;

    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;

protected:
    void showEvent(QShowEvent *event) override;
};
