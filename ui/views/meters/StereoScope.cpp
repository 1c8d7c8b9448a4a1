/*
 * Draws points into a persistent image, fades it and reports whether its pixels changed. A tick
 * runs through addFrame, fade and takeImageChange: the first draws, the second blends towards the
 * surface colour, the third compares with the copy last reported. Once a frame and a fade together
 * leave the image as it was, settled lets addFrame skip an identical frame, and fade then skips
 * its blend too. The two skips belong together, so a repeat whose fade fails to come must still be
 * drawn.
 */
#include "StereoScope.h"

#include "ui/base/Theme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace quenlis
{

int scopePointCount (const ScopeFrame& frame) noexcept
{
    return std::clamp (frame.count, 0, ScopeFrame::maxPoints);
}

double scopeRms (const ScopeFrame& frame) noexcept
{
    const int count = scopePointCount (frame);

    if (count == 0)
        return 0.0;

    double sum = 0.0;

    // Both squares count towards one point, so the result is the rms distance from the centre: a
    // single point with mid 0.3 and side 0.4 gives 0.5.
    for (int i = 0; i < count; ++i)
        sum += (double) frame.mid[i] * frame.mid[i] + (double) frame.side[i] * frame.side[i];

    return std::sqrt (sum / count);
}

float nextScopeGain (float gain, double rms) noexcept
{
    // Written as a negated comparison so that a NaN rms keeps the gain as well.
    if (! (rms > StereoScope::silentRms))
        return gain;

    // At gain 4 an rms of 0.14 wants 0.28 / 0.14 = 2, and one frame moves the gain to 3.8.
    const auto wanted = (float) std::clamp (StereoScope::targetRms / rms, (double) StereoScope::minimumGain,
                                            (double) StereoScope::maximumGain);
    return gain + (wanted - gain) * StereoScope::gainSpeed;
}

juce::Point<float> scopePointPosition (float mid, float side, float gain) noexcept
{
    // half is 96 and span 80, so a scaled value of 1 lands 16 px from the edge and the limit of
    // 1.2 exactly on it.
    constexpr float half = StereoScope::imageSize / 2.0f;
    constexpr float span = half - StereoScope::margin;
    const auto scaled = [gain] (float value) { return std::clamp (value * gain, -StereoScope::pointLimit, StereoScope::pointLimit); };

    return { half + scaled (side) * span, half - scaled (mid) * span };
}

namespace
{
    constexpr int maxSquarePixels = 25;     // a 2.6 px square touches at most 4 x 4

    /** Copies an area's pixels; false when it has more than the copy holds. */
    bool copySquare (const juce::Image::BitmapData& pixels, juce::Rectangle<int> area,
                     std::array<juce::uint32, maxSquarePixels>& copy) noexcept
    {
        if (area.getWidth() * area.getHeight() > maxSquarePixels)
            return false;

        size_t k = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                std::memcpy (&copy[k++], pixels.getPixelPointer (x, y), sizeof (juce::uint32));

        return true;
    }
} // namespace

bool StereoScope::addFrame (const ScopeFrame& frame)
{
    const int count = scopePointCount (frame);

    if (count == 0)
        return false;

    // Must come before the gain is updated, because the skipped repeat belongs to the old gain.
    // Clearing settled makes the new frame draw too.
    if (std::exchange (repeatPending, false))
    {
        drawPoints (lastFrame);             // the skipped repeat had no fade after all
        settled = false;
    }

    fadeTicksLeft = fadeTicks;
    const auto newGain = nextScopeGain (gain, scopeRms (frame));
    // The gain must have come to rest as well, since the same samples land elsewhere under another
    // gain. Comparing the counts first keeps stale values beyond lastFrame.count out of the
    // memcmp.
    const bool repeat = settled && newGain == gain && count == lastFrame.count
                     && std::memcmp (frame.mid, lastFrame.mid, sizeof (float) * (size_t) count) == 0
                     && std::memcmp (frame.side, lastFrame.side, sizeof (float) * (size_t) count) == 0;
    gain = newGain;
    framed = true;

    if (repeat)
    {
        repeatPending = true;
        return true;
    }

    repeatPending = false;
    lastFrame.count = count;
    std::memcpy (lastFrame.mid, frame.mid, sizeof (float) * (size_t) count);
    std::memcpy (lastFrame.side, frame.side, sizeof (float) * (size_t) count);
    drawPoints (frame);
    return true;
}

void StereoScope::drawPoints (const ScopeFrame& frame)
{
    const int count = scopePointCount (frame);
    touched = true;
    juce::Graphics g (image);
    g.setColour (Theme::amber.withAlpha (pointAlpha));

    const int stride = std::max (1, count / maxDrawnPoints);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Positions lie within 0 to 192, so the first point never matches this and is drawn.
    juce::Point<float> previous { -1.0f, -1.0f };
    bool previousSettled = false;

    for (int i = 0; i < count; i += stride)
    {
        const auto centre = scopePointPosition (frame.mid[i], frame.side[i], gain);
        const auto square = juce::Rectangle<float> (pointSize, pointSize).withCentre (centre);

        // A square drawn again where the last one went moves its pixels less each time; once a
        // draw leaves them as they were, the rest of the run would too (silence is one long run).
        if (centre != previous)
        {
            g.fillRect (square);
            previous = centre;
            previousSettled = false;
        }
        else if (! previousSettled)
        {
            const auto area = square.getSmallestIntegerContainer().getIntersection (image.getBounds());
            std::array<juce::uint32, maxSquarePixels> before {}, after {};
            const bool copied = copySquare (pixels, area, before);
            g.fillRect (square);
            previousSettled = copied && copySquare (pixels, area, after) && before == after;
        }
    }
}

bool StereoScope::takeImageChange()
{
    const bool frameAndFade = std::exchange (framed, false) && std::exchange (faded, false);
    // The && above skips the second exchange when no frame came, so faded is cleared here for that
    // case.
    faded = false;

    if (! std::exchange (touched, false) && ! shownPixels.empty())
    {
        settled = settled && frameAndFade;
        return false;
    }

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    // Counts only the pixels of a row, leaving out any padding between image lines.
    const auto rowBytes = (size_t) (pixels.width * pixels.pixelStride);
    const auto size = rowBytes * (size_t) pixels.height;
    bool changed = shownPixels.size() != size;

    if (changed)
        shownPixels.resize (size);

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* shown = shownPixels.data() + rowBytes * (size_t) y;

        // After the first difference the remaining rows are copied without comparing; the rows
        // before it were equal already.
        if (changed || std::memcmp (shown, pixels.getLinePointer (y), rowBytes) != 0)
        {
            std::memcpy (shown, pixels.getLinePointer (y), rowBytes);
            changed = true;
        }
    }

    settled = ! changed && frameAndFade;
    return changed;
}

bool StereoScope::fade (bool onScreen)
{
    const bool repeat = std::exchange (repeatPending, false);

    // Without a blend to cancel it out, a skipped repeat would be missing from the picture, so it
    // is drawn now.
    if (fadeTicksLeft <= 0 || ! onScreen)
    {
        if (repeat)
            drawPoints (lastFrame);

        return false;
    }

    --fadeTicksLeft;
    faded = true;

    // Drawing and blending would give the same pixels again. The tick still counts and faded is
    // set, which lets takeImageChange keep settled.
    if (repeat)
        return true;

    touched = true;
    juce::Graphics g (image);
    g.fillAll (Theme::surface.withAlpha (fadeAlpha));
    return true;
}

} // namespace quenlis
