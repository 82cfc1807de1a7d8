#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class ClockTimer;

// Animations in clock time. View::animate() collects the property changes made
// inside its block (frame, alpha, rotation, content offset) and plays them
// from the old values to the new ones; run() drives any step function.
// With the clock's instant animations, or a duration of 0, the end state is
// shown at once and the completion runs on the next turn of the event loop.
class Animation : public QObject
{
    Q_OBJECT
public:
    // step gets the eased progress 0..1; completion gets true when the
    // animation ran to its end. Both are dropped when context dies.
    static QPointer<Animation> run(double duration, QObject* context, std::function<void(double)> step,
                          std::function<void(bool)> completion = {});

    // Used by the view setters while a View::animate() block runs.
    static bool isCapturing();
    static void beginCapture();
    static void addCaptured(QObject* target, std::function<void(double)> step);
    static QPointer<Animation> endCapture(double duration, std::function<void(bool)> completion);

    // Brings a running animation to its end state at once (finished = true).
    void finish();

private:
    explicit Animation(QObject* parent);
    void tick();
    void done(bool finished);

    struct Part
    {
        QPointer<QObject> target;
        std::function<void(double)> step;
    };
    std::vector<Part> m_parts;
    std::function<void(bool)> m_completion;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    ClockTimer* m_timer = nullptr;
    double m_duration = 0;
    double m_start = 0;
    bool m_done = false;
};
