#pragma once
#include <QImage>
#include <QString>

class View;
class ViewController;

// The share routine every sharing screen calls: a screenshot and the
// screen's fixed text go to the share client's menu, and the result shows
// on the screen's own view. Each sharing screen keeps its own
// showShareWidgetWithImage(), showSuccess(), showFail() and hideHud() and
// forwards them here with itself as the screen.
class TYShareRoutine
{
public:
    // The title every share carries.
    static const QString kShareTitle;
    // How long "分享成功" and "分享失败" stay.
    static constexpr double kResultSeconds = 2.0;

    // Opens the share menu (style 0, any orientation but upside down) for
    // the image, with title as the text, the configured share link and
    // "Kestova". The result goes on screen's view: shared -> showSuccess,
    // failed -> showFail, cancelled -> nothing; each is logged. hudBase is
    // taken for the callers' sake and not read. A result that arrives after
    // the screen is gone is logged and shows nothing.
    static void showShareWidgetWithImage(ViewController* screen, const QImage& image, const QString& title,
                                         View* hudBase = nullptr);
    // "分享成功" / "分享失败" as a text overlay on view, hidden 2 s later by hideHud().
    static void showSuccess(View* view);
    static void showFail(View* view);
    // Hides the topmost overlay of view, animated.
    static void hideHud(View* view);
    // The link every share carries (configuration "shareUrl").
    static QString shareUrl();
};
