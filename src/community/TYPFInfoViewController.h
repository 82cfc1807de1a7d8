#pragma once
#include "Label.h"
#include "ScrollView.h"
#include "TYStaticTextView.h"
#include "ViewController.h"

#include <QPointer>

class TYPortfolioEntity;

// The facts page of a community portfolio: start date and age, start fund,
// style and trade frequency on a picture band, the description below. It
// shows sample texts until the holder hands it a portfolio.
class TYPFInfoViewController : public ViewController
{
    Q_OBJECT
public:
    explicit TYPFInfoViewController(const QString& nibName = QStringLiteral("TYPFInfoViewController"),
                                    QObject* parent = nullptr);

    QObject* baseController() const { return m_baseController; }
    void setBaseController(QObject* holder) { m_baseController = holder; }
    qint32 pfId() const { return m_pfId; }
    void setPfId(qint32 pfId) { m_pfId = pfId; }

    ScrollView* scrollView() const { return m_scrollView; }
    Label* startDateLabel() const { return m_startDateLabel; }
    Label* startFundLabel() const { return m_startFundLabel; }
    Label* styleLabel() const { return m_styleLabel; }
    Label* frequencyLabel() const { return m_frequencyLabel; }
    TYStaticTextView* introView() const { return m_introView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void configSubViews();
    void configScrollView();
    // The portfolio is not kept.
    void updateDisplay(const TYPortfolioEntity& portfolio);

private:
    QPointer<QObject> m_baseController;
    qint32 m_pfId = 0;
    QPointer<ScrollView> m_scrollView;
    QPointer<Label> m_startDateLabel;
    QPointer<Label> m_startFundLabel;
    QPointer<Label> m_styleLabel;
    QPointer<Label> m_frequencyLabel;
    QPointer<TYStaticTextView> m_introView;
};
