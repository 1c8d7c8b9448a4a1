#include "library/LibraryTestSupport.h"
#include "support/AudioTestFiles.h"
#include "support/CurveFixtures.h"
#include "engine/CurveFile.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

/** Puts the reference "Night Drive" (curve) in the library, its 20 s of audio a file beside it. */
void addMusicReference (const juce::File& home, const juce::File& library, quenlis::ReferenceCurve& curve)
{
    const auto audio = home.getChildFile ("reference.wav");
    ASSERT_TRUE (quenlis::test::writeAudio (audio, quenlis::test::musicLike (20.0, 48000.0), 48000.0));
    curve = quenlis::fixtures::makeAnalysedCurve (20.0);
    curve.sourcePath = audio.getFullPathName();
    curve.sampleRate = 48000.0;
    ASSERT_TRUE (library.createDirectory());
    ASSERT_TRUE (quenlis::saveCurveFile (curve, library.getChildFile ("Night Drive.qncurve")));
}

struct FormatCase
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    std::function<juce::String (juce::AudioPluginFormat&)> identifier;
};

// The bundle folder holds Contents/<architecture>/Quenlis.so.
juce::String vst3Identifier (juce::AudioPluginFormat&)
{
    return juce::File (QUENLIS_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory().getFullPathName();
}

// LV2 plug-ins are found by URI once the folder that holds the bundle has been searched.
juce::String lv2Identifier (juce::AudioPluginFormat& format)
{
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (juce::File (QUENLIS_LV2_BUNDLE).getParentDirectory().getFullPathName()), false, false);
    return found.contains (QUENLIS_LV2_URI) ? juce::String (QUENLIS_LV2_URI) : juce::String();
}

void PrintTo (const FormatCase& c, std::ostream* os)  { *os << c.name; }

// A deterministic signal well under full scale, different on each channel.
float testSample (int channel, juce::int64 n)
{
    const auto t = (double) n;
    return (float) (0.1 * std::sin (0.013 * t * (channel + 1)) + 0.05 * std::sin (0.31 * t + channel));
}

// The plug-in's settings and library go to a temporary home folder.
class HostCheck : public quenlis::test::TempHome,
                  public testing::WithParamInterface<FormatCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load (double rate, int blockSize)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        const auto identifier = GetParam().identifier (*format);
        format->findAllTypesForFile (types, identifier);

        if (types.isEmpty())
        {
            ADD_FAILURE() << "no plug-in found for '" << identifier << "'";
            return {};
        }

        juce::String error;
        auto instance = format->createInstanceFromDescription (*types[0], rate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;

        return nullptr;
    }

    // Prepares and runs a little silence so the format has passed the latency on (LV2 reports
    // it from a port after a run, VST3 by a restart message).
    static int prepare (juce::AudioPluginInstance& plugin, double rate)
    {
        plugin.setPlayConfigDetails (2, 2, rate, 4096);
        plugin.prepareToPlay (rate, 4096);
        juce::AudioBuffer<float> silence (2, 64);
        juce::MidiBuffer midi;
        silence.clear();
        plugin.processBlock (silence, midi);
        quenlis::test::pumpMessages (50);
        return plugin.getLatencySamples();
    }

    // Runs the signal through in blocks of the given sizes and checks that the output is the
    // input delayed by the reported latency.
    static void checkPassThrough (juce::AudioPluginInstance& plugin, double rate, int expectedLatency,
                                  const std::function<float (int, juce::int64)>& signal = testSample)
    {
        const int blockSizes[] { 1, 37, 512, 4096 };
        const int latency = prepare (plugin, rate);
        EXPECT_EQ (latency, expectedLatency);

        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        juce::int64 position = 0;
        int mismatches = 0;

        for (const int blockSize : blockSizes)
        {
            const auto end = position + (juce::int64) (rate * 0.75);

            while (position < end)
            {
                buffer.setSize (2, blockSize, false, false, true);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, signal (ch, position + i));

                plugin.processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto source = position + i - latency;
                        const float expected = source >= 0 ? signal (ch, source) : 0.0f;

                        if (std::abs (buffer.getSample (ch, i) - expected) > 1.0e-6f)
                            ++mismatches;
                    }
                }

                position += blockSize;
            }
        }

        plugin.releaseResources();
        EXPECT_EQ (mismatches, 0) << "at " << rate << " Hz, latency " << latency;
    }

    void SetUp() override
    {
        TempHome::SetUp();
        format = GetParam().makeFormat();
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
};

