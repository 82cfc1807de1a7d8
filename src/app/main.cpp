#include "AppDelegate.h"
#include "Application.h"
#include "Bundle.h"
#include "FontConfiguration.h"
#include "NavigationController.h"
#include "RemoteNotifications.h"
#include "RevealController.h"
#include "TYDataBaseManager.h"
#include "TYPalViewController.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {
// The screen the user looks at: the top of the navigation stack of the
// topmost controller (inside the side menu's content, when that is on top).
ViewController* visibleScreen(Window* window)
{
    ViewController* c = window ? window->topmostController() : nullptr;
    for (int depth = 0; c && depth < 8; ++depth) {
        if (auto* reveal = qobject_cast<RevealController*>(c))
            c = reveal->contentViewController();
        else if (auto* nav = qobject_cast<NavigationController*>(c))
            c = nav->topViewController();
        else
            break;
    }
    return c;
}

// TESSALY_QUIT_AFTER_MS (for the launch test and scripted runs): the app
// reports what it shows, saves a picture of it when TESSALY_SHOTS names a
// folder, and quits.
void reportAndQuit()
{
    Window* window = Window::keyWindow();
    ViewController* screen = visibleScreen(window);
    std::printf("tessaly: window %dx%d showing %s\n", window ? window->width() : 0, window ? window->height() : 0,
                screen ? screen->metaObject()->className() : "nothing");
    std::fflush(stdout);
    const QString shots = qEnvironmentVariable("TESSALY_SHOTS");
    if (window && !shots.isEmpty() && QDir().mkpath(shots))
        window->snapshot().save(QDir(shots).filePath(QStringLiteral("app_launch.png")));
    QCoreApplication::quit();
}
// TESSALY_QUIT_AFTER_FIRST_FRAME (for the start-up benchmark): quits as soon
// as the first frame has been painted, so a start is timed to what the user
// first sees.
class FirstFrameQuit : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The whole frame is painted within this round of the event loop.
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_quitting) {
            m_quitting = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_quitting = false;
};
} // namespace

int main(int argc, char** argv)
{
    // First, so that it overlaps all the launch does before the first text.
    FontConfiguration::loadInBackground();
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TESSALY_QUIT_AFTER_FIRST_FRAME"))
        app.installEventFilter(new FirstFrameQuit(&app));
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setApplicationVersion(Bundle::version());

    Application::sharedApplication()->launch([] { return new AppDelegate(); },
                                             RemoteNotifications::launchOptionsFromEnvironment());
    RemoteNotifications::startInbox();

    bool ok = false;
    const int quitAfter = qEnvironmentVariableIntValue("TESSALY_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0)
        QTimer::singleShot(quitAfter, &app, reportAndQuit);
    const int status = app.exec();
    // The database steps the launch began on a thread of their own end while
    // the application is whole.
    TYDataBaseManager::waitForPreparation();
    // So do the return runs of the profit pages, which read the book.
    TYPalViewController::waitForRunningTotals();
    return status;
}
