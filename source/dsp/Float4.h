#pragma once

// Four floats processed together. The spectral code (FFT passes, the phase
// vocoder's per-bin loop) is written once against this small type; on x86-64
// it maps onto SSE2, which every 64-bit x86 processor has, so no compiler
// flag or run-time dispatch is needed. Elsewhere (or with
// POLYVOXETER_NO_SIMD defined, to check it) a plain array stands in.
//
// With GCC or Clang on x86 there is also Float8: eight lanes on AVX2 with FMA.
// Its functions are compiled for that instruction set alone (a target
// attribute, not a compiler flag), so the library still runs on any x86-64;
// code uses them only inside functions with the same attribute, reached
// after useAvx2() said yes. Loops written as templates over the vector type
// (V::load, V::broadcast, V::width and the free functions) serve both.

#include <cmath>
#include <cstdint>
#include <cstring>

#if ! defined(POLYVOXETER_NO_SIMD) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
 #define POLYVOXETER_FLOAT4_SSE2 1
 #include <emmintrin.h>
#else
 #define POLYVOXETER_FLOAT4_SSE2 0
 #include <cmath>
#endif

#if POLYVOXETER_FLOAT4_SSE2 && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
 #define POLYVOXETER_FLOAT8_AVX2 1
 #include <immintrin.h>
 /** Marks a function compiled for AVX2 and FMA. */
 #define POLYVOXETER_AVX2 __attribute__ ((target ("avx2,fma")))
#else
 #define POLYVOXETER_FLOAT8_AVX2 0
 #define POLYVOXETER_AVX2
#endif

/** For the vector-generic loops, so that their Float8 forms compile inside the AVX2 functions that call them. */
#if defined(__GNUC__) || defined(__clang__)
 #define POLYVOXETER_VECTOR_INLINE inline __attribute__ ((always_inline))
#else
 #define POLYVOXETER_VECTOR_INLINE inline
#endif

