#pragma once

#include <QWidget>

class QLabel;

// The small borderless window that shows progress while the program starts.
class TSplashFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TSplashFrm(QWidget *parent = nullptr);

    void FormCreate();
    // A text replaces the caption; an empty text adds one dot to it.
    void ShowHint(const QString &text);
    QString hintText() const;

private:
    QLabel *Image1;
    QLabel *Label1;
};
