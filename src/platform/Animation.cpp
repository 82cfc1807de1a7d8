/*
 * Collects step functions and plays them together against the clock. beginCapture() opens a list,
 * addCaptured() fills it, and endCapture() turns it into an Animation that steps on each timer
 * tick until done() shows the end state, calls the completion and schedules deletion. run() uses
 * the same path for a single step function.
 */
#include "Animation.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QTimer>

namespace {
struct Capture
{
    struct Item
    {
        QPointer<QObject> target;
        std::function<void(double)> step;
    };
    std::vector<Item> items;
};
// A stack, so captures can nest: new steps go to the innermost one, and endCapture() closes that
// one first.
std::vector<Capture>& captures()
{
    static std::vector<Capture> c;
    return c;
}

QObject* driverParent()
{
    return QCoreApplication::instance();
}
} // namespace

Animation::Animation(QObject* parent)
    : QObject(parent)
{
}

bool Animation::isCapturing()
{
    return !captures().empty();
}

void Animation::beginCapture()
{
    captures().emplace_back();
}

void Animation::addCaptured(QObject* target, std::function<void(double)> step)
{
    if (captures().empty())
        return;
    captures().back().items.push_back({QPointer<QObject>(target), std::move(step)});
}

QPointer<Animation> Animation::endCapture(double duration, std::function<void(bool)> completion)
{
    // Without an open capture the result is a null pointer and the completion is dropped.
    if (captures().empty())
        return {};
    Capture c = std::move(captures().back());
    captures().pop_back();
    auto* anim = new Animation(driverParent());
    for (auto& item : c.items)
        anim->m_parts.push_back({item.target, std::move(item.step)});
    anim->m_completion = std::move(completion);
    anim->m_duration = duration;
    anim->m_start = Clock::elapsed();
    if (duration <= 0 || Clock::instantAnimations()) {
        // Marks it finished from the start, so a call to finish() neither repeats the steps nor
        // runs the completion a second time.
        anim->m_done = true;
        for (auto& part : anim->m_parts)
            if (part.target)
                part.step(1.0);
        // Deferred so that the caller has the returned pointer before the completion runs. Using
        // anim as context cancels the call if it is deleted first.
        QTimer::singleShot(0, anim, [anim] {
            if (anim->m_completion)
                anim->m_completion(true);
            anim->deleteLater();
        });
        return anim;
    }
    // Puts the targets in their start state now instead of at the first tick.
    for (auto& part : anim->m_parts)
        if (part.target)
            part.step(0.0);
    anim->m_timer = new ClockTimer(anim);
    connect(anim->m_timer, &ClockTimer::timeout, anim, &Animation::tick);
    anim->m_timer->start(1.0 / 60.0, true);
    return anim;
}

QPointer<Animation> Animation::run(double duration, QObject* context, std::function<void(double)> step,
                          std::function<void(bool)> completion)
{
    beginCapture();
    addCaptured(context, std::move(step));
    // The context also guards the completion.
    QPointer<QObject> guard(context);
    return endCapture(duration, [guard, completion](bool finished) {
        if (guard && completion)
            completion(finished);
    });
}

void Animation::tick()
{
    if (m_done)
        return;
    // With a duration of 0.4, 0.1 after the start gives t = 0.25, which the curve eases to 2 *
    // 0.25 * 0.25 = 0.125.
    const double t = m_duration > 0 ? (Clock::elapsed() - m_start) / m_duration : 1.0;
    if (t >= 1.0) {
        done(true);
        return;
    }
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    const double eased = curve.valueForProgress(qBound(0.0, t, 1.0));
    for (auto& part : m_parts)
        if (part.target)
            part.step(eased);
}

void Animation::finish()
{
    done(true);
}

void Animation::done(bool finished)
{
    if (m_done)
        return;
    // Set before any callback, so a step or completion that calls finish() does not come through
    // here twice.
    m_done = true;
    if (m_timer)
        m_timer->stop();
    // Ticks rarely land exactly on the end, so the last step is given 1.0 outright. Targets that
    // have died are skipped, yet the completion below still runs; only run() ties it to its
    // context.
    for (auto& part : m_parts)
        if (part.target)
            part.step(1.0);
    if (m_completion)
        m_completion(finished);
    deleteLater();
}
