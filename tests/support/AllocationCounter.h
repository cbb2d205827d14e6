#pragma once

// Audio-thread code must not allocate once set up. Test binaries that link
// AllocationCounter.cpp replace the global allocation functions with
// counting ones (still malloc / free underneath); counting is off unless an
// AllocationCounter is alive, and it sees allocations on every thread.

namespace testsupport
{
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations made since this counter was created. */
    int count() const;
};
} // namespace testsupport
