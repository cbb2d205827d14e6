#pragma once

#include <atomic>

/** A value written by one thread and read by another where only the latest
    value matters (parameter settings, editor flags). Loads and stores are
    relaxed atomics: free on the platforms we ship on, but without the data
    race (and the possible tearing) of a plain field. */
template <typename T>
class Relaxed
{
public:
    Relaxed() noexcept : value (T {}) {}
    Relaxed (T initial) noexcept : value (initial) {}
    Relaxed (const Relaxed& other) noexcept : value (other.load()) {}

    Relaxed& operator= (T newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    Relaxed& operator= (const Relaxed& other) noexcept
    {
        store (other.load());
        return *this;
    }

    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (T newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

    /** Returns the value and resets it to T{} in one step (for request flags). */
    T exchange (T newValue) noexcept { return value.exchange (newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
    static_assert (std::atomic<T>::is_always_lock_free, "Relaxed<T> must be lock-free on the audio thread");
};
