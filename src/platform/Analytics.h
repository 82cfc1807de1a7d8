#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

class NavigationController;

// The usage-analytics client. Nothing leaves the machine: every call is
// recorded (for tests) and written to the "tessaly.analytics" log category.
class Analytics
{
public:
    struct Record
    {
        QString kind;  // "start", "checkUpdate", "beginPage", "endPage", "event", "feedback"
        QString name;  // page or event name
        QVariantMap attributes;
    };

    static void startWithAppkey(const QString& appKey, int reportPolicy, const QString& channelId);
    static bool isStarted();
    static QString appKey();
    static void checkUpdate();
    static void beginLogPageView(const QString& pageName);
    static void endLogPageView(const QString& pageName);
    static void event(const QString& eventId, const QVariantMap& attributes = {});
    // Pushes the in-app feedback screen onto the navigation controller.
    static void showFeedback(NavigationController* navigationController, const QString& appKey);

    static QList<Record> records();
    static void clearRecords();
};