namespace simd
{
#if POLYVOXETER_FLOAT4_SSE2

struct Int4;

struct Float4
{
    using Int = Int4;
    static constexpr int width = 4;
    static Float4 load (const float* p);
    static Float4 broadcast (float x);
    __m128 v;
};

/** Four 32-bit integer lanes (quadrant numbers, bit masks). */
struct Int4
{
    static Int4 load (const int32_t* p);
    static Int4 broadcast (int32_t x);
    __m128i v;
};

inline Float4 load (const float* p) { return { _mm_loadu_ps (p) }; }
inline void store (float* p, Float4 a) { _mm_storeu_ps (p, a.v); }
inline Float4 broadcast (float x) { return { _mm_set1_ps (x) }; }

inline Float4 operator+ (Float4 a, Float4 b) { return { _mm_add_ps (a.v, b.v) }; }
inline Float4 operator- (Float4 a, Float4 b) { return { _mm_sub_ps (a.v, b.v) }; }
inline Float4 operator* (Float4 a, Float4 b) { return { _mm_mul_ps (a.v, b.v) }; }
inline Float4 operator/ (Float4 a, Float4 b) { return { _mm_div_ps (a.v, b.v) }; }

inline Float4 sqrt (Float4 a) { return { _mm_sqrt_ps (a.v) }; }
inline Float4 max (Float4 a, Float4 b) { return { _mm_max_ps (a.v, b.v) }; }

// Comparisons give all-ones lanes where true.
inline Float4 greaterThan (Float4 a, Float4 b) { return { _mm_cmpgt_ps (a.v, b.v) }; }
inline Float4 lessThan (Float4 a, Float4 b) { return { _mm_cmplt_ps (a.v, b.v) }; }
inline Float4 greaterOrEqual (Float4 a, Float4 b) { return { _mm_cmpge_ps (a.v, b.v) }; }

inline Float4 bitAnd (Float4 a, Float4 b) { return { _mm_and_ps (a.v, b.v) }; }
inline Float4 bitAndNot (Float4 notThis, Float4 b) { return { _mm_andnot_ps (notThis.v, b.v) }; }
inline Float4 bitOr (Float4 a, Float4 b) { return { _mm_or_ps (a.v, b.v) }; }
inline Float4 bitXor (Float4 a, Float4 b) { return { _mm_xor_ps (a.v, b.v) }; }

/** mask ? a : b, lane by lane. */
inline Float4 select (Float4 mask, Float4 a, Float4 b) { return bitOr (bitAnd (mask, a), bitAndNot (mask, b)); }

inline Float4 signMask() { return { _mm_set1_ps (-0.0f) }; }
/** All-ones lanes where the sign bit is set (negative numbers and -0). */
inline Float4 signBitSet (Float4 a) { return { _mm_castsi128_ps (_mm_srai_epi32 (_mm_castps_si128 (a.v), 31)) }; }

/** Rounds to the nearest integer (ties to even). */
inline Int4 roundToInt (Float4 a) { return { _mm_cvtps_epi32 (a.v) }; }
/** Rounds towards zero. */
inline Int4 truncateToInt (Float4 a) { return { _mm_cvttps_epi32 (a.v) }; }
/** The nearest integer (ties to even), as a float; SSE2 has no rounding instruction, so through Int4. */
inline Float4 roundToIntegral (Float4 a) { return { _mm_cvtepi32_ps (_mm_cvtps_epi32 (a.v)) }; }
inline Float4 toFloat (Int4 a) { return { _mm_cvtepi32_ps (a.v) }; }
inline Int4 operator& (Int4 a, Int4 b) { return { _mm_and_si128 (a.v, b.v) }; }
inline Int4 operator+ (Int4 a, Int4 b) { return { _mm_add_epi32 (a.v, b.v) }; }
inline Int4 broadcastInt (int32_t x) { return { _mm_set1_epi32 (x) }; }
inline Int4 loadInt (const int32_t* p) { return { _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p)) }; }
template <int bits>
inline Int4 shiftLeft (Int4 a) { return { _mm_slli_epi32 (a.v, bits) }; }
/** All-ones lanes where the integer is not zero. */
inline Float4 nonZero (Int4 a) { return { _mm_castsi128_ps (_mm_andnot_si128 (_mm_cmpeq_epi32 (a.v, _mm_setzero_si128()), _mm_set1_epi32 (-1))) }; }
inline Float4 asFloatBits (Int4 a) { return { _mm_castsi128_ps (a.v) }; }
/** All-ones lanes where the integers are equal. */
inline Float4 equal (Int4 a, Int4 b) { return { _mm_castsi128_ps (_mm_cmpeq_epi32 (a.v, b.v)) }; }
/** Bit i set where lane i of a mask is set. */
inline int laneBits (Float4 mask) { return _mm_movemask_ps (mask.v); }

/** Lanes in the opposite order. */
inline Float4 reverse (Float4 a) { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (0, 1, 2, 3)) }; }
/** Every lane set to lane i of a. */
template <int i>
inline Float4 broadcastLane (Float4 a) { return { _mm_shuffle_ps (a.v, a.v, _MM_SHUFFLE (i, i, i, i)) }; }
/** a0 a0 a1 a1 and a2 a2 a3 a3. */
inline Float4 duplicateLow (Float4 a) { return { _mm_unpacklo_ps (a.v, a.v) }; }
inline Float4 duplicateHigh (Float4 a) { return { _mm_unpackhi_ps (a.v, a.v) }; }

inline void transpose (Float4& r0, Float4& r1, Float4& r2, Float4& r3) { _MM_TRANSPOSE4_PS (r0.v, r1.v, r2.v, r3.v); }

/** base[index] lane by lane (SSE2 has no gather: four scalar loads). */
inline Float4 gather (const float* base, Int4 index)
{
    alignas (16) int32_t i[4];
    _mm_store_si128 (reinterpret_cast<__m128i*> (i), index.v);
    return { _mm_setr_ps (base[i[0]], base[i[1]], base[i[2]], base[i[3]]) };
}