TEST_P (HostCheck, LoadsTwoInstancesPassesAudioAndRoundTripsState)
{
    auto first = load (44100.0, 512);
    auto second = load (48000.0, 512);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->getName(), "Quenlis");
    EXPECT_EQ (first->getTotalNumInputChannels(), 2);
    EXPECT_EQ (first->getTotalNumOutputChannels(), 2);

    checkPassThrough (*first, 44100.0, 44);
    checkPassThrough (*second, 48000.0, 48);

    // A/B through the parameter: without a playable reference B is not ready, so the mix stays.
    auto* listenB = findParameter (*first, "A/B");
    ASSERT_NE (listenB, nullptr);
    EXPECT_EQ (listenB->getNumSteps(), 2);

    // LV2 describes A/B as a boolean property with labelled values; JUCE's LV2 host shows such
    // a switch as On and Off, and takes value labels only from port properties, which a
    // parameter must not carry.
    EXPECT_EQ (listenB->getText (1.0f, 100), juce::String (GetParam().name) == "LV2" ? "On" : "B (reference)");
    listenB->setValueNotifyingHost (1.0f);
    checkPassThrough (*first, 44100.0, 44);
    EXPECT_GE (listenB->getValue(), 0.5f);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    EXPECT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), (int) state.getSize());
    prepare (*second, 48000.0);     // LV2 passes parameter changes on after a run

    auto* secondListenB = findParameter (*second, "A/B");
    ASSERT_NE (secondListenB, nullptr);
    EXPECT_GE (secondListenB->getValue(), 0.5f);

    juce::MemoryBlock restored;
    second->getStateInformation (restored);
    EXPECT_EQ (restored, state);
}

// An export renders offline: the guard must neither trip nor mute, so overs come out as they
// went in, only delayed by the latency the host compensates.
TEST_P (HostCheck, OfflineRenderKeepsOversAndEverythingAfterThem)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->setNonRealtime (true);

    const auto withOvers = [] (int ch, juce::int64 n)
    {
        if (n == 5000 || n == 40000)
            return ch == 0 ? 1.9f : -3.5f;
        return testSample (ch, n);
    };

    checkPassThrough (*plugin, 48000.0, 48, withOvers);
}

// After any state restore the host shows the value the plug-in holds, whichever way it changed
// and also when it did not.
TEST_P (HostCheck, HostSeesTheRestoredChoiceAfterEveryRestore)
{
    auto source = load (48000.0, 512);
    auto target = load (48000.0, 512);
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);
    prepare (*source, 48000.0);
    prepare (*target, 48000.0);

    auto* sourceListenB = findParameter (*source, "A/B");
    auto* targetListenB = findParameter (*target, "A/B");
    ASSERT_NE (sourceListenB, nullptr);
    ASSERT_NE (targetListenB, nullptr);

    juce::MemoryBlock stateA, stateB;
    source->getStateInformation (stateA);
    sourceListenB->setValueNotifyingHost (1.0f);
    prepare (*source, 48000.0);
    source->getStateInformation (stateB);

    struct Step { const juce::MemoryBlock* state; float expected; };
    const Step steps[] = { { &stateB, 1.0f }, { &stateB, 1.0f }, { &stateA, 0.0f }, { &stateA, 0.0f }, { &stateB, 1.0f } };
    int index = 0;

    for (const auto& step : steps)
    {
        target->setStateInformation (step.state->getData(), (int) step.state->getSize());
        prepare (*target, 48000.0);     // LV2 passes parameter changes on after a run
        EXPECT_EQ (targetListenB->getValue(), step.expected) << "step " << index;

        juce::MemoryBlock held;
        target->getStateInformation (held);
        EXPECT_EQ (held, *step.state) << "step " << index;
        ++index;
    }
}

