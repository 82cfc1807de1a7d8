/*
 * Keeps track of the one view that has focus and tells observers when the simulated keyboard rises
 * or falls. become() and resign() move the focus, call the responders' begin and end hooks, and
 * post notices only when the keyboard itself changes. Those hooks may move focus again, so
 * g_current is read afresh after each of them. A focused view that is destroyed takes a third
 * path, where the hide notices are queued and can still be called off.
 */
#include "FirstResponder.h"

#include "Keyboard.h"
#include "NotificationCenter.h"
#include "Responder.h"
#include "Screen.h"
#include "View.h"

#include <QPointer>
#include <QVariantMap>

const QString FirstResponder::kWillChangeFrameNotification = QStringLiteral("UIKeyboardWillChangeFrameNotification");
const QString FirstResponder::kDidShowNotification = QStringLiteral("KeyboardDidShowNotification");
const QString FirstResponder::kDidHideNotification = QStringLiteral("KeyboardDidHideNotification");
const QString FirstResponder::kFrameBeginKey = QStringLiteral("KeyboardFrameBeginUserInfoKey");
const QString FirstResponder::kFrameEndKey = QStringLiteral("KeyboardFrameEndUserInfoKey");
const QString FirstResponder::kAnimationDurationKey = QStringLiteral("KeyboardAnimationDurationUserInfoKey");

namespace {
QPointer<View> g_current;
bool g_keyboardUp = false;
// The keyboard went with a destroyed responder and its notices are still to
// be posted.
bool g_hidePending = false;
QMetaObject::Connection g_watch;

// The keyboard is told first, then the will-change notice goes out, then the did-show or did-hide
// one. Both notices are posted within this call; the second does not wait for the animation's
// duration.
void postKeyboard(bool show)
{
    const QRectF begin = show ? FirstResponder::keyboardHiddenFrame() : FirstResponder::keyboardShownFrame();
    const QRectF end = show ? FirstResponder::keyboardShownFrame() : FirstResponder::keyboardHiddenFrame();
    QVariantMap change;
    change.insert(FirstResponder::kFrameBeginKey, begin);
    change.insert(FirstResponder::kFrameEndKey, end);
    change.insert(FirstResponder::kAnimationDurationKey, FirstResponder::kAnimationDuration);
    Keyboard::keyboardWillChange(show, FirstResponder::kAnimationDuration);
    NotificationCenter* nc = NotificationCenter::defaultCenter();
    nc->postNotification(FirstResponder::kWillChangeFrameNotification, nullptr, change);
    QVariantMap done;
    done.insert(FirstResponder::kFrameBeginKey, begin);
    done.insert(FirstResponder::kFrameEndKey, end);
    done.insert(FirstResponder::kAnimationDurationKey, FirstResponder::kAnimationDuration);
    nc->postNotification(show ? FirstResponder::kDidShowNotification : FirstResponder::kDidHideNotification, nullptr,
                         done);
}

void keyboardDown()
{
    if (!g_keyboardUp)
        return;
    // Lowered before posting, so an observer that asks sees the keyboard as gone, and one that
    // takes focus raises it again.
    g_keyboardUp = false;
    postKeyboard(false);
}

void watch(View* view)
{
    // One connection at a time: the destruction of a view that lost focus earlier must not clear
    // the focus of its successor.
    QObject::disconnect(g_watch);
    if (!view)
        return;
    // A responder that goes away takes the keyboard with it. Its notices
    // wait for the event loop: a field is destroyed inside the destructor of
    // the screen that holds it, and that screen's keyboard handler would
    // read the half-destroyed screen.
    g_watch = QObject::connect(view, &QObject::destroyed, [] {
        g_current = nullptr;
        if (!g_keyboardUp)
            return;
        g_keyboardUp = false;
        g_hidePending = true;
        QMetaObject::invokeMethod(
            NotificationCenter::defaultCenter(),
            [] {
                // Focus taken again meanwhile: to the observers the keyboard never went.
                if (!g_hidePending)
                    return;
                g_hidePending = false;
                postKeyboard(false);
            },
            Qt::QueuedConnection);
    });
}
}

View* FirstResponder::current()
{
    return g_current;
}

bool FirstResponder::isFirstResponder(const View* view)
{
    return view && g_current == view;
}

bool FirstResponder::become(View* view)
{
    auto* responder = dynamic_cast<Responder*>(view);
    if (!responder || !responder->canBecomeFirstResponder())
        return false;
    // Asking again for focus already held succeeds without a second round of begin hooks.
    if (g_current == view)
        return true;
    if (!responder->responderShouldBegin())
        return false;
    QPointer<View> previous = g_current;
    // The new view is in place before the old one's end hook runs, so the keyboard stays up during
    // the move.
    g_current = view;
    watch(view);
    if (previous) {
        if (auto* old = dynamic_cast<Responder*>(previous.data()))
            old->responderDidEnd();
    }
    if (g_current != view)
        return false; // the old one's end-editing moved focus elsewhere
    responder->responderDidBegin();
    // The begin hook may have resigned or passed the focus on, and then there is nothing to raise
    // here.
    if (!g_keyboardUp && g_current == view) {
        g_keyboardUp = true;
        // The hide was never announced, so observers still take the keyboard to be up; calling it
        // off replaces a show notice.
        if (g_hidePending)
            g_hidePending = false;
        else
            postKeyboard(true);
    }
    return g_current == view;
}

bool FirstResponder::resign(View* view)
{
    if (!view || g_current != view)
        return false;
    // Cleared before the end hook, which may give focus to another view; the keyboard goes down
    // only if none took it.
    g_current = nullptr;
    watch(nullptr);
    if (auto* r = dynamic_cast<Responder*>(view))
        r->responderDidEnd();
    if (!g_current)
        keyboardDown();
    return true;
}

bool FirstResponder::isKeyboardVisible()
{
    return g_keyboardUp;
}

QRectF FirstResponder::keyboardShownFrame()
{
    // Flush with the bottom edge: on a screen 480 high it would start at 264.
    return QRectF(0, Screen::kHeight - kKeyboardHeight, Screen::kWidth, kKeyboardHeight);
}

QRectF FirstResponder::keyboardHiddenFrame()
{
    return QRectF(0, Screen::kHeight, Screen::kWidth, kKeyboardHeight);
}
