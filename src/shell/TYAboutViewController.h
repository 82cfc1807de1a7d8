#pragma once
#include "Button.h"
#include "Label.h"
#include "TYSideMenuScreen.h"

#include <QImage>
#include <QPointer>

// The about screen, side-menu row 9: the version, sharing a screenshot with
// a recommendation, the feedback screen and the store page for a rating.
class TYAboutViewController : public TYSideMenuScreen
{
    Q_OBJECT
public:
    // The text of the Chinese copyright line as the interface file has it.
    static const QString kCopyrightCnText;
    static const QString kShareText;

    explicit TYAboutViewController(const QString& nibName = QStringLiteral("TYAboutViewController"), QObject* parent = nullptr);

    QString productName() const { return m_productName; }
    QString version() const { return m_version; }
    Label* versionLabel() const { return m_versionLabel; }
    Label* copyrightLabelEn() const { return m_copyrightLabelEn; }
    Label* copyrightLabelCn() const { return m_copyrightLabelCn; }
    Button* feebackButton() const { return m_feebackButton; }
    Button* rateButton() const { return m_rateButton; }
    Button* shareButton() const { return m_shareButton; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void configSubViews();
    void configShareButton();

    void handleShareButtonTapped();
    void handleFeedbackTapped();
    void handleRateTapped();

    // The share routine's members, as every sharing screen has them.
    void showShareWidgetWithImage(const QImage& image, const QString& title, View* hudBase);
    void showSuccess();
    void showFail();
    void hideHud(View* view);

private:
    QString m_productName;
    QString m_version;
    QPointer<Label> m_versionLabel;
    QPointer<Label> m_copyrightLabelEn;
    QPointer<Label> m_copyrightLabelCn;
    QPointer<Button> m_feebackButton;
    QPointer<Button> m_rateButton;
    QPointer<Button> m_shareButton;
};
