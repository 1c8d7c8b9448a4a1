/*
 * Checks the small curve picture of the sheet. fromCurve smooths three rows of 240 bands and
 * chooses a vertical range, pointAt turns a band and a level into a pixel, and two paths are built
 * for the range and the median. The smoothing is compared with a direct version written here, and
 * a second test feeds in curves without finite values.
 */
#include <ui/library/NewReferencePreview.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace quenlis
{
namespace
{

/** The preview's smoothing written out directly: a power-domain mean over bands i - 4 ... i + 4
    that exist, weight 0.5 at the two outermost offsets. */
float smoothedBand (const std::array<float, 240>& v, int i)
{
    double sum = 0.0, weights = 0.0;

    for (int j = -4; j <= 4; ++j)
    {
        // At the ends the missing bands are left out of the weights too. Band 0 uses bands 0 to 4
        // and divides by 4.5, where a full window divides by 8.
        if (i + j < 0 || i + j > 239)
            continue;

        const double w = std::abs (j) == 4 ? 0.5 : 1.0;
        sum += w * std::pow (10.0, v[(size_t) (i + j)] / 10.0);
        weights += w;
    }

    // If the bands in reach are all minus infinity their power adds up to 0, so the band's own
    // value is returned instead of a logarithm of zero.
    return sum > 0.0 ? (float) (10.0 * std::log10 (sum / weights)) : v[(size_t) i];
}

// The offsets keep the rows in order: the first lies 4 to 8 below the middle one, the third 3 to 9
// above it. The seed is fixed, but normal_distribution may differ between standard libraries, so
// expectations are computed from the curve.
ReferenceCurve randomCurve()
{
    ReferenceCurve c;
    std::mt19937 rng (3);
    std::normal_distribution<float> tonal (-30.0f, 6.0f);

    for (size_t b = 0; b < 240; ++b)
    {
        const auto m = tonal (rng);
        c.curves[0][b] = m - 4.0f - (float) (b % 5);
        c.curves[1][b] = m;
        c.curves[2][b] = m + 3.0f + (float) (b % 7);
    }

    return c;
}

TEST (NewReferencePreview, SmoothingRangeAndMapping)
{
    const auto curve = randomCurve();
    const auto p = NewReferencePreview::fromCurve (curve);

    float lo = 1000.0f, hi = -1000.0f;

    for (int i = 0; i < 240; ++i)
    {
        EXPECT_NEAR (p.p10[(size_t) i], smoothedBand (curve.curves[0], i), 1.0e-3f) << i;
        EXPECT_NEAR (p.p50[(size_t) i], smoothedBand (curve.curves[1], i), 1.0e-3f) << i;
        EXPECT_NEAR (p.p90[(size_t) i], smoothedBand (curve.curves[2], i), 1.0e-3f) << i;

        // The twelve bands at either end do not widen the range, so their values may lie outside
        // it and be clamped.
        if (i >= 12 && i <= 227)
        {
            lo = std::min (lo, p.p10[(size_t) i]);
            hi = std::max (hi, p.p90[(size_t) i]);
        }
    }

    EXPECT_FLOAT_EQ (p.low, lo - 3.0f);
    EXPECT_FLOAT_EQ (p.high, hi + 3.0f);

    const juce::Rectangle<int> plot { 100, 50, 384, 74 };
    // The plot spans y = 50 to 124 and is inset by 4 px above and below, so the lowest level lands
    // on 120 and the highest on 54.
    EXPECT_EQ (p.pointAt (0, p.low, plot), juce::Point<float> (100.0f, 120.0f));
    EXPECT_EQ (p.pointAt (239, p.high, plot), juce::Point<float> (484.0f, 54.0f));
    // Values outside the range are clamped into it.
    EXPECT_EQ (p.pointAt (10, p.high + 50.0f, plot).y, 54.0f);
    EXPECT_EQ (p.pointAt (10, p.low - 50.0f, plot).y, 120.0f);

    const auto range = p.rangePath (plot).getBounds();
    EXPECT_GE (range.getY(), 54.0f - 0.01f);
    EXPECT_LE (range.getBottom(), 120.0f + 0.01f);
    EXPECT_FLOAT_EQ (p.medianPath (plot).getBounds().getWidth(), 384.0f);
}

// A partial curve with silent or unfilled bands still gives a finite, drawable picture.
TEST (NewReferencePreview, CurvesWithoutValues)
{
    ReferenceCurve c;

    for (auto& row : c.curves)
        row.fill (-std::numeric_limits<float>::infinity());

    const auto p = NewReferencePreview::fromCurve (c);
    EXPECT_TRUE (std::isfinite (p.low));
    EXPECT_TRUE (std::isfinite (p.high));

    const juce::Rectangle<int> plot { 0, 0, 384, 74 };
    const auto bounds = p.rangePath (plot).getBounds();
    EXPECT_TRUE (std::isfinite (bounds.getY()) && std::isfinite (bounds.getHeight()));

    c.curves[1][100] = std::numeric_limits<float>::quiet_NaN();
    const auto q = NewReferencePreview::fromCurve (c);
    // Comparisons with NaN are false, so a plain clamp can let it through; the point must be
    // finite all the same.
    EXPECT_TRUE (std::isfinite (q.pointAt (100, q.p50[100], plot).y));
}

} // namespace
} // namespace quenlis
