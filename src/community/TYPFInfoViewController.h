#pragma once
#include "Label.h"
#include "ScrollView.h"
#include "TYPFPageViewController.h"
#include "TYStaticTextView.h"

#include <QPointer>

class TYPortfolioEntity;

// The facts page of a community portfolio: start date and age, start fund,
// style and trade frequency on a picture band, the description below. It
// shows sample texts until the holder hands it a portfolio.
class TYPFInfoViewController : public TYPFPageViewController
{
    Q_OBJECT
public:
    explicit TYPFInfoViewController(const QString& nibName = QStringLiteral("TYPFInfoViewController"),
                                    QObject* parent = nullptr);

    ScrollView* scrollView() const { return contentView(); }
    Label* startDateLabel() const { return m_startDateLabel; }
    Label* startFundLabel() const { return m_startFundLabel; }
    Label* styleLabel() const { return m_styleLabel; }
    Label* frequencyLabel() const { return m_frequencyLabel; }
    TYStaticTextView* introView() const { return m_introView; }

    void configSubViews() override;
    using TYPFPageViewController::configScrollView;
    // The portfolio is not kept.
    void updateDisplay(const TYPortfolioEntity& portfolio);

private:
    QPointer<Label> m_startDateLabel;
    QPointer<Label> m_startFundLabel;
    QPointer<Label> m_styleLabel;
    QPointer<Label> m_frequencyLabel;
    QPointer<TYStaticTextView> m_introView;
};
