#pragma once
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>

class View;
class ViewController;
class Window;

// Drives screens headless: one phone window, the clock in manual mode (time
// moves only through advance()), taps and drags that go through the
// platform's hit test like a finger would, and PNGs of the window in the
// folder named by TESSALY_SHOTS.
class ScreenTest
{
public:
    ScreenTest();
    ~ScreenTest();
    ScreenTest(const ScreenTest&) = delete;
    ScreenTest& operator=(const ScreenTest&) = delete;

    Window* window() const;
    // Drives a window made elsewhere (the app delegate's) from now on; its
    // maker keeps it. The helper's own window is closed.
    void useWindow(Window* window);
    // Makes the controller the window's root and shows the window.
    void show(ViewController* controller);

    // A tap at the centre of the view as it lies in the window (whatever is on
    // top there gets it). False when the view is not on screen.
    bool tap(View* view);
    void tap(const QPointF& windowPoint);
    void drag(const QPointF& from, const QPointF& to, int steps = 6);
    // Types into the widget that has the keyboard focus.
    void type(const QString& text);
    // Moves clock time on and runs what falls due.
    void advance(double seconds);
    // Runs pending events without moving clock time.
    void settle();
    QImage grab() const;
    // Saves "<name>.png" when TESSALY_SHOTS names a folder; the path or empty.
    QString shot(const QString& name) const;

private:
    QPointer<Window> m_window;
    bool m_ownsWindow = true;
};