/** Loads eight interleaved floats: even-indexed ones into even, odd-indexed ones into odd. */
inline void loadDeinterleaved (const float* p, Float4& even, Float4& odd)
{
    const __m128 lo = _mm_loadu_ps (p);
    const __m128 hi = _mm_loadu_ps (p + 4);
    even.v = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
    odd.v = _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
}

/** Stores a0 b0 a1 b1 a2 b2 a3 b3. */
inline void storeInterleaved (float* p, Float4 a, Float4 b)
{
    _mm_storeu_ps (p, _mm_unpacklo_ps (a.v, b.v));
    _mm_storeu_ps (p + 4, _mm_unpackhi_ps (a.v, b.v));
}

#else // portable stand-in with the same lane semantics

struct Int4;

struct Float4
{
    using Int = Int4;
    static constexpr int width = 4;
    static Float4 load (const float* p);
    static Float4 broadcast (float x);
    float v[4];
};

struct Int4
{
    static Int4 load (const int32_t* p);
    static Int4 broadcast (int32_t x);
    int32_t v[4];
};

namespace detail
{
    template <typename Op>
    inline Float4 map (Float4 a, Float4 b, Op op)
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = op (a.v[i], b.v[i]);
        return r;
    }

    inline uint32_t bits (float x)
    {
        uint32_t u;
        std::memcpy (&u, &x, 4);
        return u;
    }

    inline float fromBits (uint32_t u)
    {
        float x;
        std::memcpy (&x, &u, 4);
        return x;
    }

    template <typename Op>
    inline Float4 mapBits (Float4 a, Float4 b, Op op)
    {
        Float4 r;
        for (int i = 0; i < 4; ++i)
            r.v[i] = fromBits (op (bits (a.v[i]), bits (b.v[i])));
        return r;
    }

    inline float mask (bool condition) { return fromBits (condition ? 0xffffffffu : 0u); }
} // namespace detail

inline Float4 load (const float* p) { return { { p[0], p[1], p[2], p[3] } }; }
inline void store (float* p, Float4 a) { std::memcpy (p, a.v, sizeof (a.v)); }
inline Float4 broadcast (float x) { return { { x, x, x, x } }; }

inline Float4 operator+ (Float4 a, Float4 b) { return detail::map (a, b, [] (float x, float y) { return x + y; }); }
inline Float4 operator- (Float4 a, Float4 b) { return detail::map (a, b, [] (float x, float y) { return x - y; }); }
inline Float4 operator* (Float4 a, Float4 b) { return detail::map (a, b, [] (float x, float y) { return x * y; }); }
inline Float4 operator/ (Float4 a, Float4 b) { return detail::map (a, b, [] (float x, float y) { return x / y; }); }

inline Float4 sqrt (Float4 a) { return detail::map (a, a, [] (float x, float) { return std::sqrt (x); }); }
inline Float4 max (Float4 a, Float4 b) { return detail::map (a, b, [] (float x, float y) { return x > y ? x : y; }); }

inline Float4 greaterThan (Float4 a, Float4 b) { return detail::map (a, b, [] (float x, float y) { return detail::mask (x > y); }); }
inline Float4 lessThan (Float4 a, Float4 b) { return detail::map (a, b, [] (float x, float y) { return detail::mask (x < y); }); }
inline Float4 greaterOrEqual (Float4 a, Float4 b) { return detail::map (a, b, [] (float x, float y) { return detail::mask (x >= y); }); }

inline Float4 bitAnd (Float4 a, Float4 b) { return detail::mapBits (a, b, [] (uint32_t x, uint32_t y) { return x & y; }); }
inline Float4 bitAndNot (Float4 notThis, Float4 b) { return detail::mapBits (notThis, b, [] (uint32_t x, uint32_t y) { return ~x & y; }); }
inline Float4 bitOr (Float4 a, Float4 b) { return detail::mapBits (a, b, [] (uint32_t x, uint32_t y) { return x | y; }); }
inline Float4 bitXor (Float4 a, Float4 b) { return detail::mapBits (a, b, [] (uint32_t x, uint32_t y) { return x ^ y; }); }

