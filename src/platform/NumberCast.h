#pragma once
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

// Floating-point to integer conversion without undefined behaviour. A plain
// cast of a double outside the target's range (a K-line date of 1e300, a user
// id of 1e10) is undefined, and server replies, feeds and files on disk can
// carry any number; every conversion of such a value goes through here.
class NumberCast
{
public:
    // Truncated toward zero. NaN reads as 0; a value beyond the type's range
    // reads as the nearest limit.
    template <class Int>
    static Int clamped(double value)
    {
        static_assert(std::is_integral_v<Int>);
        if (std::isnan(value))
            return 0;
        const double t = std::trunc(value);
        if (t >= upperBound<Int>())
            return std::numeric_limits<Int>::max();
        if (t < lowerBound<Int>())
            return std::numeric_limits<Int>::min();
        return static_cast<Int>(t);
    }

    // Truncated toward zero; nullopt for NaN, infinities and values outside
    // the type's range.
    template <class Int>
    static std::optional<Int> checked(double value)
    {
        static_assert(std::is_integral_v<Int>);
        if (!std::isfinite(value))
            return std::nullopt;
        const double t = std::trunc(value);
        if (t >= upperBound<Int>() || t < lowerBound<Int>())
            return std::nullopt;
        return static_cast<Int>(t);
    }

private:
    // 2^digits is exact in a double for every integer type, unlike the
    // type's maximum itself (2^63 - 1 rounds up to 2^63).
    template <class Int>
    static double upperBound()
    {
        return std::ldexp(1.0, std::numeric_limits<Int>::digits);
    }
    template <class Int>
    static double lowerBound()
    {
        return std::is_signed_v<Int> ? -upperBound<Int>() : 0.0;
    }
};