// The plug-in's own session inside the state the host keeps: after the VST3 trailer's start
// in a VST3 chunk, as the base64 text of its state key in an LV2 state.
juce::MemoryBlock withSession (const char* formatName, const juce::MemoryBlock& hostState, const juce::MemoryBlock& session)
{
    if (juce::String (formatName) == "LV2")
    {
        const auto text = hostState.toString();
        const auto key = text.indexOf ("StateString");
        const auto open = text.indexOfChar (key, '"');
        const auto close = text.indexOfChar (open + 1, '"');

        if (key < 0 || open < 0 || close < 0)
            return {};

        const auto changed = text.substring (0, open + 1) + session.toBase64Encoding() + text.substring (close);
        return { changed.toRawUTF8(), changed.getNumBytesAsUTF8() };
    }

    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

    if (component == nullptr)
        return {};

    juce::MemoryBlock chunk;
    chunk.fromBase64Encoding (component->getAllSubText());

    // The trailer: a zero, the private data, its size in 8 bytes and a 15-byte mark.
    juce::uint64 privateSize = 0;
    std::memcpy (&privateSize, (const char*) chunk.getData() + chunk.getSize() - 23, sizeof (privateSize));
    const auto trailer = (size_t) juce::ByteOrder::swapIfBigEndian (privateSize) + 31;

    juce::MemoryBlock changed (session);
    changed.append ((const char*) chunk.getData() + chunk.getSize() - trailer, trailer);
    component->deleteAllTextElements();
    component->addTextElement (changed.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    return state;
}

// The plug-in's state as its host keeps it, holding a session of these properties (schema 4).
juce::MemoryBlock stateWithSession (const char* formatName, juce::AudioPluginInstance& plugin,
                                    std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree session ("QuenlisSession");
    session.setProperty ("schemaVersion", 4, nullptr);

    for (const auto& [name, value] : properties)
        session.setProperty (name, value, nullptr);

    juce::MemoryOutputStream sessionData;
    session.writeToStream (sessionData);
    juce::MemoryBlock saved;
    plugin.getStateInformation (saved);
    return withSession (formatName, saved, sessionData.getMemoryBlock());
}

// Counts the state changes a plug-in tells its host of.
struct StateNotices final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    std::atomic<int> count { 0 };
};

// A change the plug-in makes to its saved state reaches the host as a state change: here the
// listen controller drops a restored region that the reference does not have.
TEST_P (HostCheck, AChangeToTheSavedStateReachesTheHost)
{
    ASSERT_TRUE (libraryRoot().createDirectory());
    ASSERT_TRUE (juce::File (QUENLIS_CURVE_FIXTURE).copyFileTo (libraryRoot().getChildFile ("Night Drive.qncurve")));

    StateNotices notices;

    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin, 48000.0);

    const auto state = stateWithSession (GetParam().name, *plugin, { { "referenceId", "7" }, { "referenceName", "Night Drive" },
                                                                     { "listenRegion", "9" } });
    ASSERT_GT (state.getSize(), 0u);

    plugin->addListener (&notices);
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 100 && notices.count.load() == 0; ++i)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        quenlis::test::pumpMessages (50);
    }

    EXPECT_GE (notices.count.load(), 1);
    plugin->removeListener (&notices);

    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    EXPECT_NE (after, state);
}

// The A/B value the host sets itself, as its automation does while it plays, is no state change
// to tell it of, even when the plug-in compares its state right after (a restore's comparison,
// held back here by the one just before it).
TEST_P (HostCheck, AnABValueTheHostSetsIsNoStateChange)
{
    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    prepare (*plugin, 48000.0);
    auto* listenB = findParameter (*plugin, "A/B");
    ASSERT_NE (listenB, nullptr);

    const auto state = stateWithSession (GetParam().name, *plugin, { { "mono", true } });
    ASSERT_GT (state.getSize(), 0u);

    StateNotices notices;
    plugin->addListener (&notices);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    quenlis::test::pumpMessages (100);

    plugin->setStateInformation (state.getData(), (int) state.getSize());
    listenB->setValueNotifyingHost (1.0f);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < 20; ++i)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        quenlis::test::pumpMessages (50);
    }

    EXPECT_EQ (notices.count.load(), 0);
    plugin->removeListener (&notices);

    juce::MemoryBlock after;
    plugin->getStateInformation (after);
    EXPECT_NE (after, state) << "the plug-in holds B";
}