inline Float4 select (Float4 mask, Float4 a, Float4 b) { return bitOr (bitAnd (mask, a), bitAndNot (mask, b)); }

inline Float4 signMask() { return broadcast (-0.0f); }
inline Float4 signBitSet (Float4 a)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = detail::mask (std::signbit (a.v[i]));
    return r;
}

inline Int4 roundToInt (Float4 a)
{
    Int4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (int32_t) std::nearbyint (a.v[i]);
    return r;
}

inline Int4 truncateToInt (Float4 a)
{
    Int4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (int32_t) a.v[i];
    return r;
}

inline Float4 toFloat (Int4 a) { return { { (float) a.v[0], (float) a.v[1], (float) a.v[2], (float) a.v[3] } }; }
inline Float4 roundToIntegral (Float4 a) { return toFloat (roundToInt (a)); }
inline Int4 operator& (Int4 a, Int4 b) { return { { a.v[0] & b.v[0], a.v[1] & b.v[1], a.v[2] & b.v[2], a.v[3] & b.v[3] } }; }
inline Int4 operator+ (Int4 a, Int4 b) { return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } }; }
inline Int4 broadcastInt (int32_t x) { return { { x, x, x, x } }; }
inline Int4 loadInt (const int32_t* p) { return { { p[0], p[1], p[2], p[3] } }; }
template <int bits>
inline Int4 shiftLeft (Int4 a)
{
    Int4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = (int32_t) ((uint32_t) a.v[i] << bits);
    return r;
}
inline Float4 nonZero (Int4 a)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = detail::mask (a.v[i] != 0);
    return r;
}
inline Float4 asFloatBits (Int4 a)
{
    Float4 r;
    std::memcpy (r.v, a.v, sizeof (r.v));
    return r;
}
inline Float4 equal (Int4 a, Int4 b)
{
    Float4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = detail::mask (a.v[i] == b.v[i]);
    return r;
}
inline int laneBits (Float4 mask)
{
    int bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= (int) (detail::bits (mask.v[i]) >> 31) << i;
    return bits;
}

inline Float4 reverse (Float4 a) { return { { a.v[3], a.v[2], a.v[1], a.v[0] } }; }
template <int i>
inline Float4 broadcastLane (Float4 a) { return { { a.v[i], a.v[i], a.v[i], a.v[i] } }; }
inline Float4 duplicateLow (Float4 a) { return { { a.v[0], a.v[0], a.v[1], a.v[1] } }; }
inline Float4 duplicateHigh (Float4 a) { return { { a.v[2], a.v[2], a.v[3], a.v[3] } }; }

inline Float4 gather (const float* base, Int4 index) { return { { base[index.v[0]], base[index.v[1]], base[index.v[2]], base[index.v[3]] } }; }

inline void transpose (Float4& r0, Float4& r1, Float4& r2, Float4& r3)
{
    const Float4 a = r0, b = r1, c = r2, d = r3;
    r0 = { { a.v[0], b.v[0], c.v[0], d.v[0] } };
    r1 = { { a.v[1], b.v[1], c.v[1], d.v[1] } };
    r2 = { { a.v[2], b.v[2], c.v[2], d.v[2] } };
    r3 = { { a.v[3], b.v[3], c.v[3], d.v[3] } };
}

inline void loadDeinterleaved (const float* p, Float4& even, Float4& odd)
{
    even = { { p[0], p[2], p[4], p[6] } };
    odd = { { p[1], p[3], p[5], p[7] } };
}

inline void storeInterleaved (float* p, Float4 a, Float4 b)
{
    for (int i = 0; i < 4; ++i)
    {
        p[2 * i] = a.v[i];
        p[2 * i + 1] = b.v[i];
    }
}

#endif

inline Float4 Float4::load (const float* p) { return simd::load (p); }
inline Float4 Float4::broadcast (float x) { return simd::broadcast (x); }
inline Int4 Int4::load (const int32_t* p) { return loadInt (p); }
inline Int4 Int4::broadcast (int32_t x) { return broadcastInt (x); }

