#include "FiniteSamplesReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quenlis
{

FiniteSamplesReader::FiniteSamplesReader (std::unique_ptr<juce::AudioFormatReader> readerToWrap, juce::int64 framesPresent)
    : juce::AudioFormatReader (nullptr, readerToWrap->getFormatName()), source (std::move (readerToWrap))
{
    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    declaredLength = source->lengthInSamples;
    lengthInSamples = framesPresent >= 0 ? std::min (framesPresent, declaredLength) : declaredLength;
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;
    metadataValues = source->metadataValues;
}

bool FiniteSamplesReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                       juce::int64 startSampleInFile, int numSamples)
{
    // Beyond the audio the file holds the wrapped reader would read silence, as if it were there.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                       startSampleInFile, numSamples, lengthInSamples);

    if (numSamples <= 0)
        return true;

    const bool read = source->readSamples (destChannels, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples);

    // Integer words are always numbers.
    if (usesFloatingPointData)
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                zeroNonFinite (destChannels[ch] + startOffsetInDestBuffer, numSamples);

    return read;
}

void FiniteSamplesReader::zeroNonFinite (int* words, int count) noexcept
{
    // A float is NaN or infinite exactly when all its exponent bits are set. Done on the bits,
    // so the loop vectorises and a fast-math build can't assume the check away.
    constexpr std::uint32_t exponentBits = 0x7f800000u;

    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, words + i, sizeof (bits));
        words[i] = (bits & exponentBits) == exponentBits ? 0 : words[i];
    }
}

} // namespace quenlis