// An export with B chosen holds the mix: once B is heard, an offline render passes the input
// through, delayed by the latency, from its first sample, and back in real time B is heard again.
TEST_P (HostCheck, AnOfflineRenderWithBChosenHoldsTheMix)
{
    quenlis::ReferenceCurve curve;
    ASSERT_NO_FATAL_FAILURE (addMusicReference (home, libraryRoot(), curve));

    auto plugin = load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    const int latency = prepare (*plugin, 48000.0);
    juce::int64 position = 64;                              // prepare ran 64 samples of silence
    const auto input = [] (int ch, juce::int64 n) { return n < 64 ? 0.0f : testSample (ch, n); };

    const auto state = stateWithSession (GetParam().name, *plugin, { { "referenceId", curve.id }, { "referenceName", curve.name },
                                                                     { "listenB", true } });
    ASSERT_GT (state.getSize(), 0u);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    auto* listenB = findParameter (*plugin, "A/B");
    ASSERT_NE (listenB, nullptr);
    listenB->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    // Runs a block; returns how many samples differ from the input delayed by the latency.
    const auto block = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, input (ch, position + i));

        plugin->processBlock (buffer, midi);
        int differing = 0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                differing += std::abs (buffer.getSample (ch, i) - input (ch, position + i - latency)) > 1.0e-6f;

        position += 512;
        return differing;
    };

    // Real time, at the pace of the audio: the plug-in's threads open the reference.
    const auto bHeard = [&] (double seconds)
    {
        for (int b = 0, inARow = 0; b < (int) (seconds * 48000.0 / 512); ++b)
        {
            inARow = block() > 256 ? inARow + 1 : 0;

            if (inARow == 10)
                return true;

            quenlis::test::pumpMessages (10);
        }

        return false;
    };

    ASSERT_TRUE (bHeard (10.0)) << "B never played";

    plugin->setNonRealtime (true);
    int mismatches = 0;

    for (int b = 0; b < 40; ++b)
        mismatches += block();

    EXPECT_EQ (mismatches, 0) << "the render is not the mix";
    EXPECT_GE (listenB->getValue(), 0.5f);

    plugin->setNonRealtime (false);
    EXPECT_TRUE (bHeard (2.0)) << "B did not come back in real time";
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostCheck,
    testing::Values (
        FormatCase { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, vst3Identifier },
        FormatCase { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, lv2Identifier }),
    [] (const testing::TestParamInfo<FormatCase>& param) { return std::string (param.param.name); });

// An LV2 host sends the transport's position only when it changes, as Ardour does: the plug-in
// must keep the last one. So B waits while the host has said it is stopped, and plays once the
// host has said it rolls, though no later block carries a position.
class HostCheckLv2Transport : public quenlis::test::TempHome
{
protected:
    // Hands the host one position, then none until the next.
    struct OncePlayHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            return std::exchange (pending, juce::Optional<PositionInfo>());
        }

        void send (bool playing, juce::int64 frame)
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            info.setTimeInSamples (frame);
            info.setTimeInSeconds ((double) frame / rate);
            pending = info;
        }

        static constexpr double rate = 48000.0;
        mutable juce::Optional<PositionInfo> pending;
    };

    static constexpr int blockSize = 512;

    // Runs blocks at the pace of the audio (the plug-in's own threads load the reference) until
    // `wanted` holds for 20 blocks in a row, or seconds of audio have passed.
    bool runUntil (juce::AudioPluginInstance& plugin, double seconds, const std::function<bool (const juce::AudioBuffer<float>&)>& wanted)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int inARow = 0;

        for (int block = 0; block < (int) (seconds * OncePlayHead::rate / blockSize); ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, testSample (ch, position + i));

            plugin.processBlock (buffer, midi);
            position += blockSize;
            inARow = wanted (buffer) ? inARow + 1 : 0;

            if (inARow == 20)
                return true;

            quenlis::test::pumpMessages (10);
        }

        return false;
    }

    juce::int64 position = 0;
};

