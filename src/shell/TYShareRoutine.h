#pragma once
#include <QImage>
#include <QString>

class View;
class ViewController;

// The share routine of the sharing screens: a picture and a fixed text go to
// the share client's menu, and the outcome shows on the sharing screen's own
// view ("分享成功" or "分享失败" for 2 s; a cancel only logs). Each screen
// keeps its own members of the family and hands them to these.
class TYShareRoutine
{
public:
    static const QString kShareTitle;

    // hudBase is not read: the overlays go on the screen's own view. A
    // result that arrives after the screen is gone is logged and shows nothing.
    static void showShareWidgetWithImage(ViewController* screen, const QImage& image, const QString& title,
                                         View* hudBase);
    static void showSuccess(View* view);
    static void showFail(View* view);
    // Hides the topmost overlay of the view, animated.
    static void hideHud(View* view);
};
