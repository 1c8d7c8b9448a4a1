#include "plugin/MixLoudnessFollower.h"

#include "engine/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace quenlis;

namespace
{

/** A meter and the follower reading it, fed a 1 kHz tone at 48 kHz in 10 ms blocks. */
struct FollowerRig
{
    FollowerRig()  { meter.prepare (rate); }

    void feed (double seconds, float amplitude, bool hostStopped, int blockFrames = 480)
    {
        std::vector<float> l ((size_t) blockFrames), r ((size_t) blockFrames);

        for (auto left = (std::int64_t) std::lround (seconds * rate); left > 0; left -= blockFrames)
        {
            const int n = (int) std::min<std::int64_t> (left, blockFrames);

            for (int i = 0; i < n; ++i, ++frame)
                l[(size_t) i] = r[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) frame / rate);

            meter.process (l.data(), r.data(), n, 0);
            follower.update (meter.loudness, hostStopped);
        }
    }

    /** The tone's loudness, as the meter's momentary reading gives it once settled. */
    static double loudnessOf (float amplitude)
    {
        FollowerRig rig;
        rig.feed (1.0, amplitude, false);
        return rig.meter.loudness.momentary;
    }

    static constexpr double rate = 48000.0;
    LoudnessMeter meter;
    MixLoudnessFollower follower;
    std::int64_t frame = 0;
};

TEST (MixLoudnessFollowerKernel, ReadsOnlyTheMixHeardAndRidesItsChanges)
{
    const double loud = FollowerRig::loudnessOf (0.25f), quiet = FollowerRig::loudnessOf (0.079f);
    FollowerRig rig;

    rig.feed (2.0, 0.0f, false);
    rig.feed (1.0, 0.25f, true);
    rig.feed (0.39, 0.25f, false);
    EXPECT_TRUE (std::isnan (rig.follower.getLoudness())) << "no reading before 400 ms of mix";

    rig.feed (0.02, 0.25f, false);
    EXPECT_NEAR (rig.follower.getLoudness(), loud, 0.1) << "the first reading is the mix's";

    const auto held = rig.follower.getLoudness();
    rig.feed (5.0, 0.0f, false);
    rig.feed (5.0, 0.079f, true);
    rig.feed (6.0, 0.0f, false, 48000 * 6);     // one block longer than the meter's window
    // Only the weighting filters' decay after the tone counts: a few sub-blocks.
    EXPECT_NEAR (rig.follower.getLoudness(), held, 0.3) << "silence and a stopped host are not the mix";

    rig.feed (1.0, 0.079f, false);
    EXPECT_GT (rig.follower.getLoudness(), quiet + 5.0) << "a real change is followed, not jumped to";
    rig.feed (12.0, 0.079f, false);
    EXPECT_NEAR (rig.follower.getLoudness(), quiet, 0.2);
}

} // namespace
