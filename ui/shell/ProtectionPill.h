#pragma once

#include "plugin/ProtectionStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quenlis
{

/** The trip text: the tripping peak in dB and the local wall-clock time of the trip,
    e.g. "+0.4 dB · 14:03:27". */
juce::String protectionTripText (const ProtectionStatus& status);

/** The width a pill wants for a status in the compact form or the full one (pixels). */
int protectionPillWidth (const ProtectionStatus& status, bool compact);

/** True when a new status shows differently from the old one (state, peak or trip time). */
bool protectionStatusShowsChange (const ProtectionStatus& before, const ProtectionStatus& after) noexcept;

/** Where each part of a pill is drawn and hit, in pill pixels. One computation serves the
    painting and the reset click. */
struct PillGeometry
{
    static constexpr int resetWidth = 62;           // pixels at the right end of a tripped pill
    static constexpr float iconSize = 15.0f;        // the 24-unit shield drawn at 15 pixels
    static constexpr float contentInset = 10.5f;    // from the left edge to the icon

    juce::Rectangle<int> resetArea;                 // empty unless tripped
    juce::Rectangle<float> shape;                   // the outline rectangle; radius shape height / 2
    bool shield = false;                            // there is room for the shield
    juce::AffineTransform iconTransform;            // places the 24-unit shield
    juce::Rectangle<float> captionBox;              // "Protection"; empty when compact
    juce::Rectangle<float> textBox;                 // the trip text; empty unless tripped and not compact
    juce::Rectangle<float> track;                   // switch track; empty when tripped
    juce::Rectangle<float> knob;                    // switch knob; empty when tripped
};

/** The pill's parts for its size, state and form; captionWidth is the width of the caption's
    text in its font (pixels). */
PillGeometry pillGeometry (int width, int height, int state, bool compact, float captionWidth);

/** Colours of the pill's outline, icon and caption for a state; the tripped icon pulses with
    the phase (0..1). */
struct PillColours
{
    juce::Colour outline, icon, caption;
};

PillColours pillColours (int state, float pulsePhase);

/** The rounded status control of the overload protection: off, armed or tripped. A click arms
    or disarms it; while tripped it pulses, shows the trip and offers a reset area on its right
    end. It never changes the state itself, it only asks its owner. Message thread. */
class ProtectionPill : public juce::Component
{
public:
    ProtectionPill() = default;

    std::function<void (bool)> onArmedToggled;   // called with the wanted armed state
    std::function<void()> onResetClicked;
    ProtectionStatus status;                     // the status last pushed by the owner
    bool compact = false;                        // no caption, no trip text
    bool resetOnly = false;                      // tripped: the reset area alone, for the tightest toolbar
    float pulsePhase = 0.0f;                     // [0, 1), advanced by the owner while tripped

    /** Stores the status; repaints and returns true when it shows differently. */
    bool setStatus (const ProtectionStatus& newStatus);

    /** The trip text of the stored status. */
    juce::String statusText() const;

    /** The width the pill wants for its state and form (pixels). */
    int preferredWidth() const;

    /** The width the pill wants for its state in the compact form or the full one (pixels). */
    int widthFor (bool compactForm) const       { return protectionPillWidth (status, compactForm); }

    /** The parts of the pill at its current size. */
    PillGeometry geometry() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProtectionPill)
};

} // namespace quenlis