/** a where the sign bit of signSource is set, else b. */
inline Float4 selectBySign (Float4 signSource, Float4 a, Float4 b) { return select (signBitSet (signSource), a, b); }

inline Float4 operator- (Float4 a) { return bitXor (a, signMask()); }
inline Float4 abs (Float4 a) { return bitAndNot (signMask(), a); }
/** The magnitude of a with the sign of b. */
inline Float4 copySign (Float4 a, Float4 b) { return bitOr (abs (a), bitAnd (b, signMask())); }

/** p[4 l + j] = r_j[l] for every lane l: four vectors stored as columns. */
inline void storeTransposed (float* p, Float4 r0, Float4 r1, Float4 r2, Float4 r3)
{
    transpose (r0, r1, r2, r3);
    store (p, r0);
    store (p + 4, r1);
    store (p + 8, r2);
    store (p + 12, r3);
}

/** A complex number per lane, real and imaginary parts in separate registers. */
template <typename V>
struct Complex
{
    V re, im;
};

using Complex4 = Complex<Float4>;

// Always inlined: in an AVX2 function the Complex<Float8> forms must compile as part of it.
template <typename V>
POLYVOXETER_VECTOR_INLINE Complex<V> operator+ (Complex<V> a, Complex<V> b) { return { a.re + b.re, a.im + b.im }; }
template <typename V>
POLYVOXETER_VECTOR_INLINE Complex<V> operator- (Complex<V> a, Complex<V> b) { return { a.re - b.re, a.im - b.im }; }
template <typename V>
POLYVOXETER_VECTOR_INLINE Complex<V> operator* (Complex<V> a, Complex<V> b) { return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re }; }

/** True when the processor (and system) runs AVX2 and FMA and the AVX2 paths
    are allowed; the transforms, the phase step and the frame loops check it
    on every call. */
bool useAvx2();
/** Whether the processor runs AVX2 and FMA at all. */
bool hasAvx2();
/** Switches the AVX2 paths off, or back on where the processor has them, so
    tests can compare them with the SSE2 paths. Not for the audio thread. */
void allowAvx2 (bool allowed);

#if POLYVOXETER_FLOAT8_AVX2

struct Int8;

struct Float8
{
    using Int = Int8;
    static constexpr int width = 8;
    POLYVOXETER_AVX2 static Float8 load (const float* p) { return { _mm256_loadu_ps (p) }; }
    POLYVOXETER_AVX2 static Float8 broadcast (float x) { return { _mm256_set1_ps (x) }; }
    __m256 v;
};

/** Eight 32-bit integer lanes. */
struct Int8
{
    POLYVOXETER_AVX2 static Int8 load (const int32_t* p) { return { _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p)) }; }
    POLYVOXETER_AVX2 static Int8 broadcast (int32_t x) { return { _mm256_set1_epi32 (x) }; }
    __m256i v;
};

POLYVOXETER_AVX2 inline void store (float* p, Float8 a) { _mm256_storeu_ps (p, a.v); }

POLYVOXETER_AVX2 inline Float8 operator+ (Float8 a, Float8 b) { return { _mm256_add_ps (a.v, b.v) }; }
POLYVOXETER_AVX2 inline Float8 operator- (Float8 a, Float8 b) { return { _mm256_sub_ps (a.v, b.v) }; }
POLYVOXETER_AVX2 inline Float8 operator* (Float8 a, Float8 b) { return { _mm256_mul_ps (a.v, b.v) }; }
POLYVOXETER_AVX2 inline Float8 operator/ (Float8 a, Float8 b) { return { _mm256_div_ps (a.v, b.v) }; }

POLYVOXETER_AVX2 inline Float8 sqrt (Float8 a) { return { _mm256_sqrt_ps (a.v) }; }
POLYVOXETER_AVX2 inline Float8 max (Float8 a, Float8 b) { return { _mm256_max_ps (a.v, b.v) }; }