TEST_F (HostCheckLv2Transport, BWaitsForTheTransportAHostReportedOnce)
{
    quenlis::ReferenceCurve curve;
    ASSERT_NO_FATAL_FAILURE (addMusicReference (home, libraryRoot(), curve));

    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, lv2Identifier (format));
    ASSERT_FALSE (types.isEmpty());
    juce::String error;
    auto plugin = format.createInstanceFromDescription (*types[0], OncePlayHead::rate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    OncePlayHead head;
    plugin->setPlayHead (&head);
    plugin->setPlayConfigDetails (2, 2, OncePlayHead::rate, blockSize);
    plugin->prepareToPlay (OncePlayHead::rate, blockSize);

    // The session names the reference; B is chosen through the parameter.
    const auto state = stateWithSession ("LV2", *plugin, { { "referenceId", curve.id }, { "referenceName", curve.name } });
    plugin->setStateInformation (state.getData(), (int) state.getSize());

    juce::AudioProcessorParameter* listenB = nullptr;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "A/B")
            listenB = parameter;
    ASSERT_NE (listenB, nullptr);
    listenB->setValueNotifyingHost (1.0f);

    const auto silent = [] (const juce::AudioBuffer<float>& b) { return b.getMagnitude (0, blockSize) == 0.0f; };

    // Stopped: once the reference is ready, B holds it and the output falls silent.
    head.send (false, 0);
    EXPECT_TRUE (runUntil (*plugin, 10.0, silent)) << "B played or never became ready while the host was stopped";

    // Rolling from here: the reference plays, with no further position from the host.
    head.send (true, position);
    EXPECT_TRUE (runUntil (*plugin, 5.0, [&] (const juce::AudioBuffer<float>& b) { return b.getRMSLevel (0, 0, blockSize) > 1.0e-3f; }))
        << "B stayed silent while the host was rolling";

    // Stopped again.
    head.send (false, position);
    EXPECT_TRUE (runUntil (*plugin, 5.0, silent));

    plugin->releaseResources();
}

// A VST3 host keeps the component's chunk: the plug-in's session, then the framework's trailer
// (a zero, its private data, the private data's size in 8 bytes, "JUCEPrivateData"). JUCE's
// host wraps the chunk as base64 in an XML state.
class Vst3Chunk
{
public:
    static constexpr int magicSize = 15;

    explicit Vst3Chunk (const juce::MemoryBlock& hostState)
    {
        xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (xml != nullptr)
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());
    }

    juce::MemoryBlock hostStateWith (const juce::MemoryBlock& newChunk) const
    {
        juce::XmlElement copy (*xml);
        auto* component = copy.getChildByName ("IComponent");
        component->deleteAllTextElements();
        component->addTextElement (newChunk.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (copy, state);
        return state;
    }

    static juce::MemoryBlock withPrivateDataSize (juce::MemoryBlock damaged, juce::uint64 size)
    {
        const auto at = damaged.getSize() - magicSize - sizeof (juce::uint64);
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
        damaged.copyFrom (&littleEndian, (int) at, sizeof (littleEndian));
        return damaged;
    }

    std::unique_ptr<juce::XmlElement> xml;
    juce::MemoryBlock chunk;
};

