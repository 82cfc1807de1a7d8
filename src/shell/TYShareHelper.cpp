/*
 * Passes an image and a title to the share client's menu and turns the result into one of the two
 * callbacks given by the caller.
 */
#include "TYShareHelper.h"

#include "Endpoints.h"
#include "InterfaceOrientation.h"
#include "Log.h"
#include "ShareClient.h"

#include <QObject>
#include <QPointer>

void TYShareHelper::showShareWidgetWithImage(const Image& image, const QString& title, QObject* screen,
                                             std::function<void()> showSuccess, std::function<void()> showFail)
{
    ShareContent content;
    content.description = title;
    content.url = Endpoints::value(QStringLiteral("shareUrl"));
    content.title = QStringLiteral("Kestova");
    content.image = image;
    content.contentType = 1;
    // Becomes null when the screen is destroyed. The callbacks may use the screen, so they run
    // only while it exists; a null screen means that neither is ever called. Either callback may
    // also be empty.
    const QPointer<QObject> alive(screen);
    ShareClient::showShareMenu(content, 0, InterfaceOrientation::MaskAllButUpsideDown,
        [alive, showSuccess, showFail](int result, const QString& service, const QVariantMap&, const ShareError& error) {
            switch (result) {
            case ShareClient::Shared:
                tyLog(QStringLiteral("%1分享成功").arg(service));
                if (alive && showSuccess)
                    showSuccess();
                break;
            case ShareClient::Failed:
                tyLog(QStringLiteral("%1分享失败\n error code:%2;\n error message:%3").arg(service).arg(error.code).arg(error.message));
                if (alive && showFail)
                    showFail();
                break;
            // Cancelling is the user's own choice, so neither callback runs.
            case ShareClient::Cancelled:
                tyLog(QStringLiteral("分享取消"));
                break;
            default:
                break;
            }
        });
}
