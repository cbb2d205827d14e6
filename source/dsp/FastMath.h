#pragma once

#include <cstdint>
#include <cstring>

/** Natural logarithm and exponential in single precision, for envelopes and
    gains where a relative error of about 1e-5 is far below what is heard and
    the library functions would cost more than the transforms around them. */
namespace fastmath
{
/** ln x for positive, finite, normal x. */
inline float log (float x)
{
    int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    const int exponent = ((bits >> 23) & 255) - 127;
    bits = (bits & 0x007FFFFF) | 0x3F800000;
    float m;
    std::memcpy (&m, &bits, sizeof m); // 1 <= m < 2

    // ln m = 2 atanh t with t = (m - 1) / (m + 1) <= 1/3: four odd terms.
    const float t = (m - 1.0f) / (m + 1.0f), t2 = t * t;
    const float series = t * (2.0f + t2 * (0.6666667f + t2 * (0.4f + t2 * 0.2857143f)));
    return (float) exponent * 0.6931472f + series;
}

/** e^x for x within +-80. */
inline float exp (float x)
{
    const float y = x * 1.4426950f; // log2 e
    const float whole = (float) (int) (y < 0.0f ? y - 1.0f : y);
    const float f = (y - whole) * 0.6931472f; // 0 <= f < ln 2

    // e^f by its Taylor series to the sixth power.
    const float p = 1.0f + f * (1.0f + f * (0.5f + f * (0.16666667f + f * (0.041666668f + f * (0.008333334f + f * 0.0013888889f)))));
    const int32_t bits = ((int32_t) whole + 127) << 23;
    float scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}
} // namespace fastmath
