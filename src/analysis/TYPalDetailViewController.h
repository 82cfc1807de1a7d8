#pragma once
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "TYPortfolioAnalysisEntity.h"
#include "View.h"
#include "ViewController.h"

#include <QImage>
#include <QPointer>
#include <optional>


// The third page of the profit-and-loss pager: the trading statistics the
// server sends for the user's own book, beside two fixed reference ranges of
// the Sharpe ratio. Until a statistics row is stored a mask covers them.
class TYPalDetailViewController : public ViewController
{
    Q_OBJECT
public:
    static const QString kShareText;
    static const QString kShareEvent;

    explicit TYPalDetailViewController(const QString& nibName = QStringLiteral("TYPalDetailViewController"),
                                       QObject* parent = nullptr);
    ~TYPalDetailViewController() override;

    std::optional<TYPortfolioAnalysisEntity> portfolioAnalysisEntity() const { return m_portfolioAnalysisEntity; }
    Label* pfFrequencyLabel() const { return m_pfFrequencyLabel; }
    Label* pfWinRateLabel() const { return m_pfWinRateLabel; }
    Label* pfMaxBackLabel() const { return m_pfMaxBackLabel; }
    Label* pfProfitWaveLabel() const { return m_pfProfitWaveLabel; }
    Label* pfSharpLabel() const { return m_pfSharpLabel; }
    Label* openFundSharpLabel() const { return m_openFundSharpLabel; }
    Label* privateFundSharpLabel() const { return m_privateFundSharpLabel; }
    View* emptyMask() const { return m_emptyMask; }
    ImageView* backgroundView() const { return m_backgroundView; }
    Button* shareButton() const { return m_shareButton; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadData();
    // Re-reads the stored row and shows it; also after each synchronisation.
    void updateDisplay();
    void configSubView();
    void configMask();
    // A share button under the mask; nothing places it.
    void configShareButton();

    Q_INVOKABLE void handleShareTapped();
    void showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase);
    void showSuccess();
    void showFail();
    void hideHud(View* view);

signals:
    // Each time updateDisplay has redrawn the page.
    void displayUpdated();

private:
    Button* makeShareButton(double y);

    std::optional<TYPortfolioAnalysisEntity> m_portfolioAnalysisEntity;
    QPointer<Label> m_pfFrequencyLabel, m_pfWinRateLabel, m_pfMaxBackLabel, m_pfProfitWaveLabel, m_pfSharpLabel;
    QPointer<Label> m_openFundSharpLabel, m_privateFundSharpLabel;
    QPointer<View> m_emptyMask;
    QPointer<ImageView> m_backgroundView;
    QPointer<Button> m_shareButton;
};
