#pragma once

#include "engine/SpectrumFrame.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quenlis
{

/** The stereo scope's persistence image: frames of mid and side points are drawn into a fixed
    192 x 192 image with an automatic gain, and the image fades towards the surface colour on
    each tick instead of keeping a history of points. Message thread. */
struct StereoScope
{
    static constexpr int imageSize = 192;               // px
    static constexpr int margin = 16;                   // px between the image's edge and full scale
    static constexpr float initialGain = 4.0f;
    static constexpr float minimumGain = 0.5f, maximumGain = 60.0f;
    static constexpr double targetRms = 0.28;           // the scaled points' rms, of full scale
    static constexpr double silentRms = 1.0e-5;         // frames this quiet keep the gain
    static constexpr float gainSpeed = 0.1f;            // of the way to the new gain per frame
    static constexpr float pointLimit = 1.2f;           // scaled values are clamped to +-this
    static constexpr float pointSize = 2.6f;            // px
    static constexpr int maxDrawnPoints = 480;          // about this many points drawn per frame
    static constexpr int fadeTicks = 40;                // ticks of fading after the last frame
    static constexpr juce::uint8 pointAlpha = 0xbf, fadeAlpha = 0x80;

    juce::Image image { juce::Image::ARGB, imageSize, imageSize, true };
    float gain = initialGain;
    int fadeTicksLeft = 0;
    std::vector<juce::uint8> shownPixels;               // the image as last reported

    // A repeat of the last frame onto an image that drawing and fading no longer change would
    // draw the same picture again: it is skipped, and drawn only if the fade does not follow.
    ScopeFrame lastFrame;
    bool settled = false;               // drawing lastFrame and fading left the image as it was
    bool touched = false;               // drawn into or faded since the last takeImageChange
    bool repeatPending = false;         // a skipped repeat waits for its fade
    bool framed = false, faded = false; // since the last takeImageChange

    /** Takes a frame: arms the fading, follows its level with the gain (unless it is silent)
        and draws its points. A frame without points changes nothing; false then. */
    bool addFrame (const ScopeFrame& frame);

private:
    void drawPoints (const ScopeFrame& frame);

public:

    /** One tick of fading while any is left and the scope is on screen; true when it faded. */
    bool fade (bool onScreen);

    /** Whether the image's pixels differ from when this was last asked (true the first time). */
    bool takeImageChange();
};

/** The points of a frame that exist: its count limited to 0 .. ScopeFrame::maxPoints. */
int scopePointCount (const ScopeFrame& frame) noexcept;

/** The rms of a frame's mid and side values together (0 for no points). */
double scopeRms (const ScopeFrame& frame) noexcept;

/** The gain after a frame of the given rms. */
float nextScopeGain (float gain, double rms) noexcept;

/** Where a point lands in an image of the scope's size (px): side to the right, mid upwards. */
juce::Point<float> scopePointPosition (float mid, float side, float gain) noexcept;

} // namespace quenlis
