#pragma once
#include <functional>
#include <utility>

// Whether whoever started a long calculation has asked it to stop. The
// calculation looks between its steps (a row read, a flow converted, a
// present-value sum) and gives up at the first yes, so that whoever waits
// for it does not wait for the rest of a long series. A step that gave up
// leaves figures that mean nothing: its caller looks again before it uses
// them, so the answer, once yes, must stay yes. The default request is
// never asked.
class TYStopRequest
{
public:
    TYStopRequest() = default;
    explicit TYStopRequest(std::function<bool()> asked)
        : m_asked(std::move(asked))
    {
    }

    bool isAsked() const { return m_asked && m_asked(); }

private:
    std::function<bool()> m_asked;
};