class HostCheckVst3State : public quenlis::test::TempHome
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, vst3Identifier (format));

        if (types.isEmpty())
        {
            ADD_FAILURE() << "no VST3 plug-in found";
            return {};
        }

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;

        if (instance != nullptr)
        {
            instance->setPlayConfigDetails (2, 2, 48000.0, 512);
            instance->prepareToPlay (48000.0, 512);
        }

        return instance;
    }

    // A block of the test signal through the plug-in: true when every output sample is finite.
    static bool processesFinite (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, testSample (ch, i));

        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (ch, i)))
                    return false;

        return true;
    }

    static void setListenB (juce::AudioPluginInstance& plugin, float value)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == "A/B")
                parameter->setValueNotifyingHost (value);
    }

    static float listenB (juce::AudioPluginInstance& plugin)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == "A/B")
                return parameter->getValue();

        return -1.0f;
    }

    juce::VST3PluginFormat format;
};

// A trailer whose size does not fit is ignored: the session in front of it is restored whole.
// A session that is refused leaves the plug-in as it was.
TEST_F (HostCheckVst3State, DamagedTrailerSizesNeverLeaveTheChunk)
{
    auto source = load();
    auto target = load();
    ASSERT_NE (source, nullptr);
    ASSERT_NE (target, nullptr);

    setListenB (*source, 1.0f);

    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    const Vst3Chunk chunk (saved);
    ASSERT_GT (chunk.chunk.getSize(), 64u);
    ASSERT_EQ (juce::String::createStringFromData ((const char*) chunk.chunk.getData() + chunk.chunk.getSize() - Vst3Chunk::magicSize,
                                                   Vst3Chunk::magicSize), "JUCEPrivateData");

    const juce::uint64 sizes[] { 2147483647u, 1000u, ~(juce::uint64) 0, 0u, 0x8000000000000000u };

    auto refusedSession = chunk.chunk;
    static_cast<char*> (refusedSession.getData())[0] = 'X';   // not a session type name

    for (const auto size : sizes)
    {
        setListenB (*target, 0.0f);

        const auto refused = chunk.hostStateWith (Vst3Chunk::withPrivateDataSize (refusedSession, size));
        target->setStateInformation (refused.getData(), (int) refused.getSize());
        EXPECT_EQ (listenB (*target), 0.0f) << "refused session, size " << size;

        const auto state = chunk.hostStateWith (Vst3Chunk::withPrivateDataSize (chunk.chunk, size));
        target->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (listenB (*target), 1.0f) << "size " << size;
        EXPECT_TRUE (processesFinite (*target)) << "size " << size;
    }
}

// Seeded byte mutations anywhere in the chunk, trailer included: each restores or is refused,
// and the plug-in keeps processing with finite output.
TEST_F (HostCheckVst3State, MutatedChunksRestoreWithoutACrash)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    const Vst3Chunk chunk (saved);
    ASSERT_GT (chunk.chunk.getSize(), 64u);

    for (const juce::int64 seed : { 1, 2, 3 })
    {
        juce::Random random (seed);

        for (int round = 0; round < 300; ++round)
        {
            auto mutated = chunk.chunk;
            auto* bytes = static_cast<juce::uint8*> (mutated.getData());
            const auto size = (int) mutated.getSize();

            for (int m = 1 + random.nextInt (4); --m >= 0;)
            {
                // Half of the mutations land in the trailer, which is small beside the session.
                const int at = random.nextBool() ? size - 1 - random.nextInt (48) : random.nextInt (size);
                bytes[at] = (juce::uint8) random.nextInt (256);
            }

            const auto state = chunk.hostStateWith (mutated);
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            ASSERT_TRUE (processesFinite (*plugin)) << "seed " << seed << ", round " << round;
        }
    }

    plugin->setStateInformation (saved.getData(), (int) saved.getSize());
    juce::MemoryBlock restored;
    plugin->getStateInformation (restored);
    EXPECT_EQ (Vst3Chunk (restored).chunk, chunk.chunk);
}

