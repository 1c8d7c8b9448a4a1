#pragma once

#include "engine/HalfFloat.h"
#include "engine/SpectrumFrame.h"
#include "plugin/ProtectionStatus.h"
#include "ui/shell/EditorModel.h"

#include <cstdlib>

namespace quenlis::test
{

/** An editor model that keeps its View and solo band and counts what is stored. */
struct FakeEditorModel final : EditorModel
{
    bool getMeterSnapshot (MeterSnapshot&) override             { return false; }
    const SpectrumFrame* getNewSpectrumFrame() override         { return nullptr; }
    ProtectionStatus getProtectionStatus() override             { return {}; }
    void setProtectionArmed (bool) override                     {}
    void resetProtection() override                             {}
    void setMono (bool) override                                {}
    bool isMono() override                                      { return false; }
    void resetMeters() override                                 {}
    View getView() override                                     { return view; }
    void setView (const View& v) override                       { view = v; ++stored; }
    LibraryService& getLibraryService() override                { std::abort(); }
    juce::String getReferenceId() override                      { return referenceId; }
    juce::String getReferenceName() override                    { return {}; }
    void setReference (const juce::String&, const juce::String&) override {}
    int getSoloBand() override                                  { return soloBand; }
    void setSoloBand (int band) override                        { soloBand = band; }
    void settingsChanged() override                             {}
    juce::String getHostDescription() override                  { return "test"; }

    View view;
    juce::String referenceId;
    int soloBand = -1;
    int stored = 0;
};

/** A reference whose analysis windows have the given loudness (LUFS) and every band of a
    window's rows at the given level (dB): row r of window w at levels[w] + 10 * r. */
inline ReferenceCurve makeFlatWindowReference (const std::vector<float>& windowLoudness,
                                               const std::vector<float>& levels)
{
    ReferenceCurve c;
    c.integrated = -14.0;
    c.windowLoudness = windowLoudness;

    for (auto level : levels)
    {
        WindowRecord record;

        for (int row = 0; row < ReferenceCurve::numRows; ++row)
            for (int b = 0; b < ReferenceCurve::numBands; ++b)
                record.values[(size_t) (row * ReferenceCurve::numBands + b)] = floatToHalf (level + 10.0f * (float) row);

        c.windows.push_back (record);
    }

    return c;
}

/** A frame whose blocks hold constant levels (dB) in every row and band. */
inline SpectrumFrame makeFlatFrame (float current, float low, float high, int frameCount = 1)
{
    SpectrumFrame f;
    const float levels[] { current, low, high };

    for (int block = 0; block < 3; ++block)
        for (auto& row : f.curves[block])
            for (auto& v : row)
                v = levels[block];

    f.frameCount = frameCount;
    f.hasRange = 1;
    return f;
}

} // namespace quenlis::test
