#pragma once
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class Animation;
class Keyboard;
class StatusBar;
class View;
class ViewController;

// The one phone-sized window (320 x 480 points, 480 x 320 while the interface
// is in landscape). Everything is a layer inside it, back to front: the root
// controller's view, presented controllers' views, the keyboard, alerts and
// action sheets, then the status bar. Nothing opens a second window or a nested event loop.
class Window : public QWidget
{
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    static Window* keyWindow();
    void makeKeyAndVisible();
    bool isKeyWindow() const { return keyWindow() == this; }

    ViewController* rootViewController() const;
    // The window keeps a controller that has no owner yet.
    void setRootViewController(ViewController* controller);
    // The presented controller on top, else the root.
    ViewController* topmostController() const;

    // Alerts, action sheets and other overlays above every screen.
    void addOverlayLayer(View* layer);
    QList<View*> overlayLayers() const;
    StatusBar* statusBar() const { return m_statusBar; }
    // The keyboard drawn while an input in this window is edited.
    Keyboard* keyboard() const { return m_keyboard; }

    int interfaceOrientation() const { return m_orientation; }
    // Turns to what the topmost controller allows of the device orientation.
    void deviceOrientationDidChange(int deviceOrientation);

    // The deepest view under a window point, by the platform's hit test.
    View* hitTest(const QPointF& windowPoint) const;
    // Everything on the screen, layers included, as shown.
    QImage snapshot();
    // The same drawn into the portrait screen (320 x 480), turned as the
    // window is turned in landscape.
    QImage screenshot();

    // ---- used by ViewController for modal screens
    void finishTransitions();
    void attachPresented(ViewController* presented);
    void runPresentTransition(ViewController* presented, ViewController* host, bool animated,
                              std::function<void()> done);
    // The picture-based flip between two screens, as a layer over the window.
    void runFlip(const QImage& from, const QImage& to, std::function<void(bool)> finish);
    void runDismissTransition(ViewController* presented, ViewController* host, bool animated,
                              std::function<void()> done);

private:
    friend class Keyboard;
    void setInterfaceOrientation(int orientation);
    void restack();
    void layoutLayer(ViewController* c);
    int orientationFor(ViewController* c) const;
    QList<ViewController*> layerControllers() const;
    void keyPressEvent(QKeyEvent* event) override;

    QPointer<ViewController> m_root;
    QList<QPointer<View>> m_overlays;
    StatusBar* m_statusBar;
    Keyboard* m_keyboard = nullptr;
    QPointer<Animation> m_running;
    int m_orientation = 1;
};
