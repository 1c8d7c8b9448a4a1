#pragma once

#include "engine/HalfFloat.h"
#include "engine/SpectrumFrame.h"
#include "plugin/ProtectionStatus.h"
#include "tests/support/RecordingEditorModel.h"
#include "ui/base/EditorModel.h"
#include "ui/views/tonal/TonalView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace quenlis::test
{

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

/** A tonal view of 652 by 500 pixels over a recording model. */
class TonalViewFixture : public testing::Test
{
protected:
    RecordingEditorModel model;
    std::unique_ptr<TonalView> view;

    void SetUp() override
    {
        view = std::make_unique<TonalView> (model);
        view->setSize (652, 500);
    }
};

} // namespace quenlis::test
