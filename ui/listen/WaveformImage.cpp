/*
 * Reduces a loudness series to bar heights and draws them, with the regions behind, into one
 * image. waveformLevels() maps decibels to heights, waveformBarPeaks() picks one peak per bar, and
 * renderWaveformImage() calls the latter with as many bars as fit its width. The levels come in
 * through WaveformPicture, so they can be computed once and reused for each redraw.
 */
#include "WaveformImage.h"

#include "ui/base/Theme.h"

#include <algorithm>
#include <cmath>

namespace quenlis
{

namespace
{
    constexpr float levelRangeDb = 40.0f;         // dB from the floor to the top of a bar
    constexpr int barPitch = 2;                   // px per bar; each bar is 1 px wide
}

std::vector<float> waveformLevels (const ReferenceCurve* curve)
{
    std::vector<float> levels;

    if (curve == nullptr)
        return levels;

    const auto& series = curve->loudnessSeries (0);
    levels.reserve (series.size());

    // -10 dB becomes 30 / 40 = 0.75, while -39 dB gives 0.025 and is raised to the floor, so
    // silence still shows a thin line.
    for (float v : series)
        levels.push_back (std::isfinite (v) ? std::max (waveformFloor, std::min (1.0f, (v + levelRangeDb) / levelRangeDb))
                                            : waveformFloor);

    return levels;
}

std::vector<float> waveformBarPeaks (const std::vector<float>& levels, double d, int n)
{
    std::vector<float> peaks;

    // Written as a negated comparison so that a NaN duration is refused too.
    if (n <= 0 || levels.empty() || ! (d > 0.0))
        return peaks;

    const int count = (int) levels.size();
    const double rate = ReferenceCurve::blocksPerSecond;
    peaks.reserve ((size_t) n);

    for (int u = 0; u < n; ++u)
    {
        const double t0 = u * d / n, t1 = (u + 1) * d / n;
        // Every bar reads at least one level. With 10 levels per second, 60 s in 100 bars gives
        // bar 0 the levels 0 to 5. Where the duration runs past the series, both ends are clamped
        // and the bar repeats the last level.
        const int i0 = std::clamp ((int) (rate * t0), 0, count - 1);
        const int ceil1 = (int) std::ceil (rate * t1);
        const int i1 = i0 >= ceil1 ? i0 + 1 : std::min (count, ceil1);
        float peak = 0.0f;

        for (int i = i0; i < i1; ++i)
            peak = std::max (peak, levels[(size_t) i]);

        peaks.push_back (peak);
    }

    return peaks;
}

juce::Image renderWaveformImage (const WaveformPicture& p, float scale)
{
    const float W = p.width, H = p.height;

    if (W <= 0.0f || H <= 0.0f)
        return {};

    // Rounded up so that a fractional size loses no edge pixels; the transform lets everything
    // below draw in unscaled px.
    juce::Image image (juce::Image::ARGB, (int) std::ceil (W * scale), (int) std::ceil (H * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    g.setColour (Theme::waveformBackground);
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 5.0f);

    const double d = p.duration;

    // Without a length or levels only the background is returned, which also keeps the divisions
    // by d below valid.
    if (! (d > 0.0) || p.levels == nullptr || p.levels->empty())
        return image;

    static const RegionList none;
    const auto& regions = p.regions != nullptr ? *p.regions : none;
    const int sel = p.selected >= 0 && p.selected < (int) regions.size() ? p.selected : -1;
    double selStart = 0.0, selEnd = 0.0;

    if (sel >= 0)
    {
        const auto& r = regions[(size_t) sel];
        selStart = r.start;
        // A selected start point counts as reaching to the end of the track, so all bars after it
        // are coloured as selected.
        selEnd = r.isStartPoint() ? d : r.end;
    }

    const auto xOf = [&] (double t) { return (float) ((double) W * t / d); };

    for (size_t i = 0; i < regions.size(); ++i)
    {
        const auto& r = regions[i];
        const bool isSel = (int) i == sel;

        if (r.isStartPoint())
            continue;

        const juce::Rectangle<float> span (xOf (r.start), 0.0f, (float) ((double) W * (r.end - r.start) / d), H);
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) (isSel ? 0x42 : 0x1a)));
        g.fillRect (span);
        g.setColour (Theme::lilac.withAlpha ((juce::uint8) (isSel ? 0xe6 : 0x59)));
        g.drawRect (span, 1.0f);
    }

    // A second pass, so that the start lines lie on top of every range's fill.
    for (size_t i = 0; i < regions.size(); ++i)
    {
        const auto& r = regions[i];

        if (! r.isStartPoint())
            continue;

        g.setColour (Theme::lilac.withAlpha ((juce::uint8) ((int) i == sel ? 0xf2 : 0x99)));
        g.fillRect (juce::Rectangle<float> (xOf (r.start), 0.0f, 1.5f, H));
    }

    const int n = (int) (W / (float) barPitch);
    const auto peaks = waveformBarPeaks (*p.levels, d, n);
    const float half = H / 2.0f;

    for (int u = 0; u < (int) peaks.size(); ++u)
    {
        // The middle of a bar's time slice decides its colour, so a bar cut by a region's edge
        // goes to the side holding more of it.
        const double mid = ((u * d / n) + ((u + 1) * d / n)) / 2.0;
        g.setColour (sel < 0 ? Theme::waveformBar : (selStart <= mid && mid <= selEnd) ? Theme::waveformBarSelected : Theme::waveformBarOutside);
        // A full level leaves 1 px free at top and bottom: with a height of 40 the bar runs from 1
        // to 39.
        const float extent = peaks[(size_t) u] * (half - 1.0f);
        g.fillRect (juce::Rectangle<float> ((float) (barPitch * u), half - extent, 1.0f, 2.0f * extent));
    }

    return image;
}

} // namespace quenlis
