/*
 * Holds the shared device object and announces orientation changes, by signal each time and
 * through NotificationCenter only while the generating count is above zero.
 */
#include "Device.h"

#include "NotificationCenter.h"

#include <QCoreApplication>

Device::Device(QObject* parent)
    : QObject(parent)
{
}

Device* Device::currentDevice()
{
    // The application owns the device, so the guarded pointer becomes null when it is deleted.
    static QPointer<Device> device;
    if (!device)
        device = new Device(QCoreApplication::instance());
    return device;
}

void Device::setOrientation(int orientation)
{
    if (orientation < 0 || orientation > 6 || orientation == m_orientation)
        return;
    m_orientation = orientation;
    emit orientationChanged(orientation);
    if (m_generating > 0)
        NotificationCenter::defaultCenter()->postNotification(QString::fromLatin1(OrientationDidChangeNotification),
                                                              this);
}

void Device::endGeneratingDeviceOrientationNotifications()
{
    if (m_generating > 0)
        --m_generating;
}