// lv2_validate (from sordi, with lv2-dev's schemas) finds nothing wrong with the bundle's
// description; a machine without it skips the check.
TEST (HostCheckLv2Description, ValidatesWithoutErrorsAndLabelsTheSwitch)
{
    if (! juce::File ("/usr/bin/lv2_validate").existsAsFile() || ! juce::File ("/usr/bin/sord_validate").existsAsFile())
        GTEST_SKIP() << "lv2_validate or sord_validate is not installed";

    const juce::File bundle (QUENLIS_LV2_BUNDLE);
    juce::StringArray command { "/usr/bin/lv2_validate" };

    for (const auto& ttl : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        command.add (ttl.getFullPathName());

    ASSERT_EQ (command.size(), 4) << "manifest, dsp and ui descriptions";

    juce::ChildProcess validate;
    ASSERT_TRUE (validate.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = validate.readAllProcessOutput();
    EXPECT_TRUE (output.contains ("Found 0 errors")) << output;
    EXPECT_FALSE (output.containsIgnoreCase ("error:")) << output;

    const auto dsp = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (dsp.contains ("rdfs:range atom:Bool")) << dsp;
    EXPECT_TRUE (dsp.contains ("\"A (mix)\"") && dsp.contains ("\"B (reference)\"")) << dsp;
}

// Hosts file a plug-in under the class lilv finds for it: an analyser, whose maintainer and
// release belong to its project (typed as a project itself, it was filed under that label).
TEST (HostCheckLv2Description, HostsFileItAsAnAnalyser)
{
    const juce::File bundle (QUENLIS_LV2_BUNDLE);
    const auto dsp = bundle.getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (dsp.contains ("\ta lv2:AnalyserPlugin ;")) << dsp;
    EXPECT_TRUE (dsp.contains ("\tlv2:project [\n\t\ta doap:Project ;")) << dsp;

    if (! juce::File ("/usr/bin/lv2info").existsAsFile())
        GTEST_SKIP() << "lv2info is not installed";

    ::setenv ("LV2_PATH", (bundle.getParentDirectory().getFullPathName() + ":/usr/lib/lv2").toRawUTF8(), 1);
    juce::ChildProcess info;
    const auto started = info.start (juce::StringArray { "/usr/bin/lv2info", QUENLIS_LV2_URI }, juce::ChildProcess::wantStdOut);
    ::unsetenv ("LV2_PATH");
    ASSERT_TRUE (started);

    const auto lines = juce::StringArray::fromLines (info.readAllProcessOutput());
    const auto field = [&lines] (const char* name)
    {
        for (const auto& line : lines)
            if (line.trim().startsWith (juce::String (name) + ":"))
                return line.fromFirstOccurrenceOf (":", false, false).trim();

        return juce::String();
    };

    EXPECT_EQ (field ("Class"), "Analyser Plugin") << lines.joinIntoString ("\n");
    EXPECT_TRUE (field ("Author").isNotEmpty()) << lines.joinIntoString ("\n");     // found through the project
}

// The defined dynamic symbols of a binary, sorted, as `nm` lists them ("address type name").
std::vector<std::string> exportedSymbols (const char* binary)
{
    juce::ChildProcess nm;
    std::vector<std::string> names;

    if (! nm.start (juce::StringArray { "nm", "-D", "--defined-only", binary }, juce::ChildProcess::wantStdOut))
    {
        ADD_FAILURE() << "nm did not start";
        return names;
    }

    const auto output = nm.readAllProcessOutput();
    EXPECT_EQ (nm.getExitCode(), 0u) << binary;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        if (fields.size() == 3)
            names.push_back (fields[2].toStdString());
    }

    std::sort (names.begin(), names.end());
    return names;
}

// Two plug-ins on different framework versions share a host's process: each binary offers the
// host its format's entry points and nothing of ours or the framework's.
TEST (HostCheckExports, BundleBinariesExportOnlyTheirEntryPoints)
{
    const std::pair<const char*, std::vector<std::string>> cases[] {
        { QUENLIS_VST3_BINARY, { "GetPluginFactory", "ModuleEntry", "ModuleExit" } },
        { QUENLIS_LV2_BINARY,  { "lv2_descriptor", "lv2ui_descriptor" } },
    };

    for (const auto& [binary, entryPoints] : cases)
        EXPECT_EQ (exportedSymbols (binary), entryPoints) << binary;
}

} // namespace
