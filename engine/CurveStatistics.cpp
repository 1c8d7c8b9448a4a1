#include "CurveStatistics.h"
#include "HalfFloat.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr int numBands = ReferenceCurve::numBands;
    constexpr float silentGroupDb = -150.0f;
}

double bandCentreHz (int band) noexcept
{
    return 20.0 * std::pow (2.0, (band + 0.5) / 24.0);
}

float percentileOfSorted (const float* sorted, size_t n, double q) noexcept
{
    if (n == 0)
        return std::numeric_limits<float>::quiet_NaN();

    const double pos = (double) (n - 1) * q;
    const auto i = (size_t) std::floor (pos);
    const double f = pos - (double) i;
    const size_t next = std::min (i + 1, n - 1);
    return (float) ((double) sorted[next] * f + (double) sorted[i] * (1.0 - f));
}

Percentiles percentileTriple (std::vector<float>& values)
{
    std::sort (values.begin(), values.end(), lessWithNaNLast);
    const auto n = values.size();
    return { percentileOfSorted (values.data(), n, 0.1),
             percentileOfSorted (values.data(), n, 0.5),
             percentileOfSorted (values.data(), n, 0.9) };
}

namespace
{
    /** Puts the k-th and (k+1)-th smallest of v[from, to) at v[k] and v[k + 1], given that the
        range holds every value of rank from..to-1 of the whole list. */
    void selectPair (float* v, size_t from, size_t to, size_t k) noexcept
    {
        std::nth_element (v + from, v + k, v + to, lessWithNaNLast);

        if (k + 1 < to)
            std::iter_swap (v + k + 1, std::min_element (v + k + 1, v + to, lessWithNaNLast));
    }
}

Percentiles percentileTripleUnsorted (float* v, size_t n) noexcept
{
    if (n == 0)
    {
        const float none = percentileOfSorted (v, 0, 0.5);
        return { none, none, none };
    }

    // The median splits the list; the 10th percentile is then chosen below it and the 90th
    // above it, each touching only its half. Each percentile reads its rank and the next.
    const auto rankOf = [n] (double q) { return (size_t) std::floor ((double) (n - 1) * q); };
    const size_t mid = rankOf (0.5), low = rankOf (0.1), high = rankOf (0.9);
    Percentiles result;

    selectPair (v, 0, n, mid);
    result.p50 = percentileOfSorted (v, n, 0.5);

    if (low < mid)
        selectPair (v, 0, mid, low);

    result.p10 = percentileOfSorted (v, n, 0.1);

    if (high > mid + 1)
        selectPair (v, mid + 2, n, high);
    else if (high == mid + 1 && high + 1 < n)
        std::iter_swap (v + high + 1, std::min_element (v + high + 1, v + n, lessWithNaNLast));

    result.p90 = percentileOfSorted (v, n, 0.9);
    return result;
}

std::vector<bool> windowGateMask (const ReferenceCurve& curve, double absoluteGate, double relativeGate)
{
    const double relativeThreshold = curve.integrated + relativeGate;
    std::vector<bool> mask (curve.windowLoudness.size());

    for (size_t j = 0; j < mask.size(); ++j)
    {
        const auto loudness = (double) curve.windowLoudness[j];
        // Comparisons with NaN are false, so a NaN loudness or integrated fails the gate.
        mask[j] = loudness > absoluteGate && loudness > relativeThreshold;
    }

    return mask;
}

int computeGatedCurves (ReferenceCurve& curve, double absoluteGate, double relativeGate)
{
    const auto mask = windowGateMask (curve, absoluteGate, relativeGate);
    const auto count = std::min (mask.size(), curve.windows.size());

    std::vector<size_t> kept;
    kept.reserve (count);

    for (size_t j = 0; j < count; ++j)
        if (mask[j])
            kept.push_back (j);

    const size_t n = kept.size();

    // Transpose the kept windows into one run of n values per cell, then sort each run.
    std::vector<float> cells ((size_t) WindowRecord::numValues * n);

    for (size_t k = 0; k < n; ++k)
    {
        const auto& record = curve.windows[kept[k]].values;

        for (size_t cell = 0; cell < (size_t) WindowRecord::numValues; ++cell)
            cells[cell * n + k] = halfToFloat (record[cell]);
    }

    for (int row = 0; row < ReferenceCurve::numRows; ++row)
    {
        for (int band = 0; band < numBands; ++band)
        {
            auto* values = cells.data() + (size_t) (row * numBands + band) * n;
            std::sort (values, values + n, lessWithNaNLast);

            for (int k = 0; k < 3; ++k)
            {
                static constexpr double fractions[] { 0.1, 0.5, 0.9 };
                curve.curves[(size_t) (row * 3 + k)][(size_t) band] = percentileOfSorted (values, n, fractions[k]);
            }
        }
    }

    curve.absoluteGate = absoluteGate;
    curve.relativeGate = relativeGate;
    return (int) n;
}

BandMap bandMapForCrossovers (const std::vector<double>& crossoversHz)
{
    BandMap map {};

    for (int band = 0; band < numBands; ++band)
    {
        const double centre = bandCentreHz (band);
        const auto above = std::find_if (crossoversHz.begin(), crossoversHz.end(),
                                         [centre] (double f) { return f > centre; });
        map[(size_t) band] = (int) std::distance (crossoversHz.begin(), above);
    }

    return map;
}

std::vector<float> aggregateBands (const float* curveDb, const int* bandMap, int bandCount)
{
    std::vector<double> power ((size_t) std::max (bandCount, 0), 0.0);

    for (int band = 0; band < numBands; ++band)
    {
        const int group = bandMap[band];

        if (group >= 0 && group < bandCount)
            power[(size_t) group] += std::pow (10.0, (double) curveDb[band] / 10.0);
    }

    std::vector<float> result (power.size());

    for (size_t g = 0; g < power.size(); ++g)
        result[g] = power[g] > 0.0 ? (float) (10.0 * std::log10 (power[g])) : silentGroupDb;

    return result;
}

void smoothCurve (const float* curveDb, float* out, double octaves) noexcept
{
    std::array<double, numBands> power;
    std::array<float, numBands> input;

    for (size_t b = 0; b < (size_t) numBands; ++b)
    {
        input[b] = curveDb[b];
        power[b] = std::pow (10.0, (double) input[b] / 10.0);
    }

    const auto halfWidth = (int) std::lround (octaves * 24.0 * 0.5);

    for (int b = 0; b < numBands; ++b)
    {
        double sum = 0.0, weights = 0.0;

        if (halfWidth < 1)
        {
            sum = power[(size_t) b];
            weights = 1.0;
        }
        else
        {
            for (int j = std::max (-halfWidth, -b); j <= halfWidth && b + j < numBands; ++j)
            {
                const double w = (j == halfWidth || j == -halfWidth) ? 0.5 : 1.0;
                sum += w * power[(size_t) (b + j)];
                weights += w;
            }
        }

        out[b] = sum > 0.0 ? (float) (10.0 * std::log10 (sum / weights)) : input[(size_t) b];
    }
}

} // namespace quenlis
