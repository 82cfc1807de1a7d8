/*
 * Refuses every URL unless a delegate overrides openURL().
 */
#include "ApplicationDelegate.h"

bool ApplicationDelegate::openURL(Application*, const QUrl&, const QString&, const QVariant&)
{
    return false;
}
