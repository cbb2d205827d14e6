#pragma once

#include <atomic>

/** A request from a settings thread to the audio thread ("ramp to the new
    level", "recompute the filter"). The requester stores the values first and
    raises the flag after them (release); the audio thread takes the flag down
    before it reads those values (acquire). Every value stored before a raise
    is then seen by the take that finds it, and a raise that comes after a
    take is kept for the next one, so no request is lost. */
class RequestFlag
{
public:
    void raise() noexcept { flag.store (true, std::memory_order_release); }

    /** True when a request was pending; it is cleared in the same step. Also
        the way to drop a request: read what it asks for after the take. */
    bool take() noexcept { return flag.exchange (false, std::memory_order_acquire); }

    bool isRaised() const noexcept { return flag.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> flag { false };
};
