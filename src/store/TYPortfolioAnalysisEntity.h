/*
 * Carries the statistics of one portfolio from the row reader in TYPFAnalyzeService to its
 * callers, as a plain copyable value. The figures are stored as they come: nothing here computes a
 * rate, checks a range or keeps two fields consistent. Setters are therefore independent and may
 * run in any order, and a field the reader does not set keeps its default. The Qt meta-object
 * offers the same fields by name.
 */
#pragma once
#include <QString>
#include <QMetaType>

// The trading statistics of one portfolio: a row of "t_portfolio_analysis".
class TYPortfolioAnalysisEntity
{
    // Property names mix underscores and capitals ("win_rate", "topDayRate"); lookup by name is
    // case-sensitive, so they must be spelled exactly as here.
    Q_GADGET
    Q_PROPERTY(qint64 portfolio_id READ portfolio_id WRITE setPortfolio_id)
    Q_PROPERTY(double win_rate READ win_rate WRITE setWin_rate)
    Q_PROPERTY(double lost_rate READ lost_rate WRITE setLost_rate)
    Q_PROPERTY(double last_week_rate READ last_week_rate WRITE setLast_week_rate)
    Q_PROPERTY(double last_month_rate READ last_month_rate WRITE setLast_month_rate)
    Q_PROPERTY(double trans_frequency READ trans_frequency WRITE setTrans_frequency)
    Q_PROPERTY(double annual_rate READ annual_rate WRITE setAnnual_rate)
    Q_PROPERTY(qint32 risk_control READ risk_control WRITE setRisk_control)
    Q_PROPERTY(qint32 risk_level READ risk_level WRITE setRisk_level)
    Q_PROPERTY(QString top_winner_stock READ top_winner_stock WRITE setTop_winner_stock)
    Q_PROPERTY(QString top_loser_stock READ top_loser_stock WRITE setTop_loser_stock)
    Q_PROPERTY(double top_winner_rate READ top_winner_rate WRITE setTop_winner_rate)
    Q_PROPERTY(double top_loser_rate READ top_loser_rate WRITE setTop_loser_rate)
    Q_PROPERTY(double avg_rate READ avg_rate WRITE setAvg_rate)
    Q_PROPERTY(double drawdown_rate READ drawdown_rate WRITE setDrawdown_rate)
    Q_PROPERTY(qint32 drawdown_days READ drawdown_days WRITE setDrawdown_days)
    Q_PROPERTY(double sharp_rate READ sharp_rate WRITE setSharp_rate)
    Q_PROPERTY(double standard_dev READ standard_dev WRITE setStandard_dev)
    Q_PROPERTY(qint64 user_id READ user_id WRITE setUser_id)
    Q_PROPERTY(bool isDeleted READ isDeleted WRITE setIsDeleted)
    Q_PROPERTY(QString createdTime READ createdTime WRITE setCreatedTime)
    Q_PROPERTY(QString modifiedTime READ modifiedTime WRITE setModifiedTime)
    Q_PROPERTY(double topDayRate READ topDayRate WRITE setTopDayRate)
public:
    // The id pfAnalysisEntityForPFId() searches by, read back from the row found.
    qint64 portfolio_id() const { return m_portfolio_id; }
    void setPortfolio_id(qint64 value) { m_portfolio_id = value; }
    // Not tied to lost_rate(): neither is worked out from the other, so code changing one has to
    // set the other itself if they are to agree.
    double win_rate() const { return m_win_rate; }
    void setWin_rate(double value) { m_win_rate = value; }
    double lost_rate() const { return m_lost_rate; }
    void setLost_rate(double value) { m_lost_rate = value; }
    double last_week_rate() const { return m_last_week_rate; }
    void setLast_week_rate(double value) { m_last_week_rate = value; }
    double last_month_rate() const { return m_last_month_rate; }
    void setLast_month_rate(double value) { m_last_month_rate = value; }
    double trans_frequency() const { return m_trans_frequency; }
    void setTrans_frequency(double value) { m_trans_frequency = value; }
    double annual_rate() const { return m_annual_rate; }
    void setAnnual_rate(double value) { m_annual_rate = value; }
    // Filled straight from an integer column, unlike risk_level(), which is read as a double and
    // then narrowed to 32 bits.
    qint32 risk_control() const { return m_risk_control; }
    void setRisk_control(qint32 value) { m_risk_control = value; }
    qint32 risk_level() const { return m_risk_level; }
    void setRisk_level(qint32 value) { m_risk_level = value; }
    // Goes with top_winner_rate(), but the two are set separately, so a new stock leaves the old
    // rate in place until that is set too.
    QString top_winner_stock() const { return m_top_winner_stock; }
    void setTop_winner_stock(const QString& value) { m_top_winner_stock = value; }
    // Paired with top_loser_rate() in the same loose way.
    QString top_loser_stock() const { return m_top_loser_stock; }
    void setTop_loser_stock(const QString& value) { m_top_loser_stock = value; }
    double top_winner_rate() const { return m_top_winner_rate; }
    void setTop_winner_rate(double value) { m_top_winner_rate = value; }
    double top_loser_rate() const { return m_top_loser_rate; }
    void setTop_loser_rate(double value) { m_top_loser_rate = value; }
    double avg_rate() const { return m_avg_rate; }
    void setAvg_rate(double value) { m_avg_rate = value; }
    // Set apart from drawdown_days(), the whole number read from its own column.
    double drawdown_rate() const { return m_drawdown_rate; }
    void setDrawdown_rate(double value) { m_drawdown_rate = value; }
    qint32 drawdown_days() const { return m_drawdown_days; }
    void setDrawdown_days(qint32 value) { m_drawdown_days = value; }
    double sharp_rate() const { return m_sharp_rate; }
    void setSharp_rate(double value) { m_sharp_rate = value; }
    double standard_dev() const { return m_standard_dev; }
    void setStandard_dev(double value) { m_standard_dev = value; }
    qint64 user_id() const { return m_user_id; }
    void setUser_id(qint64 value) { m_user_id = value; }
    // pfAnalysisEntityForPFId() does not set this; it asks for undeleted rows only, so the default
    // false holds for what it returns.
    bool isDeleted() const { return m_isDeleted; }
    void setIsDeleted(bool value) { m_isDeleted = value; }
    // Both timestamps are the column texts unchanged; comparing them as times is left to the
    // caller.
    QString createdTime() const { return m_createdTime; }
    void setCreatedTime(const QString& value) { m_createdTime = value; }
    QString modifiedTime() const { return m_modifiedTime; }
    void setModifiedTime(const QString& value) { m_modifiedTime = value; }
    // Not filled by pfAnalysisEntityForPFId(), so an entity from there gives 0 until someone calls
    // the setter.
    double topDayRate() const { return m_topDayRate; }
    void setTopDayRate(double value) { m_topDayRate = value; }
private:
    // Every number starts at 0 and every text null, so a new entity has defined values, but a 0
    // does not show whether a figure was ever set.
    qint64 m_portfolio_id{0};
    double m_win_rate{0};
    double m_lost_rate{0};
    double m_last_week_rate{0};
    double m_last_month_rate{0};
    double m_trans_frequency{0};
    double m_annual_rate{0};
    // Whole numbers, while the rates around them are doubles; assigning a fraction through the
    // setter would drop it.
    qint32 m_risk_control{0};
    qint32 m_risk_level{0};
    QString m_top_winner_stock{};
    QString m_top_loser_stock{};
    double m_top_winner_rate{0};
    double m_top_loser_rate{0};
    double m_avg_rate{0};
    double m_drawdown_rate{0};
    qint32 m_drawdown_days{0};
    double m_sharp_rate{0};
    double m_standard_dev{0};
    // 64 bits wide like the portfolio id, matching the longForColumn() read that fills it.
    qint64 m_user_id{0};
    bool m_isDeleted{false};
    QString m_createdTime{};
    QString m_modifiedTime{};
    double m_topDayRate{0};
};

// Lets a QVariant carry the statistics; it needs the complete class, so it stays below it and
// outside any namespace.
Q_DECLARE_METATYPE(TYPortfolioAnalysisEntity)
