/*
 * Loads the LV2 plugin binary directly and plays a minimal host to it, once for each way of
 * passing the largest block length. The fixture builds the option and feature lists from the case,
 * instantiates the plugin, and the test then connects the ports, activates, runs eight blocks,
 * deactivates and cleans up, in that order. The collected output is compared with the input signal
 * shifted by the reported latency. One URI map serves both the plugin and the test, so option
 * keys, value types and atom types agree on both sides.
 */
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// A host's URI map: each URI gets its place in the list, counted from 1.
class UridMap
{
public:
    LV2_URID operator() (const char* uri) { return map (this, uri); }

    // The handle is this object's own address, so the map must stay in place for as long as the
    // plugin may call back.
    LV2_URID_Map feature { this, map };

private:
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (handle);
        const std::scoped_lock lock (self.mutex);
        // Repeated URIs return their first number. Counting from 1 keeps 0 free, which LV2
        // reserves for no URID and which ends the options list.
        const auto found = std::find (self.uris.begin(), self.uris.end(), uri);

        if (found != self.uris.end())
            return (LV2_URID) (found - self.uris.begin() + 1);

        self.uris.emplace_back (uri);
        return (LV2_URID) self.uris.size();
    }

    std::mutex mutex;
    std::vector<std::string> uris;
};

// How a host passes its largest block length; type null: no maxBlockLength option at all.
struct BlockLengthCase
{
    const char* name;
    const char* type;
    // The byte count announced in the option; it is set separately from the type, so the two can
    // disagree, as with an Int of 8 bytes.
    uint32_t size;
    int64_t value;
    bool bounded = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to share the struct's namespace.
void PrintTo (const BlockLengthCase& c, std::ostream* os)  { *os << c.name; }

// The bundle's ports, as its dsp.ttl numbers them.
enum Port : uint32_t { inLeft, inRight, outLeft, outRight, control, notify, latency, freeWheeling, enabled };

const LV2_Descriptor& pluginDescriptor()
{
    // Runs once per process. A failed load is remembered as null, so every later call throws too.
    static const auto* descriptor = []
    {
        // Kept loaded: the framework's host in the other tests loads the same binary.
        auto* library = dlopen (QUENLIS_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
        auto* entry = library != nullptr ? (LV2_Descriptor_Function) dlsym (library, "lv2_descriptor") : nullptr;
        return entry != nullptr ? entry (0) : nullptr;
    }();

    if (descriptor == nullptr)
        throw std::runtime_error (std::string ("cannot load lv2_descriptor from ") + QUENLIS_LV2_BINARY);

    return *descriptor;
}

class Lv2BlockLength : public quenlis::test::TempHome,
                       public testing::WithParamInterface<BlockLengthCase>
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr uint32_t blockSize = 512;

    // The host's features for this case: the URI map, the options, and bounded block lengths
    // unless the case leaves them out.
    LV2_Handle instantiate()
    {
        const auto& c = GetParam();
        // The option holds a pointer to the value, not a copy, which is why the values are fixture
        // members.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, uris (LV2_BUF_SIZE__minBlockLength), sizeof (minBlockLength), uris (LV2_ATOM__Int), &minBlockLength });

        if (c.type != nullptr)
        {
            // The value's bytes as the host lays them out: a 4-byte value is the low half.
            std::memcpy (value, &c.value, sizeof (value));
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, uris (LV2_BUF_SIZE__maxBlockLength), c.size, uris (c.type), value });
        }

        // A zero key with a null value ends the list. It goes in last, before data() is taken
        // below, because growing the vector can move its storage.
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

        const LV2_Feature mapFeature { LV2_URID__map, &uris.feature };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        std::vector<const LV2_Feature*> features { &mapFeature, &optionsFeature };

        if (c.bounded)
            features.push_back (&boundedFeature);

        features.push_back (nullptr);
        return pluginDescriptor().instantiate (&pluginDescriptor(), rate, QUENLIS_LV2_BUNDLE "/", features.data());
    }

    // A signal well under full scale, different on each channel.
    static float signal (int channel, int64_t n)
    {
        // The two amplitudes sum to 0.15 at most. Channel 1 has twice the slow frequency and a
        // phase offset, so swapped channels would show up as mismatches.
        return (float) (0.1 * std::sin (0.013 * (double) n * (channel + 1)) + 0.05 * std::sin (0.31 * (double) n + channel));
    }

    UridMap uris;
    std::vector<LV2_Options_Option> options;
    const int32_t minBlockLength = 1;
    // Aligned so that the plugin can read it as either a 32-bit or a 64-bit integer.
    alignas (8) unsigned char value[8] {};
};