POLYVOXETER_AVX2 inline Float8 greaterThan (Float8 a, Float8 b) { return { _mm256_cmp_ps (a.v, b.v, _CMP_GT_OQ) }; }
POLYVOXETER_AVX2 inline Float8 lessThan (Float8 a, Float8 b) { return { _mm256_cmp_ps (a.v, b.v, _CMP_LT_OQ) }; }
POLYVOXETER_AVX2 inline Float8 greaterOrEqual (Float8 a, Float8 b) { return { _mm256_cmp_ps (a.v, b.v, _CMP_GE_OQ) }; }

POLYVOXETER_AVX2 inline Float8 bitAnd (Float8 a, Float8 b) { return { _mm256_and_ps (a.v, b.v) }; }
POLYVOXETER_AVX2 inline Float8 bitAndNot (Float8 notThis, Float8 b) { return { _mm256_andnot_ps (notThis.v, b.v) }; }
POLYVOXETER_AVX2 inline Float8 bitOr (Float8 a, Float8 b) { return { _mm256_or_ps (a.v, b.v) }; }
POLYVOXETER_AVX2 inline Float8 bitXor (Float8 a, Float8 b) { return { _mm256_xor_ps (a.v, b.v) }; }

/** mask ? a : b, lane by lane; masks are all-ones or all-zero lanes. */
POLYVOXETER_AVX2 inline Float8 select (Float8 mask, Float8 a, Float8 b) { return { _mm256_blendv_ps (b.v, a.v, mask.v) }; }

POLYVOXETER_AVX2 inline Float8 signBitSet (Float8 a) { return { _mm256_castsi256_ps (_mm256_srai_epi32 (_mm256_castps_si256 (a.v), 31)) }; }
POLYVOXETER_AVX2 inline Float8 operator- (Float8 a) { return bitXor (a, Float8::broadcast (-0.0f)); }
POLYVOXETER_AVX2 inline Float8 abs (Float8 a) { return bitAndNot (Float8::broadcast (-0.0f), a); }
POLYVOXETER_AVX2 inline Float8 copySign (Float8 a, Float8 b)
{
    const Float8 sign = Float8::broadcast (-0.0f);
    return bitOr (bitAndNot (sign, a), bitAnd (b, sign));
}

POLYVOXETER_AVX2 inline Int8 roundToInt (Float8 a) { return { _mm256_cvtps_epi32 (a.v) }; }
POLYVOXETER_AVX2 inline Int8 truncateToInt (Float8 a) { return { _mm256_cvttps_epi32 (a.v) }; }
POLYVOXETER_AVX2 inline Float8 toFloat (Int8 a) { return { _mm256_cvtepi32_ps (a.v) }; }
/** The nearest integer (ties to even), as a float: one instruction instead of two conversions. */
POLYVOXETER_AVX2 inline Float8 roundToIntegral (Float8 a) { return { _mm256_round_ps (a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC) }; }
POLYVOXETER_AVX2 inline Int8 operator& (Int8 a, Int8 b) { return { _mm256_and_si256 (a.v, b.v) }; }
POLYVOXETER_AVX2 inline Int8 operator+ (Int8 a, Int8 b) { return { _mm256_add_epi32 (a.v, b.v) }; }
template <int bits>
POLYVOXETER_AVX2 inline Int8 shiftLeft (Int8 a) { return { _mm256_slli_epi32 (a.v, bits) }; }
POLYVOXETER_AVX2 inline Float8 nonZero (Int8 a)
{
    return { _mm256_castsi256_ps (_mm256_xor_si256 (_mm256_cmpeq_epi32 (a.v, _mm256_setzero_si256()), _mm256_set1_epi32 (-1))) };
}
POLYVOXETER_AVX2 inline Float8 asFloatBits (Int8 a) { return { _mm256_castsi256_ps (a.v) }; }
POLYVOXETER_AVX2 inline Float8 equal (Int8 a, Int8 b) { return { _mm256_castsi256_ps (_mm256_cmpeq_epi32 (a.v, b.v)) }; }
POLYVOXETER_AVX2 inline int laneBits (Float8 mask) { return _mm256_movemask_ps (mask.v); }
/** c - a * b with one rounding. */
POLYVOXETER_AVX2 inline Float8 negatedMultiplyAdd (Float8 a, Float8 b, Float8 c) { return { _mm256_fnmadd_ps (a.v, b.v, c.v) }; }

