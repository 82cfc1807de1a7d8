/*
 * Opens the share menu for a screen's image and title, then reports the result on that screen as a
 * short text overlay. The menu's result handler calls showSuccess or showFail, both of which go
 * through showResult, and a timer takes the overlay away after two seconds.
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
    // The view can be destroyed within the two seconds; target is then null and hideHud does
    // nothing.
    Clock::callAfter(2.0, view, [target] { TYShareRoutine::hideHud(target); });
}
} // namespace

// The last parameter is not used: the overlay goes on the screen's own view.
void TYShareRoutine::showShareWidgetWithImage(ViewController* screen, const QImage& image, const QString& title, View*)
{
    ShareContent content;
    content.description = title;
    content.url = Endpoints::value(QStringLiteral("shareUrl"));
    content.title = kShareTitle;
    content.image = Image(image);
    content.contentType = 1;
    QPointer<ViewController> target(screen);
    ShareClient::showShareMenu(content, 0, InterfaceOrientation::MaskAllButUpsideDown,
        [target](int result, const QString& serviceName, const QVariantMap&, const ShareError& error) {
            switch (result) {
            case ShareClient::Shared:
                tyLog(QStringLiteral("%1分享成功").arg(serviceName));
                // isViewLoaded comes first so that view() isn't called on a screen without a
                // loaded view just to show a notice there.
                if (target && target->isViewLoaded())
                    showSuccess(target->view());
                break;
            case ShareClient::Failed:
                tyLog(QStringLiteral("%1分享失败\n error code:%2;\n error message:%3")
                          .arg(serviceName).arg(error.code).arg(error.message));
                if (target && target->isViewLoaded())
                    showFail(target->view());
                break;
            case ShareClient::Cancelled:
                tyLog(QStringLiteral("分享取消"));
                break;
            default:
                break;
            }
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
    // Accepts null, which the timer in showResult relies on.
    if (view)
        ProgressHUD::hideHUDForView(view, true);
}
