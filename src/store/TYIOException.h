#pragma once
#include <QString>
#include <stdexcept>

// A transfer that failed under a synchronous remote command. Its name is
// "IOEXCEPTION"; its reason names the kind of error the transfer reported.
class TYIOException : public std::runtime_error
{
public:
    explicit TYIOException(const QString& reason)
        : std::runtime_error(("IOEXCEPTION: " + reason).toStdString())
        , m_reason(reason)
    {
    }

    static QString name() { return QStringLiteral("IOEXCEPTION"); }
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};