/** Lanes in the opposite order. */
POLYVOXETER_AVX2 inline Float8 reverse (Float8 a) { return { _mm256_permutevar8x32_ps (a.v, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0)) }; }

POLYVOXETER_AVX2 inline Float8 gather (const float* base, Int8 index) { return { _mm256_i32gather_ps (base, index.v, 4) }; }

/** Four floats from lo into the low half, four from hi into the high half. */
POLYVOXETER_AVX2 inline Float8 loadHalves (const float* lo, const float* hi) { return { _mm256_loadu2_m128 (hi, lo) }; }
/** The low half to lo, the high half to hi. */
POLYVOXETER_AVX2 inline void storeHalves (float* lo, float* hi, Float8 a) { _mm256_storeu2_m128 (hi, lo, a.v); }

POLYVOXETER_AVX2 inline Int8 operator- (Int8 a, Int8 b) { return { _mm256_sub_epi32 (a.v, b.v) }; }
POLYVOXETER_AVX2 inline int32_t firstLane (Int8 a) { return _mm256_cvtsi256_si32 (a.v); }
/** table[index & 7] lane by lane. */
POLYVOXETER_AVX2 inline Float8 permute (Float8 table, Int8 index) { return { _mm256_permutevar8x32_ps (table.v, index.v) }; }
/** a where the sign bit of signSource is set, else b (blend on the sign bit alone). */
POLYVOXETER_AVX2 inline Float8 selectBySign (Float8 signSource, Float8 a, Float8 b) { return { _mm256_blendv_ps (b.v, a.v, signSource.v) }; }

/** Loads sixteen interleaved floats: even-indexed ones into even, odd-indexed ones into odd. */
POLYVOXETER_AVX2 inline void loadDeinterleaved (const float* p, Float8& even, Float8& odd)
{
    const __m256 lo = _mm256_loadu_ps (p);
    const __m256 hi = _mm256_loadu_ps (p + 8);
    // Within each 128-bit half, then the 64-bit quarters back in order.
    const __m256 e = _mm256_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
    const __m256 o = _mm256_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
    even.v = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (e), _MM_SHUFFLE (3, 1, 2, 0)));
    odd.v = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (o), _MM_SHUFFLE (3, 1, 2, 0)));
}

/** Stores a0 b0 a1 b1 ... a7 b7. */
POLYVOXETER_AVX2 inline void storeInterleaved (float* p, Float8 a, Float8 b)
{
    const __m256 lo = _mm256_unpacklo_ps (a.v, b.v); // a0 b0 a1 b1 | a4 b4 a5 b5
    const __m256 hi = _mm256_unpackhi_ps (a.v, b.v); // a2 b2 a3 b3 | a6 b6 a7 b7
    _mm256_storeu_ps (p, _mm256_permute2f128_ps (lo, hi, 0x20));
    _mm256_storeu_ps (p + 8, _mm256_permute2f128_ps (lo, hi, 0x31));
}

/** p[4 l + j] = r_j[l] for every lane l: four vectors stored as columns. */
POLYVOXETER_AVX2 inline void storeTransposed (float* p, Float8 r0, Float8 r1, Float8 r2, Float8 r3)
{
    // A 4x4 transpose within each 128-bit half gives lanes l and l + 4 of
    // column l in one register; the halves then go to their places.
    const __m256 t0 = _mm256_unpacklo_ps (r0.v, r1.v), t1 = _mm256_unpackhi_ps (r0.v, r1.v);
    const __m256 t2 = _mm256_unpacklo_ps (r2.v, r3.v), t3 = _mm256_unpackhi_ps (r2.v, r3.v);
    const __m256 c0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
    const __m256 c1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
    const __m256 c2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
    const __m256 c3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    _mm256_storeu_ps (p, _mm256_permute2f128_ps (c0, c1, 0x20));
    _mm256_storeu_ps (p + 8, _mm256_permute2f128_ps (c2, c3, 0x20));
    _mm256_storeu_ps (p + 16, _mm256_permute2f128_ps (c0, c1, 0x31));
    _mm256_storeu_ps (p + 24, _mm256_permute2f128_ps (c2, c3, 0x31));
}

