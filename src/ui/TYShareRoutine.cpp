/*
 * Hands an image, a text and the configured link to the share client's menu, then reports the
 * outcome as a timed text overlay on the screen's view. The client's callback turns the result
 * code into showSuccess, showFail or nothing, and both of those go through showResult, which
 * schedules hideHud. Screen and view are held through QPointer, since either may be destroyed
 * before the callback or the timer runs.
 */
#include "TYShareRoutine.h"

#include "Clock.h"
#include "Endpoints.h"
#include "Image.h"
#include "InterfaceOrientation.h"
#include "Log.h"
#include "ProgressHUD.h"
#include "ShareClient.h"
#include "View.h"
#include "ViewController.h"

#include <QPointer>

const QString TYShareRoutine::kShareTitle = QStringLiteral("Kestova");

namespace {
void showResult(View* view, const QString& text)
{
    if (!view)
        return;
    ProgressHUD* hud = ProgressHUD::showHUDAddedTo(view, true);
    hud->setMode(ProgressHUD::Text);
    hud->setLabelText(text);
    QPointer<View> target(view);
    // The overlay is taken down through the view rather than through the hud pointer, so the
    // callback has only the view's lifetime to check.
    Clock::callAfter(TYShareRoutine::kResultSeconds, view, [target] {
        if (target)
            TYShareRoutine::hideHud(target);
    });
}
} // namespace

QString TYShareRoutine::shareUrl()
{
    return Endpoints::value(QStringLiteral("shareUrl"));
}

void TYShareRoutine::showShareWidgetWithImage(ViewController* screen, const QImage& image, const QString& title,
                                              View* hudBase)
{
    Q_UNUSED(hudBase);
    ShareContent content;
    content.description = title;
    content.url = shareUrl();
    content.title = kShareTitle;
    content.image = Image(image);
    content.contentType = 1;
    QPointer<ViewController> target(screen);
    ShareClient::showShareMenu(
        content, 0, InterfaceOrientation::MaskAllButUpsideDown,
        [target](int result, const QString& serviceName, const QVariantMap&, const ShareError& error) {
            // Shared and Failed break out to the overlay code below, while Cancelled and unknown
            // codes return here and show nothing. Logging comes before the screen is checked, so a
            // result is recorded even when its screen has closed.
            switch (result) {
            case ShareClient::Shared:
                tyLog(QStringLiteral("%1分享成功").arg(serviceName));
                break;
            case ShareClient::Failed:
                tyLog(QStringLiteral("%1分享失败\n error code:%2;\n error message:%3")
                          .arg(serviceName)
                          .arg(error.code)
                          .arg(error.message));
                break;
            case ShareClient::Cancelled:
                tyLog(QStringLiteral("分享取消"));
                return;
            default:
                return;
            }
            if (!target) {
                tyLog(QStringLiteral("share: the result came after its screen had closed; nothing shown"));
                return;
            }
            // Only Shared and Failed get this far, so the else branch means a failed share.
            if (result == ShareClient::Shared)
                showSuccess(target->view());
            else
                showFail(target->view());
        });
}

void TYShareRoutine::showSuccess(View* view)
{
    showResult(view, QStringLiteral("分享成功"));
}

void TYShareRoutine::showFail(View* view)
{
    showResult(view, QStringLiteral("分享失败"));
}

void TYShareRoutine::hideHud(View* view)
{
    ProgressHUD::hideHUDForView(view, true);
}
