#pragma once
#include <QObject>
#include <QString>

// The phone itself: its orientation (1 portrait, 2 upside down, 3 landscape
// left, 4 landscape right, 5 face up, 6 face down; injected by tests and by
// keyboard shortcuts on the desktop) and the system version.
class Device : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* OrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

    static Device* currentDevice();
    int orientation() const { return m_orientation; }
    // Sets the orientation, tells the windows and, while notifications are
    // being generated, posts the change notification with the device as object.
    void setOrientation(int orientation);
    void beginGeneratingDeviceOrientationNotifications() { ++m_generating; }
    void endGeneratingDeviceOrientationNotifications();
    bool isGeneratingDeviceOrientationNotifications() const { return m_generating > 0; }
    static QString systemVersion() { return QStringLiteral("7.0"); }
    static QString model() { return QStringLiteral("iPhone"); }

signals:
    void orientationChanged(int orientation);

private:
    explicit Device(QObject* parent);
    int m_orientation = 1;
    int m_generating = 0;
};
