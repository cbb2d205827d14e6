#include "Float4.h"

#include <atomic>

namespace simd
{
namespace
{
    bool processorRunsAvx2()
    {
#if POLYVOXETER_FLOAT8_AVX2
        // The checks include the system's support for the wide registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
        return false;
#endif
    }

    std::atomic<bool> avx2Allowed { true };
} // namespace

bool hasAvx2()
{
    static const bool has = processorRunsAvx2();
    return has;
}

bool useAvx2() { return hasAvx2() && avx2Allowed.load (std::memory_order_relaxed); }

void allowAvx2 (bool allowed) { avx2Allowed.store (allowed, std::memory_order_relaxed); }
} // namespace simd
