#pragma once

#include <cmath>

namespace quenlis
{

/** Modified Bessel function I0 by its power series: terms k = 1..maxTerms, stopping early once a
    new term falls below stopRatio times the running sum (pass 0 to sum every term). */
inline double besselI0 (double x, int maxTerms, double stopRatio) noexcept
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k <= maxTerms; ++k)
    {
        const double r = x / (2.0 * k);
        term *= r * r;

        if (term < stopRatio * sum)
            break;

        sum += term;
    }

    return sum;
}

/** sin(pi t) / (pi t), 1 at t = 0. */
inline double normalisedSinc (double t) noexcept
{
    if (t == 0.0)
        return 1.0;

    const double x = 3.141592653589793 * t;
    return std::sin (x) / x;
}

} // namespace quenlis
