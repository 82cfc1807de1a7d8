/*
 * Bundles the texts an account request needs into one copyable object, reachable through accessors
 * or by property name, and stores each exactly as given.
 */
#pragma once
#include <QMetaType>
#include <QString>

// The body of every account operation. Holds a password: never log it.
class TYUserInfo
{
    // The properties make pwd, newpwd and token readable by name like the rest, so code that
    // prints a gadget property by property prints them too.
    Q_GADGET
    Q_PROPERTY(QString userName READ userName WRITE setUserName)
    Q_PROPERTY(QString pwd READ pwd WRITE setPwd)
    Q_PROPERTY(QString refSource READ refSource WRITE setRefSource)
    Q_PROPERTY(QString code READ code WRITE setCode)
    Q_PROPERTY(QString token READ token WRITE setToken)
    Q_PROPERTY(QString newpwd READ newpwd WRITE setNewpwd)
public:
    QString userName() const { return m_userName; }
    void setUserName(const QString& value) { m_userName = value; }
    QString pwd() const { return m_pwd; }
    void setPwd(const QString& value) { m_pwd = value; }
    QString refSource() const { return m_refSource; }
    void setRefSource(const QString& value) { m_refSource = value; }
    QString code() const { return m_code; }
    void setCode(const QString& value) { m_code = value; }
    QString token() const { return m_token; }
    void setToken(const QString& value) { m_token = value; }
    QString newpwd() const { return m_newpwd; }
    void setNewpwd(const QString& value) { m_newpwd = value; }
private:
    QString m_userName{};
    // Holds whatever the setter got, with no hashing or trimming here; copies of the object carry
    // it along.
    QString m_pwd{};
    QString m_refSource{};
    QString m_code{};
    QString m_token{};
    QString m_newpwd{};
};

Q_DECLARE_METATYPE(TYUserInfo)
