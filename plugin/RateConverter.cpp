#include "RateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quenlis
{

namespace
{
    constexpr int gainProbeFrames = 2048;         // output frames of the DC-gain measurement
    constexpr float lowpassEdge = 0.45f;          // of the host rate
    constexpr float lowpassTransition = 0.05f;    // of the host rate
    constexpr float lowpassPassbandDb = -0.05f;
    constexpr float lowpassStopbandDb = -70.0f;
}

RateConverter::RateConverter (juce::AudioFormatReader& source, double hostRate)
    : reader (&source),
      ratio (source.sampleRate / hostRate),
      passThrough (std::abs (ratio - 1.0) < 1e-12),
      outputRate (hostRate),
      fifoLeft ((size_t) fifoSize, 0.0f),
      fifoRight ((size_t) fifoSize, 0.0f)
{
    interpolatorLeft.reset();
    interpolatorRight.reset();

    if (passThrough)
        return;

    primeScratch.resize (2 * interpolatorLatency);

    // The sinc table's DC gain drifts with the ratio: measure it once so that levels match.
    {
        juce::WindowedSincInterpolator probe;
        probe.reset();
        const auto inputCount = (size_t) std::ceil (gainProbeFrames * ratio) + 256;
        std::vector<float> ones (inputCount, 1.0f);
        std::vector<float> out ((size_t) gainProbeFrames, 0.0f);
        probe.process (ratio, ones.data(), out.data(), gainProbeFrames);
        double sum = 0.0;
        for (int i = gainProbeFrames / 2; i < gainProbeFrames; ++i)
            sum += out[(size_t) i];
        if (sum > 0.0)
            gain = (float) ((gainProbeFrames / 2) / sum);
    }

    if (ratio > 1.0)
    {
        const auto host = (float) hostRate;
        auto sections = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderEllipticMethod (
            lowpassEdge * host, source.sampleRate,
            (float) (lowpassTransition * hostRate / source.sampleRate),
            lowpassPassbandDb, lowpassStopbandDb);

        for (auto* coefficients : sections)
        {
            filtersLeft.emplace_back (coefficients);
            filtersRight.emplace_back (coefficients);
        }
    }
}

void RateConverter::seek (double t)
{
    interpolatorLeft.reset();
    interpolatorRight.reset();
    fifoOffset = 0;
    fifoFilled = 0;
    position = t;
    primed = passThrough;
    filePosition = std::llround (t * reader->sampleRate) - (passThrough ? 0 : interpolatorLatency);

    if (filePosition < 0)
    {
        const auto k = (int) std::min<std::int64_t> (-filePosition, fifoSize / 2);
        std::fill_n (fifoLeft.begin(), k, 0.0f);
        std::fill_n (fifoRight.begin(), k, 0.0f);
        fifoFilled = k;
        filePosition = 0;
    }
}

void RateConverter::fill (int needed)
{
    if (fifoFilled - fifoOffset >= needed)
        return;

    const auto unread = fifoFilled - fifoOffset;
    if (fifoOffset > 0 && unread > 0)
    {
        std::memmove (fifoLeft.data(), fifoLeft.data() + fifoOffset, sizeof (float) * (size_t) unread);
        std::memmove (fifoRight.data(), fifoRight.data() + fifoOffset, sizeof (float) * (size_t) unread);
    }
    fifoFilled = unread;
    fifoOffset = 0;

    while (fifoFilled < needed && fifoFilled < fifoSize)
    {
        readBuffer.clear();
        const auto count = std::min (fifoSize - fifoFilled, readFrames);

        // Past the end the frames stay silent; a failed read plays as silence too (some
        // readers leave whatever they decoded so far in the buffer when they fail).
        if (filePosition < reader->lengthInSamples
            && ! reader->read (&readBuffer, 0, count, filePosition, true, true))
            readBuffer.clear();

        const auto rightChannel = reader->numChannels > 1 ? 1 : 0;
        auto* left = fifoLeft.data() + fifoFilled;
        auto* right = fifoRight.data() + fifoFilled;
        std::memcpy (left, readBuffer.getReadPointer (0), sizeof (float) * (size_t) count);
        std::memcpy (right, readBuffer.getReadPointer (rightChannel), sizeof (float) * (size_t) count);

        for (auto& filter : filtersLeft)
            for (int i = 0; i < count; ++i)
                left[i] = filter.processSample (left[i]);
        for (auto& filter : filtersRight)
            for (int i = 0; i < count; ++i)
                right[i] = filter.processSample (right[i]);

        fifoFilled += count;
        filePosition += count;
    }
}

void RateConverter::pull (float* left, float* right, int n)
{
    if (passThrough)
    {
        fill (n);
        std::memcpy (left, fifoLeft.data() + fifoOffset, sizeof (float) * (size_t) n);
        std::memcpy (right, fifoRight.data() + fifoOffset, sizeof (float) * (size_t) n);
        fifoOffset += n;
    }
    else
    {
        // The interpolator's output trails its input by its latency: fill its history with the
        // latency's worth of frames on either side of the start, so frame 0 is the start itself.
        if (! primed)
        {
            const auto history = 2 * interpolatorLatency;
            fill (history);
            interpolatorLeft.process (1.0, fifoLeft.data() + fifoOffset, primeScratch.data(), history);
            interpolatorRight.process (1.0, fifoRight.data() + fifoOffset, primeScratch.data(), history);
            fifoOffset += history;
            primed = true;
        }

        fill ((int) std::ceil (ratio * n) + 8);
        std::fill_n (left, n, 0.0f);
        std::fill_n (right, n, 0.0f);
        const auto used = interpolatorLeft.processAdding (ratio, fifoLeft.data() + fifoOffset, left, n, gain);
        interpolatorRight.processAdding (ratio, fifoRight.data() + fifoOffset, right, n, gain);
        fifoOffset += used;
    }

    position += n / outputRate;
}

} // namespace quenlis
