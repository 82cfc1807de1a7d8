/*
 * Checks a view tree for labels whose text overflows and for images that are missing. Both checks
 * skip what is not shown on screen, stop at the first failure and describe it in why, which must
 * point to a string and is left untouched on success.
 */
#include "PageChecks.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "ScreenChecks.h"

#include <QFontMetricsF>

bool PageChecks::labelsFit(View* root, QString* why)
{
    const QList<Label*> labels = root->findChildren<Label*>();
    for (Label* label : labels) {
        if (!label->isShownOnScreen() || label->text().isEmpty())
            continue;
        // Measured with the font and line breaks as drawn. For height, two lines at a spacing of
        // 20 need 40, and the slack of 10 + 1 lets a label 29 high pass.
        const QFontMetricsF fm(label->displayedFont());
        const QStringList lines = ScreenChecks::drawnText(label).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (fm.horizontalAdvance(line) > label->bounds().width() + 0.5) {
                *why = QStringLiteral("'%1' is %2 wide in %3").arg(line).arg(fm.horizontalAdvance(line)).arg(label->bounds().width());
                return false;
            }
        }
        // Half a line of slack: a Chinese font's line is taller than its glyphs.
        if (fm.lineSpacing() * lines.size() > label->bounds().height() + fm.lineSpacing() * 0.5 + 1) {
            *why = QStringLiteral("'%1' needs %2 high in %3").arg(label->text()).arg(fm.lineSpacing() * lines.size()).arg(label->bounds().height());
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
        // Builds the chain of class and object names below root, so an unnamed view can still be
        // found.
        QStringList path;
        for (QObject* o = view; o && o != root; o = o->parent())
            path.prepend(QStringLiteral("%1(%2)").arg(QString::fromLatin1(o->metaObject()->className()), o->objectName()));
        *why = QStringLiteral("image view %1 has no image").arg(path.join(QLatin1Char('/')));
        return false;
    }
    for (Button* button : root->findChildren<Button*>()) {
        if (!button->isShownOnScreen())
            continue;
        // Either picture is enough; a button fails when both its background and its image for the
        // normal state are null.
        if (button->backgroundImageForState(Control::Normal).isNull() && button->imageForState(Control::Normal).isNull()) {
            *why = QStringLiteral("button %1 has no image").arg(button->objectName());
            return false;
        }
    }
    return true;
}
