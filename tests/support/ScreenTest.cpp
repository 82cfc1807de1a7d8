/*
 * Plays mouse and key input on a window while time stands still except through advance(). The
 * constructor sets the shared Clock to manual and the destructor sets it back, so two of these
 * must not overlap. Call show() before any input; input methods settle the screen before
 * returning.
 */
#include "ScreenTest.h"

#include "Clock.h"
#include "View.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QtTest/QtTest>

ScreenTest::ScreenTest()
{
    Clock::setManual(true);
    m_window = new Window();
}

ScreenTest::~ScreenTest()
{
    if (m_ownsWindow)
        delete m_window.data();
    // Objects waiting for deferred deletion go while the clock is still manual.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Clock::setManual(false);
}

Window* ScreenTest::window() const
{
    return m_window;
}

void ScreenTest::useWindow(Window* window)
{
    if (!window || window == m_window)
        return;
    // A window passed in stays the caller's to delete; only the one made here is deleted.
    if (m_ownsWindow)
        delete m_window.data();
    m_window = window;
    m_ownsWindow = false;
}

void ScreenTest::show(ViewController* controller)
{
    m_window->setRootViewController(controller);
    m_window->makeKeyAndVisible();
    settle();
}

bool ScreenTest::tap(View* view)
{
    if (!view || !view->isShownOnScreen())
        return false;
    tap(view->convertToWindow(view->bounds().center()));
    return true;
}

void ScreenTest::tap(const QPointF& windowPoint)
{
    const QPoint p = windowPoint.toPoint();
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, p);
    settle();
    // Keep the next tap from counting as a second tap of this one.
    advance(0.5);
}

void ScreenTest::drag(const QPointF& from, const QPointF& to, int steps)
{
    steps = std::max(1, steps);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int i = 1; i <= steps; ++i) {
        // From 0 to 100 in 4 steps the pointer visits 25, 50, 75 and 100, 16 ms apart, so more
        // steps make a slower drag.
        const QPointF at = from + (to - from) * (double(i) / steps);
        QMouseEvent move(QEvent::MouseMove, at, m_window->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_window, &move);
        advance(0.016);
    }
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to.toPoint());
    settle();
}

void ScreenTest::type(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = m_window;
    QTest::keyClicks(target, text);
    settle();
}

void ScreenTest::advance(double seconds)
{
    Clock::advance(seconds);
}

void ScreenTest::settle()
{
    QCoreApplication::processEvents();
    // processEvents() leaves deferred deletions alone, so they are sent explicitly; the second
    // pass handles what they post.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QImage ScreenTest::grab() const
{
    return m_window->snapshot();
}

QString ScreenTest::shot(const QString& name) const
{
    const QString dir = qEnvironmentVariable("TESSALY_SHOTS");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    // An empty result means either that TESSALY_SHOTS is unset or that saving failed.
    return m_window->snapshot().save(path) ? path : QString();
}
