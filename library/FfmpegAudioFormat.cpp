#include "FfmpegAudioFormat.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/common.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <string_view>
#include <vector>

namespace quenlis
{

namespace
{

constexpr int ioBufferBytes = 32768;

// Samples decoded and thrown away before a seek target, so the codec's overlap and filter
// state is the same as in a sequential read when the target sample comes out.
constexpr juce::int64 seekPrerollSamples = 8192;

// Jumps forward by up to this many seconds are decoded through rather than seeked.
constexpr double forwardDecodeSeconds = 2.0;

// Decoded samples kept behind the read position, so slightly overlapping reads need no seek.
constexpr int historySamples = 16384;

// A run of this many packets or frames that fail to decode ends the stream.
constexpr int maxConsecutiveErrors = 64;

// How far the decoded audio may end short of the length the container states before the file
// counts as cut: priming and padding differ from the stated length by up to about a frame.
constexpr juce::int64 lengthSlackSamples = 4096;

constexpr int adtsHeaderBytes = 7;

constexpr int maxMetadataEntries = 256;
constexpr int maxMetadataValueBytes = 65536;

const char* demuxersFor (FfmpegAudioFormat::Family family)
{
    // Names as FFmpeg's demuxers report them; "mov" covers mp4/m4a.
    switch (family)
    {
        case FfmpegAudioFormat::Family::mp3: return "mp3";
        case FfmpegAudioFormat::Family::caf: return "caf";
        case FfmpegAudioFormat::Family::aac: break;
    }

    return "mov,aac";
}

void silenceFfmpegOnce()
{
    static std::once_flag once;
    std::call_once (once, [] { av_log_set_level (AV_LOG_QUIET); });
}

bool isIntegerFormat (int format)
{
    const auto packed = av_get_packed_sample_fmt (static_cast<AVSampleFormat> (format));
    return packed == AV_SAMPLE_FMT_U8 || packed == AV_SAMPLE_FMT_S16 || packed == AV_SAMPLE_FMT_S32;
}

bool isPlausibleRate (juce::int64 rate)
{
    return rate >= FfmpegAudioFormat::minSampleRateHz && rate <= FfmpegAudioFormat::maxSampleRateHz;
}

bool isPlausibleChannelCount (int channels)
{
    return channels >= 1 && channels <= FfmpegAudioFormat::maxChannels;
}

/** Whether an ADTS packet holds fewer bytes than its header's frame length says: the file ends
    inside the frame. */
bool isCutAdtsFrame (const AVPacket& packet)
{
    if (packet.size < adtsHeaderBytes)
        return true;

    const auto* header = packet.data;

    if (header[0] != 0xff || (header[1] & 0xf6) != 0xf0)
        return false;

    const int frameBytes = ((header[3] & 0x03) << 11) | (header[4] << 3) | (header[5] >> 5);
    return frameBytes > packet.size;
}

//==============================================================================
// MPEG audio frame headers

struct MpegHeader
{
    bool valid = false;
    int frameBytes = 0; // 0 for free-format frames, whose length the header doesn't give
};

/** Reads a 4-byte MPEG audio frame header (layers I to III, MPEG 1, 2 and 2.5). */
MpegHeader parseMpegHeader (const uint8_t* header)
{
    static constexpr short kbps[2][3][15] = {
        { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
          { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
          { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
        { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
          { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } } };
    static constexpr int mpeg1RatesHz[3] = { 44100, 48000, 32000 };

    const int version = (header[1] >> 3) & 3; // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    const int layerBits = (header[1] >> 1) & 3; // 3: layer I, 2: layer II, 1: layer III
    const int bitrateIndex = header[2] >> 4, rateIndex = (header[2] >> 2) & 3, padding = (header[2] >> 1) & 1;

    if (header[0] != 0xff || (header[1] & 0xe0) != 0xe0 || version == 1 || layerBits == 0
        || bitrateIndex == 15 || rateIndex == 3)
        return {};

    const int layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    const int rateHz = mpeg1RatesHz[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int bitsPerSecond = 1000 * kbps[mpeg1 ? 0 : 1][layer - 1][bitrateIndex];

    MpegHeader parsed;
    parsed.valid = true;

    if (layer == 1)
        parsed.frameBytes = (12 * bitsPerSecond / rateHz + padding) * 4;
    else
        parsed.frameBytes = (layer == 3 && ! mpeg1 ? 72 : 144) * bitsPerSecond / rateHz + padding;

    return parsed;
}

/** Whether the stream opens as MPEG audio does: any ID3v2 tags, perhaps some zero padding, then
    a valid frame header with a bit rate. FFmpeg's demuxer hunts for frames well into a file; a real MP3 file
    begins with one, random bytes almost never do. Leaves the stream anywhere. */
bool opensAsMpegAudio (juce::InputStream& stream)
{
    constexpr int maxPadding = 8192;
    uint8_t header[10] {};

    for (;;)
    {
        const auto start = stream.getPosition();

        if (stream.read (header, 10) != 10)
            return false;

        if (header[0] != 'I' || header[1] != 'D' || header[2] != '3')
        {
            if (! stream.setPosition (start))
                return false;

            break;
        }

        // The tag's size is a 28-bit "synchsafe" number; a footer adds 10 bytes.
        const juce::int64 size = ((header[6] & 0x7f) << 21) | ((header[7] & 0x7f) << 14)
                               | ((header[8] & 0x7f) << 7) | (header[9] & 0x7f);

        if (! stream.setPosition (start + 10 + size + ((header[5] & 0x10) != 0 ? 10 : 0)))
            return false;
    }

    for (int skipped = 0;; ++skipped)
    {
        if (skipped > maxPadding || stream.read (header, 1) != 1)
            return false;

        if (header[0] != 0)
            break;
    }

    // Free-format streams (no bit rate in the header) are too rare to let through on 11 bits.
    return stream.read (header + 1, 3) == 3 && parseMpegHeader (header).frameBytes > 0;
}

/** Whether an MPEG audio packet holds fewer bytes than its header's frame length says: the
    file ends inside the frame. */
bool isCutMpegFrame (const AVPacket& packet)
{
    if (packet.size < 4)
        return true;

    const auto header = parseMpegHeader (packet.data);
    return header.valid && header.frameBytes > packet.size;
}

//==============================================================================
/** FFmpeg's byte I/O over the juce::InputStream the reader owns. The stream's position when
    the reader opened it counts as the start of the file. */
struct StreamIo
{
    juce::InputStream* stream = nullptr;
    juce::int64 origin = 0;

    static int read (void* opaque, uint8_t* buffer, int size)
    {
        auto& io = *static_cast<StreamIo*> (opaque);
        const int got = size > 0 ? io.stream->read (buffer, size) : 0;
        return got > 0 ? got : AVERROR_EOF;
    }

    static int64_t seek (void* opaque, int64_t offset, int whence)
    {
        auto& io = *static_cast<StreamIo*> (opaque);
        const auto total = io.stream->getTotalLength();
        const auto size = total >= io.origin ? total - io.origin : juce::int64 (-1);

        juce::int64 target = 0;

        switch (whence & ~AVSEEK_FORCE)
        {
            case AVSEEK_SIZE: return size >= 0 ? size : AVERROR (ENOSYS);
            case SEEK_SET: target = offset; break;
            case SEEK_CUR: target = io.stream->getPosition() - io.origin + offset; break;
            case SEEK_END:
                if (size < 0)
                    return AVERROR (ENOSYS);
                target = size + offset;
                break;
            default: return AVERROR (EINVAL);
        }

        if (target < 0 || target > std::numeric_limits<juce::int64>::max() - io.origin)
            return AVERROR (EINVAL);

        if (! io.stream->setPosition (io.origin + target))
            return AVERROR (EIO);

        return target;
    }
};

// Containers may name other files (external references); this reader opens none.
int refuseNestedOpen (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

//==============================================================================
/** Decodes one audio stream of an MP3, AAC or CAF file. Positions are in samples from the first
    decoded sample, placed by the frames' timestamps, so reads after a seek land on the same
    samples as a sequential read. */
class FfmpegReader final : public juce::AudioFormatReader
{
public:
    FfmpegReader (juce::InputStream* in, const juce::String& name)
        : juce::AudioFormatReader (in, name)
    {
    }

    ~FfmpegReader() override { close(); }

    bool open (FfmpegAudioFormat::Family family)
    {
        if (input == nullptr)
            return false;

        io.stream = input;
        io.origin = input->getPosition();

        if (family == FfmpegAudioFormat::Family::mp3
            && (! opensAsMpegAudio (*input) || ! input->setPosition (io.origin)))
            return false;

        auto* ioBuffer = static_cast<unsigned char*> (av_malloc (ioBufferBytes));

        if (ioBuffer == nullptr)
            return false;

        avio = avio_alloc_context (ioBuffer, ioBufferBytes, 0, &io, &StreamIo::read, nullptr, &StreamIo::seek);

        if (avio == nullptr)
        {
            av_free (ioBuffer);
            return false;
        }

        formatContext = avformat_alloc_context();

        if (formatContext == nullptr)
            return false;

        formatContext->pb = avio;
        formatContext->flags |= AVFMT_FLAG_CUSTOM_IO;
        formatContext->io_open = refuseNestedOpen;

        AVDictionary* options = nullptr;
        av_dict_set (&options, "format_whitelist", demuxersFor (family), 0);
        const int opened = avformat_open_input (&formatContext, nullptr, nullptr, &options);
        av_dict_free (&options);

        if (opened < 0)
        {
            formatContext = nullptr; // freed by avformat_open_input
            return false;
        }

        if (avformat_find_stream_info (formatContext, nullptr) < 0)
            return false;

        const AVCodec* codec = nullptr;
        streamIndex = av_find_best_stream (formatContext, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);

        if (streamIndex < 0 || codec == nullptr)
            return false;

        stream = formatContext->streams[streamIndex];
        adtsStream = std::string_view (formatContext->iformat->name) == "aac";
        mpegStream = std::string_view (formatContext->iformat->name) == "mp3";
        cafContainer = std::string_view (formatContext->iformat->name) == "caf";

        for (unsigned int i = 0; i < formatContext->nb_streams; ++i)
            if (static_cast<int> (i) != streamIndex)
                formatContext->streams[i]->discard = AVDISCARD_ALL;

        const auto* parameters = stream->codecpar;

        if ((parameters->sample_rate != 0 && ! isPlausibleRate (parameters->sample_rate))
            || (parameters->ch_layout.nb_channels != 0 && ! isPlausibleChannelCount (parameters->ch_layout.nb_channels))
            || stream->time_base.num <= 0 || stream->time_base.den <= 0)
            return false;

        decoder = codec;

        if (! openDecoder())
            return false;

        packet = av_packet_alloc();
        frame = av_frame_alloc();

        if (packet == nullptr || frame == nullptr)
            return false;

        // The first frame tells the real format (a header may disagree with what decodes).
        if (! receiveFrame())
            return false;

        if (! isPlausibleRate (frame->sample_rate) || ! isPlausibleChannelCount (frame->ch_layout.nb_channels)
            || frame->best_effort_timestamp == AV_NOPTS_VALUE)
            return false;

        sampleRate = frame->sample_rate;
        numChannels = static_cast<unsigned int> (frame->ch_layout.nb_channels);
        firstTimestamp = toSamples (frame->best_effort_timestamp);

        integerOutput = isIntegerFormat (frame->format);
        usesFloatingPointData = ! integerOutput;
        bitsPerSample = 32;

        if (integerOutput)
        {
            const int raw = codecContext->bits_per_raw_sample;
            bitsPerSample = raw > 0 && raw <= 32 ? static_cast<unsigned int> (raw)
                                                 : static_cast<unsigned int> (8 * av_get_bytes_per_sample (static_cast<AVSampleFormat> (frame->format)));
        }

        channelWords.assign (numChannels, {});
        scratch.assign (numChannels, {});
        av_frame_unref (frame);

        readMetadata();

        // A file cut short, or with undecodable packets, is refused rather than read as the
        // shorter file it now holds.
        const auto length = findLength();

        if (length <= 0 || damaged || length + std::max (lengthSlackSamples, 2 * largestFrame) < statedLength())
            return false;

        lengthInSamples = length;
        resetBuffer();
        streamEnd = -1;
        return true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                           startSampleInFile, numSamples, lengthInSamples);
        damaged = false;

        const auto forwardLimit = static_cast<juce::int64> (sampleRate * forwardDecodeSeconds);
        int done = 0;

        while (done < numSamples)
        {
            const auto position = startSampleInFile + done;

            if (! covers (position) && (streamEnd < 0 || position < streamEnd))
            {
                const bool decodeForward = ! atEnd && bufferCount > 0 && position >= bufferEnd()
                                        && position - bufferEnd() <= forwardLimit;

                if (decodeForward)
                    reach (position);
                else
                    seekAndReach (position);
            }

            int count = 0;

            if (covers (position))
            {
                count = static_cast<int> (std::min<juce::int64> (numSamples - done, bufferEnd() - position));
                copyOut (destChannels, numDestChannels, startOffsetInDestBuffer + done, position, count);
            }
            else
            {
                // Nothing decodes here: silence up to where decoded audio resumes, if it does.
                const auto resume = bufferCount > 0 && bufferStart > position ? bufferStart
                                                                               : startSampleInFile + numSamples;
                count = static_cast<int> (std::min<juce::int64> (numSamples - done, resume - position));
                zeroOut (destChannels, numDestChannels, startOffsetInDestBuffer + done, count);
            }

            done += count;
        }

        if (! damaged)
            return true;

        // A failed read reads as silence: JUCE leaves integer words unconverted when it fails.
        zeroOut (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
        return false;
    }

private:
    StreamIo io;
    AVIOContext* avio = nullptr;
    AVFormatContext* formatContext = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codecContext = nullptr;
    const AVCodec* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;

    // What the resampler was set up for.
    int resamplerFormat = -1;
    int resamplerRate = 0;
    AVChannelLayout resamplerLayout {};

    juce::int64 firstTimestamp = 0; // samples on the stream's clock
    bool adtsStream = false;
    bool mpegStream = false;
    bool cafContainer = false;
    bool damaged = false;           // a packet was cut or failed to decode (in this read)
    juce::int64 largestFrame = 0;   // samples
    bool integerOutput = false;
    bool draining = false;
    bool atEnd = false;
    bool reachedEof = false;
    juce::int64 streamEnd = -1; // where the decoded audio ends, once a read got there

    // Decoded samples [bufferStart, bufferStart + bufferCount) as 32-bit words per channel
    // (floats or left-justified integers, as the reader reports).
    std::vector<std::vector<juce::int32>> channelWords;
    std::vector<std::vector<juce::int32>> scratch;
    juce::int64 bufferStart = 0;
    int bufferCount = 0;

    void close()
    {
        swr_free (&resampler);
        av_channel_layout_uninit (&resamplerLayout);
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codecContext);
        avformat_close_input (&formatContext);

        if (avio != nullptr)
        {
            av_freep (&avio->buffer);
            avio_context_free (&avio);
        }
    }

    bool openDecoder()
    {
        avcodec_free_context (&codecContext);
        codecContext = avcodec_alloc_context3 (decoder);

        if (codecContext == nullptr || avcodec_parameters_to_context (codecContext, stream->codecpar) < 0)
            return false;

        codecContext->thread_count = 1;
        codecContext->pkt_timebase = stream->time_base;
        return avcodec_open2 (codecContext, decoder, nullptr) >= 0;
    }

    juce::int64 toSamples (int64_t timestamp) const
    {
        return av_rescale_q_rnd (timestamp, stream->time_base, AVRational { 1, static_cast<int> (sampleRate) },
                                 static_cast<AVRounding> (AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    }

    int64_t toTimestamp (juce::int64 samples) const
    {
        return av_rescale_q_rnd (samples, AVRational { 1, static_cast<int> (sampleRate) }, stream->time_base,
                                 static_cast<AVRounding> (AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
    }

    void readMetadata()
    {
        for (const auto* dictionary : { formatContext->metadata, stream->metadata })
        {
            const AVDictionaryEntry* entry = nullptr;

            while ((entry = av_dict_get (dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr)
            {
                if (metadataValues.size() >= maxMetadataEntries)
                    return;

                const auto key = juce::String::fromUTF8 (entry->key);

                if (key.isEmpty() || metadataValues.containsKey (key))
                    continue;

                const auto bytes = static_cast<int> (strnlen (entry->value, maxMetadataValueBytes));
                metadataValues.set (key, juce::String::fromUTF8 (entry->value, bytes));
            }
        }
    }

    //==============================================================================
    // Decoding

    /** Reads packets of our stream into the decoder until it hands out a frame. False at the
        end of the stream, or after a long run of undecodable data. Notes any packet that was
        cut or failed to decode. */
    bool receiveFrame()
    {
        int errors = 0;

        for (;;)
        {
            const int received = avcodec_receive_frame (codecContext, frame);

            if (received == 0)
            {
                if (frame->nb_samples > 0)
                    return true;

                av_frame_unref (frame);
                continue;
            }

            if (received == AVERROR_EOF || draining)
            {
                reachedEof = received == AVERROR_EOF;
                return false;
            }

            if (received != AVERROR (EAGAIN))
            {
                damaged = true;

                if (++errors > maxConsecutiveErrors)
                    return false;

                continue;
            }

            if (const int read = av_read_frame (formatContext, packet); read < 0)
            {
                damaged = damaged || read != AVERROR_EOF;
                avcodec_send_packet (codecContext, nullptr);
                draining = true;
                continue;
            }

            if (packet->stream_index == streamIndex)
            {
                if ((packet->flags & AV_PKT_FLAG_CORRUPT) != 0 || (adtsStream && isCutAdtsFrame (*packet))
                    || (mpegStream && isCutMpegFrame (*packet)))
                    damaged = true;

                const int sent = avcodec_send_packet (codecContext, packet);

                if (sent < 0 && sent != AVERROR (EAGAIN))
                {
                    damaged = true;

                    if (++errors > maxConsecutiveErrors)
                    {
                        av_packet_unref (packet);
                        return false;
                    }
                }
            }

            av_packet_unref (packet);
        }
    }

    bool prepareResampler()
    {
        if (! isPlausibleRate (frame->sample_rate) || ! isPlausibleChannelCount (frame->ch_layout.nb_channels))
            return false;

        if (resampler != nullptr && resamplerFormat == frame->format && resamplerRate == frame->sample_rate
            && av_channel_layout_compare (&resamplerLayout, &frame->ch_layout) == 0)
            return true;

        swr_free (&resampler);
        av_channel_layout_uninit (&resamplerLayout);

        if (av_channel_layout_copy (&resamplerLayout, &frame->ch_layout) < 0)
            return false;

        AVChannelLayout outLayout {};

        if (frame->ch_layout.nb_channels == static_cast<int> (numChannels))
            av_channel_layout_copy (&outLayout, &frame->ch_layout);
        else
            av_channel_layout_default (&outLayout, static_cast<int> (numChannels));

        const auto outFormat = integerOutput ? AV_SAMPLE_FMT_S32P : AV_SAMPLE_FMT_FLTP;
        const int made = swr_alloc_set_opts2 (&resampler, &outLayout, outFormat, static_cast<int> (sampleRate),
                                              &frame->ch_layout, static_cast<AVSampleFormat> (frame->format),
                                              frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit (&outLayout);

        if (made < 0 || resampler == nullptr || swr_init (resampler) < 0)
        {
            swr_free (&resampler);
            return false;
        }

        resamplerFormat = frame->format;
        resamplerRate = frame->sample_rate;
        return true;
    }

    /** Decodes the next frame into the buffer. False at the end of the stream. */
    bool decodeNext()
    {
        if (atEnd)
            return false;

        reachedEof = false;

        if (! receiveFrame())
        {
            atEnd = true;

            if (reachedEof && bufferCount > 0)
                streamEnd = bufferEnd();

            return false;
        }

        largestFrame = std::max<juce::int64> (largestFrame, frame->nb_samples);

        if (isDeliveredAsIs())
        {
            // Planar floats (MP3, AAC) or 32-bit integers at the stream's rate and layout go
            // straight into the buffer.
            swr_free (&resampler);
            append (placeFrame(), frame->nb_samples, frame->extended_data);
        }
        else if (prepareResampler())
        {
            const int capacity = swr_get_out_samples (resampler, frame->nb_samples);

            if (capacity > 0)
            {
                uint8_t* out[FfmpegAudioFormat::maxChannels] {};

                for (size_t ch = 0; ch < scratch.size(); ++ch)
                {
                    scratch[ch].resize (static_cast<size_t> (capacity));
                    out[ch] = reinterpret_cast<uint8_t*> (scratch[ch].data());
                }

                const int converted = swr_convert (resampler, out, capacity,
                                                   const_cast<const uint8_t**> (frame->extended_data),
                                                   frame->nb_samples);

                if (converted > 0)
                    append (placeFrame(), converted, out);
            }
        }

        av_frame_unref (frame);
        return true;
    }

    /** Whether the frame just decoded is already in the words the reader delivers. */
    bool isDeliveredAsIs() const
    {
        const auto wanted = integerOutput ? AV_SAMPLE_FMT_S32P : AV_SAMPLE_FMT_FLTP;
        return frame->format == wanted && frame->sample_rate == static_cast<int> (sampleRate)
            && frame->ch_layout.nb_channels == static_cast<int> (numChannels);
    }

    /** The position of the frame just decoded: continues the buffer unless the timestamp
        shows a gap, or nothing precedes it since a seek. */
    juce::int64 placeFrame() const
    {
        const bool continues = bufferCount > 0;
        const auto expected = bufferEnd();

        if (frame->best_effort_timestamp == AV_NOPTS_VALUE)
            return continues ? expected : -1;

        const auto stamped = toSamples (frame->best_effort_timestamp) - firstTimestamp;

        if (continues && stamped <= expected + 1)
            return expected;

        return stamped;
    }

    /** Adds count decoded samples at the position, from one plane of 32-bit words per channel. */
    void append (juce::int64 position, int count, const uint8_t* const* planes)
    {
        if (position < 0 && position + count <= 0)
            return;

        int skip = 0;

        if (position < 0)
            skip = static_cast<int> (-position);

        if (bufferCount > 0 && position + skip != bufferEnd())
            bufferCount = 0;

        if (bufferCount == 0)
            bufferStart = position + skip;

        // Trimmed in bursts, so sequential decoding moves each sample about once.
        const int total = bufferCount + count - skip;
        const int keep = std::max (historySamples, count - skip);
        const int drop = total > 2 * keep ? total - keep : 0;

        for (size_t ch = 0; ch < channelWords.size(); ++ch)
        {
            auto& words = channelWords[ch];
            words.resize (static_cast<size_t> (bufferCount));
            words.erase (words.begin(), words.begin() + drop);
            const auto* source = reinterpret_cast<const juce::int32*> (planes[ch]);
            words.insert (words.end(), source + skip, source + count);
        }

        bufferStart += drop;
        bufferCount += count - skip - drop;
    }

    juce::int64 bufferEnd() const { return bufferStart + bufferCount; }

    bool covers (juce::int64 position) const
    {
        return bufferCount > 0 && position >= bufferStart && position < bufferEnd();
    }

    void resetBuffer()
    {
        bufferCount = 0;
        bufferStart = 0;
        atEnd = false;
    }

    /** Decodes forward until the buffer holds the position, the stream ends, or decoded audio
        resumes only after it. */
    void reach (juce::int64 position)
    {
        while (! covers (position) && ! (bufferCount > 0 && bufferStart > position))
            if (! decodeNext())
                return;
    }

    bool seekTo (juce::int64 position)
    {
        if (position <= 0)
            return rewind();

        if (av_seek_frame (formatContext, streamIndex, toTimestamp (firstTimestamp + position), AVSEEK_FLAG_BACKWARD) < 0)
            return false;

        avcodec_flush_buffers (codecContext);
        return restartDecoding();
    }

    /** Back to the stream's first packet (before any priming the container skips) with a
        fresh decoder, so the samples are those of the first decode, bit for bit. */
    bool rewind()
    {
        int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

        if (avformat_index_get_entries_count (stream) > 0)
            first = std::min (first, avformat_index_get_entry (stream, 0)->timestamp);

        if (av_seek_frame (formatContext, streamIndex, first, AVSEEK_FLAG_BACKWARD) < 0 || ! openDecoder())
            return false;

        return restartDecoding();
    }

    bool restartDecoding()
    {
        swr_free (&resampler);
        draining = false;
        resetBuffer();
        return true;
    }

    /** Seeks to a little before the position and decodes up to it; seeks further back when
        the container placed the seek after the position. */
    void seekAndReach (juce::int64 position)
    {
        for (juce::int64 preroll = seekPrerollSamples;; preroll *= 8)
        {
            const auto from = position - preroll;

            if (! seekTo (from))
            {
                if (from > 0)
                    continue;

                atEnd = true;
                return;
            }

            reach (position);

            const bool landedLate = ! covers (position) && bufferCount > 0 && bufferStart > position;

            if (! landedLate || from <= 0)
                return;
        }
    }

    /** The number of samples a full decode gives: decodes the tail from a little before the
        end the container reports, or the whole stream when that can't be trusted. */
    juce::int64 findLength()
    {
        juce::int64 reported = -1;

        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            reported = streamDurationSamples();
        else if (formatContext->duration != AV_NOPTS_VALUE && formatContext->duration > 0)
            reported = av_rescale (formatContext->duration, static_cast<int64_t> (sampleRate), AV_TIME_BASE);

        if (reported > 0)
        {
            const auto tailStart = reported - 2 * seekPrerollSamples;
            const auto end = decodeToEnd (tailStart);

            if (end > std::max<juce::int64> (0, tailStart))
                return end;
        }

        return decodeToEnd (0);
    }

    /** The end of the stream's duration in samples from the first decoded sample. */
    juce::int64 streamDurationSamples() const
    {
        const auto start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        return av_sat_sub64 (toSamples (av_sat_add64 (stream->duration, start)), firstTimestamp);
    }

    /** The length in samples that the container states, or -1 when it states none: an ADTS
        stream's duration, or a CAF one's without its data size, is only estimated from the
        file's size. */
    juce::int64 statedLength() const
    {
        juce::int64 stated = -1;

        if (formatContext->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE
            && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            stated = streamDurationSamples();

        // A CAF header counts the sample frames its data or packet table holds.
        if (cafContainer && stream->nb_frames > 0 && stream->codecpar->sample_rate > 0)
            stated = std::max<juce::int64> (stated, av_rescale (stream->nb_frames, static_cast<int64_t> (sampleRate),
                                                   stream->codecpar->sample_rate));

        return stated;
    }

    /** Seeks to the position and decodes to the end; returns the end of the last decoded
        audio, or -1. */
    juce::int64 decodeToEnd (juce::int64 from)
    {
        if (! seekTo (from))
            return -1;

        juce::int64 end = -1;

        while (decodeNext())
        {
            if (bufferCount > 0)
                end = std::max (end, bufferEnd());

            bufferCount = 0; // only the end matters here
        }

        return end;
    }

    void copyOut (int* const* dest, int numDest, int destOffset, juce::int64 position, int count) const
    {
        const auto offset = static_cast<size_t> (position - bufferStart);

        for (int ch = 0; ch < numDest; ++ch)
        {
            if (dest[ch] == nullptr)
                continue;

            if (ch < static_cast<int> (channelWords.size()))
                std::memcpy (dest[ch] + destOffset, channelWords[static_cast<size_t> (ch)].data() + offset,
                             static_cast<size_t> (count) * sizeof (int));
            else
                std::memset (dest[ch] + destOffset, 0, static_cast<size_t> (count) * sizeof (int));
        }
    }

    static void zeroOut (int* const* dest, int numDest, int destOffset, int count)
    {
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                std::memset (dest[ch] + destOffset, 0, static_cast<size_t> (count) * sizeof (int));
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FfmpegReader)
};

} // namespace

//==============================================================================
namespace
{
const char* formatNameOf (FfmpegAudioFormat::Family family)
{
    switch (family)
    {
        case FfmpegAudioFormat::Family::mp3: return "MP3 file";
        case FfmpegAudioFormat::Family::caf: return "CAF file";
        case FfmpegAudioFormat::Family::aac: break;
    }

    return "AAC file";
}

juce::StringArray extensionsOf (FfmpegAudioFormat::Family family)
{
    switch (family)
    {
        case FfmpegAudioFormat::Family::mp3: return { ".mp3" };
        case FfmpegAudioFormat::Family::caf: return { ".caf" };
        case FfmpegAudioFormat::Family::aac: break;
    }

    return { ".m4a", ".aac" };
}
} // namespace

FfmpegAudioFormat::FfmpegAudioFormat (Family familyToRead)
    : juce::AudioFormat (formatNameOf (familyToRead), extensionsOf (familyToRead)),
      family (familyToRead)
{
    silenceFfmpegOnce();
}

juce::Array<int> FfmpegAudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000 };
}

juce::Array<int> FfmpegAudioFormat::getPossibleBitDepths()
{
    return { 16, 24, 32 };
}

juce::AudioFormatReader* FfmpegAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                            bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<FfmpegReader> (sourceStream, getFormatName());

    if (reader->open (family))
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

} // namespace quenlis
