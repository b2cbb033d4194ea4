#pragma once
// Rounding rules of the power sweep, shared with the sweep definition editor's form. Depends on
// nothing but the standard library, so any layer may include it.
//
// All of it is single precision on purpose: the instrument gets its level in hundredths of a
// dBm, and which hundredth a power like -12.345 becomes depends on rounding to float after every
// multiplication, exactly as the level has always been computed.

#include <cfloat>
#include <climits>
#include <cmath>

static_assert(FLT_EVAL_METHOD == 0, "the rounding rules need float arithmetic in float");

// x multiplied by 10, n times, rounded to float after each multiplication; then 0.5 added (or
// subtracted when negative), rounded to float, and truncated toward zero. A value beyond the
// int range gives INT_MAX or INT_MIN, and NaN gives 0, where a plain cast would be undefined.
inline int RoundScaled(float x, int n) {
    // Float arithmetic is evaluated in float here (FLT_EVAL_METHOD 0 on the targets we build
    // for), so each product and the sum are rounded to float as they are made.
    float value = x;
    for (int i = 0; i < n; ++i) {
        value = value * 10.0f;
    }
    const float rounded = value < 0.0f ? value - 0.5f : value + 0.5f;
    if (std::isnan(rounded)) {
        return 0;
    }
    if (rounded >= 2147483648.0f) {
        return INT_MAX;
    }
    if (rounded <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(rounded);
}

// v rounded down to a multiple of t (t > 0). For a negative v the quotient is taken of
// v - t + 0.0001, so that a value already on a multiple stays there; the quotient is held as a
// float before it is truncated.
inline float FloorToStep(float v, float t) {
    const float q =
        v >= 0.0f
            ? v / t
            : static_cast<float>((static_cast<double>(v - t) + 0.0001) / static_cast<double>(t));
    return t * std::trunc(q);
}

// v rounded up to a multiple of t (t > 0), the mirror image of FloorToStep.
inline float CeilToStep(float v, float t) {
    const float q =
        v <= 0.0f
            ? v / t
            : static_cast<float>((static_cast<double>(v + t) - 0.0001) / static_cast<double>(t));
    return t * std::trunc(q);
}

// The tick step of an automatically scaled input power axis for a span of d (in the
// definition's units): 0.1 below 1, 0.5 below 4, 1 below 9, 2 below 17, 5 below 41, else 10.
inline float AutoAxisStep(float d) {
    if (d < 1.0f)
        return 0.1f;
    if (d < 4.0f)
        return 0.5f;
    if (d < 9.0f)
        return 1.0f;
    if (d < 17.0f)
        return 2.0f;
    if (d < 41.0f)
        return 5.0f;
    return 10.0f;
}
