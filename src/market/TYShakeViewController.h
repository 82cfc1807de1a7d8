#pragma once
#include "ActivityIndicator.h"
#include "AudioPlayer.h"
#include "Clock.h"
#include "MotionManager.h"
#include "TYSecurity.h"
#include "TYSideMenuScreen.h"

#include <QImage>
#include <QPointer>
#include <optional>

class Button;
class ImageView;
class Label;
class View;

// The shake pick, side-menu row 5: while shown it samples the accelerometer;
// a strong shake plays a sound, shakes a picture for 1.2 seconds, fetches the
// hundred A-shares with the highest change percent and slides one of them,
// picked at random away from the latest picks, up on a card that opens its
// detail screen.
class TYShakeViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    static const QString kPageName;
    static const QString kShareText;
    static constexpr double kSampleSeconds = 0.1;
    static constexpr double kShakeSeconds = 1.2;
    static constexpr double kCardSlideSeconds = 0.38;
    static constexpr double kCenterX = 160;
    static constexpr double kPromptY = 290;

    explicit TYShakeViewController(const QString& nibName = QStringLiteral("TYShakeViewController"), QObject* parent = nullptr);
    ~TYShakeViewController() override;

    // ---- state
    std::optional<TYSecurity> redSecrurity() const { return m_redSecrurity; }
    void setRedSecrurity(const std::optional<TYSecurity>& security) { m_redSecrurity = security; }
    bool isShaking() const { return m_isShaking; }
    int shakeState() const { return m_shakeState; }

    // ---- views and services
    ImageView* imgShake() const { return m_imgShake; }
    Label* labelSummary() const { return m_labelSummary; }
    Button* btnShakeBg() const { return m_btnShakeBg; }
    Label* lableStockName() const { return m_lableStockName; }
    Label* lableStockCode() const { return m_lableStockCode; }
    Label* lableStockRate() const { return m_lableStockRate; }
    ImageView* imgArrow() const { return m_imgArrow; }
    ActivityIndicator* activityLoading() const { return m_activityLoading; }
    Button* shareButton() const { return m_shareButton; }
    AudioPlayer* player() const { return m_player; }
    MotionManager* motionManager() const { return m_motionManager; }
    ClockTimer* updateTimer() const { return m_updateTimer; }

    // ---- screen
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void initView();
    void configShareButton();
    void initStockView(const QString& name, const QString& code, double rate);

    // ---- sampling
    void initSensor();
    void stopSensor();
    void updateDisplay();

    // ---- the shake sequence
    void shakeStart();
    void stopShakingAnim();
    void getRandomStock();
    void shakeEnd(const std::optional<TYSecurity>& security);
    // 0 idle, 1 searching, 2 result; other values change nothing.
    void setShakeState(int state);

    // 0 the shake, 1 a pick, 2 no pick.
    void playSound(int which);
    void releaseSound();

    bool checkNet() const;
    // "网络连接已断开" for 1 second, then the prompt.
    void showHud();
    void hideHudForView(View* view);

    Q_INVOKABLE void goStockDetialView();

    // ---- sharing
    void handleShareButtonTapped();
    void showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase);
    void showSuccess();
    void showFail();
    void hideHud(View* view);

    // Kept for a trigger that nothing sends yet: logs the shake and fetches
    // the market list only to log it.
    void handleShakeTriggered();
    // Seconds since 1970.
    double getCurrentTime() const;

private:
    // Below the visible area, where the card waits between picks.
    QRectF parkedCardFrame() const;

    std::optional<TYSecurity> m_redSecrurity;
    bool m_isShaking = false;
    int m_shakeState = 0;

    QPointer<ImageView> m_imgShake;
    QPointer<Label> m_labelSummary;
    QPointer<Button> m_btnShakeBg;
    QPointer<Label> m_lableStockName;
    QPointer<Label> m_lableStockCode;
    QPointer<Label> m_lableStockRate;
    QPointer<ImageView> m_imgArrow;
    QPointer<ActivityIndicator> m_activityLoading;
    QPointer<Button> m_shareButton;
    QPointer<AudioPlayer> m_player;
    QPointer<MotionManager> m_motionManager;
    QPointer<ClockTimer> m_updateTimer;
    QPointer<ClockTimer> m_shakeTimer;
};
