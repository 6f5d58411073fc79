#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error type the program raises. Its message is what the user reads, so it is
// written in Chinese wherever the program composes it; database errors carry the
// database's own text.
class Exception : public std::exception
{
public:
    explicit Exception(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    { }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // An error the user can understand and act on (a refused statement, a lost
    // connection, a busy or damaged database): shown once, with no offer of a bug
    // report. Everything else is a fault of the program and offers one.
    virtual bool expected() const noexcept { return false; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Ends the current command without a further message: the application-wide handler
// swallows it (a refused right has already told the user why).
class EAbort : public Exception
{
public:
    EAbort()
        : Exception(QStringLiteral("Operation aborted"))
    { }
    bool expected() const noexcept override { return true; }
};
