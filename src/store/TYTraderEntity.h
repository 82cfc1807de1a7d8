/*
 * Groups the values of one profile into a copyable object, readable and writable through accessors
 * or by property name; it checks nothing and derives nothing from one value to another.
 */
#pragma once
#include <QString>
#include <QMetaType>

// The profile of the trader behind a community portfolio.
class TYTraderEntity
{
    // Q_GADGET gives the class a static meta-object without making it a QObject, so it can be
    // copied and kept by value but has no signals to tell of a change.
    Q_GADGET
    Q_PROPERTY(double salaryRange READ salaryRange WRITE setSalaryRange)
    Q_PROPERTY(bool gender READ gender WRITE setGender)
    Q_PROPERTY(QString loginDateString READ loginDateString WRITE setLoginDateString)
    Q_PROPERTY(QString intro READ intro WRITE setIntro)
    Q_PROPERTY(QString investAge READ investAge WRITE setInvestAge)
    Q_PROPERTY(QString assetStatus READ assetStatus WRITE setAssetStatus)
    Q_PROPERTY(QString riskAttitude READ riskAttitude WRITE setRiskAttitude)
    Q_PROPERTY(QString plStatus READ plStatus WRITE setPlStatus)
    Q_PROPERTY(double lastYearRate READ lastYearRate WRITE setLastYearRate)
    Q_PROPERTY(double topWinnerRate READ topWinnerRate WRITE setTopWinnerRate)
public:
    double salaryRange() const { return m_salaryRange; }
    void setSalaryRange(double value) { m_salaryRange = value; }
    bool gender() const { return m_gender; }
    void setGender(bool value) { m_gender = value; }
    QString loginDateString() const { return m_loginDateString; }
    void setLoginDateString(const QString& value) { m_loginDateString = value; }
    QString intro() const { return m_intro; }
    void setIntro(const QString& value) { m_intro = value; }
    QString investAge() const { return m_investAge; }
    void setInvestAge(const QString& value) { m_investAge = value; }
    QString assetStatus() const { return m_assetStatus; }
    void setAssetStatus(const QString& value) { m_assetStatus = value; }
    QString riskAttitude() const { return m_riskAttitude; }
    void setRiskAttitude(const QString& value) { m_riskAttitude = value; }
    QString plStatus() const { return m_plStatus; }
    void setPlStatus(const QString& value) { m_plStatus = value; }
    double lastYearRate() const { return m_lastYearRate; }
    void setLastYearRate(double value) { m_lastYearRate = value; }
    double topWinnerRate() const { return m_topWinnerRate; }
    void setTopWinnerRate(double value) { m_topWinnerRate = value; }
private:
    double m_salaryRange{0};
    // False is also the starting value, so a reader can't tell a value set to false from one never
    // set.
    bool m_gender{false};
    QString m_loginDateString{};
    QString m_intro{};
    QString m_investAge{};
    QString m_assetStatus{};
    QString m_riskAttitude{};
    QString m_plStatus{};
    // Starts at 0, which looks the same as a rate that really is 0; m_topWinnerRate does too.
    double m_lastYearRate{0};
    double m_topWinnerRate{0};
};

// Lets the type travel in a QVariant; the macro must stand outside any namespace and after the
// full class definition.
Q_DECLARE_METATYPE(TYTraderEntity)