#endif

//==============================================================================
// One float with the operations the vector-generic code uses, lane semantics
// included (maxps, cvttps2dq), so that a reference can run that code's
// arithmetic one value at a time.

struct Int1;

struct Float1
{
    using Int = Int1;
    static constexpr int width = 1;
    static Float1 load (const float* p) { return { *p }; }
    static Float1 broadcast (float x) { return { x }; }
    float v;
};

struct Int1
{
    static Int1 load (const int32_t* p) { return { *p }; }
    static Int1 broadcast (int32_t x) { return { x }; }
    int32_t v;
};

inline uint32_t bitsOf (float x)
{
    uint32_t u;
    std::memcpy (&u, &x, sizeof u);
    return u;
}

inline float fromBits (uint32_t u)
{
    float x;
    std::memcpy (&x, &u, sizeof x);
    return x;
}

inline Float1 maskOf (bool condition) { return { fromBits (condition ? 0xffffffffu : 0u) }; }

inline void store (float* p, Float1 a) { *p = a.v; }
inline Float1 operator+ (Float1 a, Float1 b) { return { a.v + b.v }; }
inline Float1 operator- (Float1 a, Float1 b) { return { a.v - b.v }; }
inline Float1 operator* (Float1 a, Float1 b) { return { a.v * b.v }; }
inline Float1 operator/ (Float1 a, Float1 b) { return { a.v / b.v }; }
inline Float1 sqrt (Float1 a) { return { std::sqrt (a.v) }; }
inline Float1 max (Float1 a, Float1 b) { return { a.v > b.v ? a.v : b.v }; } // as maxps: b unless a > b
inline Float1 greaterThan (Float1 a, Float1 b) { return maskOf (a.v > b.v); }
inline Float1 bitAnd (Float1 a, Float1 b) { return { fromBits (bitsOf (a.v) & bitsOf (b.v)) }; }
inline Float1 bitXor (Float1 a, Float1 b) { return { fromBits (bitsOf (a.v) ^ bitsOf (b.v)) }; }
inline Float1 select (Float1 mask, Float1 a, Float1 b)
{
    const uint32_t m = bitsOf (mask.v);
    return { fromBits ((m & bitsOf (a.v)) | (~m & bitsOf (b.v))) };
}
inline Float1 signBitSet (Float1 a) { return maskOf (std::signbit (a.v)); }
inline Float1 selectBySign (Float1 signSource, Float1 a, Float1 b) { return std::signbit (signSource.v) ? a : b; }
inline Float1 operator- (Float1 a) { return { fromBits (bitsOf (a.v) ^ 0x80000000u) }; }
inline Float1 abs (Float1 a) { return { fromBits (bitsOf (a.v) & 0x7fffffffu) }; }
inline Float1 copySign (Float1 a, Float1 b) { return { fromBits ((bitsOf (a.v) & 0x7fffffffu) | (bitsOf (b.v) & 0x80000000u)) }; }
inline Float1 roundToIntegral (Float1 a) { return { std::nearbyint (a.v) }; }
inline Int1 truncateToInt (Float1 a)
{
    // As cvttps2dq: out of range (and NaN) gives the lowest integer.
    return { a.v > -2147483648.0f && a.v < 2147483648.0f ? (int32_t) a.v : INT32_MIN };
}
inline Int1 operator& (Int1 a, Int1 b) { return { a.v & b.v }; }
inline Int1 operator+ (Int1 a, Int1 b) { return { a.v + b.v }; }
template <int bits>
inline Int1 shiftLeft (Int1 a) { return { (int32_t) ((uint32_t) a.v << bits) }; }
inline Float1 asFloatBits (Int1 a) { return { fromBits ((uint32_t) a.v) }; }

} // namespace simd
