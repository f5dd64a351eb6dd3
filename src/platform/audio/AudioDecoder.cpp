#include "platform/audio/AudioDecoder.h"

#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <memory>

namespace davu {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Converts frames to mono s16 at the target rate and appends them big-endian.
class Converter {
public:
    Converter(const AudioDecodeOptions& options, QByteArray& out) : m_options(options), m_out(out) {}

    // False on a conversion error or when the cap is reached.
    bool add(const AVFrame* frame)
    {
        if (!m_swr && !setUp(frame))
            return false;
        return convert(frame->extended_data, frame->nb_samples);
    }
    bool flush() { return !m_swr || convert(nullptr, 0); }

private:
    bool setUp(const AVFrame* frame)
    {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        AVChannelLayout in;
        if (frame->ch_layout.nb_channels > 0) {
            if (av_channel_layout_copy(&in, &frame->ch_layout) < 0)
                return false;
        } else {
            av_channel_layout_default(&in, 1);
        }
        SwrContext* swr = nullptr;
        const int r = swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, m_options.sampleRate, &in,
                                          AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (r < 0 || !swr)
            return false;
        m_swr.reset(swr);
        return swr_init(swr) >= 0;
    }

    bool convert(uint8_t* const* input, int count)
    {
        const int capacity = swr_get_out_samples(m_swr.get(), count);
        if (capacity < 0)
            return false;
        if (capacity == 0)
            return true;
        std::vector<int16_t> buffer(size_t(capacity) + 16);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer.data())};
        const int n = swr_convert(m_swr.get(), out, int(buffer.size()), const_cast<const uint8_t**>(input), count);
        if (n < 0)
            return false;
        if (m_out.size() + qsizetype(n) * 2 > m_options.maximumBytes)
            return false;
        const qsizetype at = m_out.size();
        m_out.resize(at + qsizetype(n) * 2);
        qToBigEndian<int16_t>(buffer.data(), n, m_out.data() + at);
        return true;
    }

    const AudioDecodeOptions& m_options;
    QByteArray& m_out;
    std::unique_ptr<SwrContext, SwrFreer> m_swr;
};

// The file opened with its streams read; none when FFmpeg cannot read it.
std::unique_ptr<AVFormatContext, FormatCloser> openWithStreamInfo(const QString& path)
{
    // FFmpeg's own notes about odd files would only clutter the log.
    static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
    Q_UNUSED(quiet);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return nullptr;
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return nullptr;
    return format;
}

} // namespace

std::optional<double> AudioDecoder::probeDuration(const QString& path)
{
    auto format = openWithStreamInfo(path);
    if (!format)
        return std::nullopt;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (!avcodec_find_decoder(stream->codecpar->codec_id))
            return std::nullopt;
        double seconds = 0;
        if (stream->duration > 0 && stream->time_base.den > 0)
            seconds = double(stream->duration) * av_q2d(stream->time_base);
        else if (format->duration > 0)
            seconds = double(format->duration) / AV_TIME_BASE;
        return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    }
    return std::nullopt;
}

std::optional<DecodedPCM> AudioDecoder::decodeFirstTrack(const QString& path, const AudioDecodeOptions& options)
{
    if (options.sampleRate < 1)
        return std::nullopt;
    auto format = openWithStreamInfo(path);
    if (!format)
        return std::nullopt;

    int index = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            index = int(i);
            break;
        }
    }
    if (index < 0)
        return std::nullopt;
    const AVCodecParameters* params = format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(params->codec_id);
    if (!codec)
        return std::nullopt;
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), params) < 0
        || avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return std::nullopt;

    DecodedPCM result;
    Converter converter(options, result.samples);
    bool failed = false;
    auto drain = [&]() {
        while (true) {
            const int r = avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return false;
            const bool ok = converter.add(frame.get());
            av_frame_unref(frame.get());
            if (!ok)
                return false;
        }
    };
    while (!failed) {
        const int r = av_read_frame(format.get(), packet.get());
        if (r == AVERROR_EOF)
            break;
        if (r < 0) {
            failed = true;
            break;
        }
        if (packet->stream_index == index) {
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0 || !drain())
                failed = true;
        }
        av_packet_unref(packet.get());
    }
    if (!failed) {
        avcodec_send_packet(decoder.get(), nullptr);
        failed = !drain() || !converter.flush();
    }
    result.completed = !failed;
    return result;
}

} // namespace davu
