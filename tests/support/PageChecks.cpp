#include "PageChecks.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"

#include <QFontMetricsF>

bool PageChecks::labelsFit(View* root, QString* why)
{
    const QList<Label*> labels = root->findChildren<Label*>();
    for (Label* label : labels) {
        if (!label->isShownOnScreen() || label->text().isEmpty())
            continue;
        const QFontMetricsF fm(label->displayedFont());
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (fm.horizontalAdvance(line) > label->bounds().width() + 0.5) {
                *why = QStringLiteral("'%1' is %2 wide in %3").arg(line).arg(fm.horizontalAdvance(line)).arg(label->bounds().width());
                return false;
            }
        }
        if (fm.height() * lines.size() > label->bounds().height() + 1) {
            *why = QStringLiteral("'%1' needs %2 high in %3").arg(label->text()).arg(fm.height() * lines.size()).arg(label->bounds().height());
            return false;
        }
    }
    return true;
}

bool PageChecks::imagesLoaded(View* root, QString* why)
{
    for (ImageView* view : root->findChildren<ImageView*>()) {
        if (!view->isShownOnScreen() || !view->image().isNull())
            continue;
        *why = QStringLiteral("image view %1 has no image").arg(view->objectName());
        return false;
    }
    for (Button* button : root->findChildren<Button*>()) {
        if (!button->isShownOnScreen())
            continue;
        if (button->backgroundImageForState(Control::Normal).isNull() && button->imageForState(Control::Normal).isNull()) {
            *why = QStringLiteral("button %1 has no image").arg(button->objectName());
            return false;
        }
    }
    return true;
}
