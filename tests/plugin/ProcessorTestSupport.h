#pragma once

#include "library/LibraryTestSupport.h"
#include "plugin/PlayerTestSupport.h"
#include "plugin/QuenlisProcessor.h"
#include "library/Settings.h"

#include <functional>
#include <memory>
#include <vector>

namespace quenlis::test
{

/** A host transport that is known and either playing or stopped. */
struct FixedPlayHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSeconds (seconds);
        return info;
    }

    bool playing = true;
    double seconds = 0.0;
};

/** A processor in a temporary home folder, with settings written before it is made. */
class ProcessorFixture : public quenlis::test::TempHome
{
protected:
    void TearDown() override
    {
        processor.reset();
        TempHome::TearDown();
    }

    /** Writes settings.json from a settings record changed by edit. */
    void writeSettings (const std::function<void (Settings&)>& edit)
    {
        auto settings = Settings::load (Settings::file());
        edit (settings);
        ASSERT_TRUE (settings.saveTo (Settings::file()));
    }

    QuenlisProcessor& create (double rate = 48000.0, int blockSize = 512, bool prepare = true)
    {
        processor = std::make_unique<QuenlisProcessor>();
        processor->setPlayConfigDetails (2, 2, rate, blockSize);

        if (prepare)
            processor->prepareToPlay (rate, blockSize);

        return *processor;
    }

    /** Runs frames of input from fn (channel, frame index) in blocks, collecting the output. */
    void run (std::int64_t frames, int blockSize, const std::function<float (int, std::int64_t)>& fn)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (std::int64_t done = 0; done < frames;)
        {
            const auto n = (int) std::min<std::int64_t> (blockSize, frames - done);
            buffer.setSize (2, n, false, false, true);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, fn (ch, inputFrames + i));

            if (bypassed)
                processor->processBlockBypassed (buffer, midi);
            else
                processor->processBlock (buffer, midi);

            for (int i = 0; i < n; ++i)
            {
                left.push_back (buffer.getSample (0, i));
                right.push_back (buffer.getSample (1, i));
            }

            inputFrames += n;
            done += n;
        }
    }

    void runConstant (std::int64_t frames, int blockSize, float value)
    {
        run (frames, blockSize, [value] (int, std::int64_t) { return value; });
    }

    std::unique_ptr<QuenlisProcessor> processor;
    std::vector<float> left, right;
    std::int64_t inputFrames = 0;
    bool bypassed = false;
};

/** A deterministic signal well under full scale, different on each channel. */
inline float testSignal (int channel, std::int64_t n)
{
    const auto t = (double) n;
    return (float) (0.1 * std::sin (0.013 * t * (channel + 1)) + 0.05 * std::sin (0.31 * t + channel));
}

} // namespace quenlis::test