// The instance starts and passes the mix through, delayed by the latency it reports, whatever
// the host's block length option looks like.
TEST_P (Lv2BlockLength, InstantiatesAndPassesTheMix)
{
    const auto& descriptor = pluginDescriptor();
    auto* instance = instantiate();
    ASSERT_NE (instance, nullptr);

    std::vector<float> in[2], out[2];
    alignas (8) LV2_Atom_Sequence controlIn {};
    std::vector<uint64_t> notifyOut (2048);
    float reportedLatency = -1.0f, freeWheel = 0.0f, enable = 1.0f;

    for (auto* buffer : { in, out })
        for (int ch = 0; ch < 2; ++ch)
            buffer[ch].resize (blockSize);

    // The ports are connected once for all blocks, so none of these buffers may be resized from
    // here on.
    descriptor.connect_port (instance, inLeft, in[0].data());
    descriptor.connect_port (instance, inRight, in[1].data());
    descriptor.connect_port (instance, outLeft, out[0].data());
    descriptor.connect_port (instance, outRight, out[1].data());
    descriptor.connect_port (instance, control, &controlIn);
    descriptor.connect_port (instance, notify, notifyOut.data());
    descriptor.connect_port (instance, latency, &reportedLatency);
    descriptor.connect_port (instance, freeWheeling, &freeWheel);
    descriptor.connect_port (instance, enabled, &enable);
    descriptor.activate (instance);

    std::vector<float> heard[2];

    for (int64_t position = 0; position < 8 * blockSize; position += blockSize)
    {
        // Both headers are renewed before each run: the input is an empty sequence, its size
        // covering just the body, and the output announces its capacity, 2048 * 8 - 8 = 16376
        // bytes, which the plugin replaces with what it wrote.
        controlIn.atom = { sizeof (LV2_Atom_Sequence_Body), uris (LV2_ATOM__Sequence) };
        *reinterpret_cast<LV2_Atom*> (notifyOut.data()) = { (uint32_t) (notifyOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom)),
                                                             uris (LV2_ATOM__Chunk) };

        for (int ch = 0; ch < 2; ++ch)
            for (uint32_t i = 0; i < blockSize; ++i)
                in[ch][i] = signal (ch, position + i);

        descriptor.run (instance, blockSize);

        // Saved now because the next run writes over the same output buffers.
        for (int ch = 0; ch < 2; ++ch)
            heard[ch].insert (heard[ch].end(), out[ch].begin(), out[ch].end());
    }

    descriptor.deactivate (instance);
    descriptor.cleanup (instance);

    EXPECT_EQ (reportedLatency, 48.0f);
    const auto delay = (int64_t) reportedLatency;
    int mismatches = 0;

    // With a latency of 48, samples 0 to 47 must be silent and sample 48 must equal signal (ch,
    // 0). Counting the misses gives one failure rather than thousands.
    for (int ch = 0; ch < 2; ++ch)
        for (int64_t n = 0; n < (int64_t) heard[ch].size(); ++n)
            mismatches += std::abs (heard[ch][(size_t) n] - (n >= delay ? signal (ch, n - delay) : 0.0f)) > 1.0e-6f;

    EXPECT_EQ (mismatches, 0);
}

// The names become test name suffixes, so they must be unique and alphanumeric. In
// LongBeyondAnyBlock the low 32 bits of the value are all zero, so reading just half of it would
// give 0.
INSTANTIATE_TEST_SUITE_P (HostOptions, Lv2BlockLength,
    testing::Values (
        BlockLengthCase { "Int4Bytes", LV2_ATOM__Int, 4, 512 },
        BlockLengthCase { "Int8BytesAsAudacity", LV2_ATOM__Int, 8, 1048576 },
        BlockLengthCase { "Long", LV2_ATOM__Long, 8, 4096 },
        BlockLengthCase { "LongBeyondAnyBlock", LV2_ATOM__Long, 8, int64_t { 1 } << 40 },
        BlockLengthCase { "Zero", LV2_ATOM__Int, 4, 0 },
        BlockLengthCase { "None", nullptr, 0, 0 },
        BlockLengthCase { "NotBounded", LV2_ATOM__Int, 4, 512, false }),
    [] (const testing::TestParamInfo<BlockLengthCase>& param) { return std::string (param.param.name); });

} // namespace
