// The decoder of the audio codec module.
#include "platform/audio/ffmpeg/FfmpegAudio.h"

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
#include <vector>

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
// A stream may change its rate, sample format or channel layout between
// frames (a concatenated file, a broadcast recording): the resampler is set
// up again for each new shape, after handing on what it still holds.
class Converter {
public:
    Converter(const AudioDecodeOptions& options, QByteArray& out) : m_options(options), m_out(out) {}
    ~Converter() { av_channel_layout_uninit(&m_layout); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // False on a conversion error or when the cap is reached.
    bool add(const AVFrame* frame)
    {
        if (frame->nb_samples <= 0)
            return true;
        if (!frame->extended_data || frame->sample_rate <= 0 || frame->format < 0)
            return false;
        if (!m_swr || !sameShape(frame)) {
            if (!flush() || !setUp(frame))
                return false;
        }
        return convert(frame->extended_data, frame->nb_samples);
    }
    bool flush() { return !m_swr || convert(nullptr, 0); }
    // True once the size cap stopped the conversion (not an error in the file).
    bool capped() const { return m_capped; }

private:
    // The frame's layout, or the default one for its channel count when it
    // names none.
    static bool layoutOf(const AVFrame* frame, AVChannelLayout& layout)
    {
        if (frame->ch_layout.nb_channels <= 0)
            return false;
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
            return true;
        }
        return av_channel_layout_copy(&layout, &frame->ch_layout) >= 0;
    }

    bool sameShape(const AVFrame* frame) const
    {
        if (frame->sample_rate != m_rate || frame->format != m_format)
            return false;
        AVChannelLayout layout{};
        if (!layoutOf(frame, layout))
            return false;
        const bool same = av_channel_layout_compare(&layout, &m_layout) == 0;
        av_channel_layout_uninit(&layout);
        return same;
    }

    bool setUp(const AVFrame* frame)
    {
        m_swr.reset();
        av_channel_layout_uninit(&m_layout);
        if (!layoutOf(frame, m_layout))
            return false;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* swr = nullptr;
        const int r = swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, m_options.sampleRate, &m_layout,
                                          AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        if (r < 0 || !swr)
            return false;
        m_swr.reset(swr);
        if (swr_init(swr) < 0) {
            m_swr.reset();
            return false;
        }
        m_rate = frame->sample_rate;
        m_format = frame->format;
        return true;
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
        if (m_out.size() + qsizetype(n) * 2 > m_options.maximumBytes) {
            m_capped = true;
            return false;
        }
        const qsizetype at = m_out.size();
        m_out.resize(at + qsizetype(n) * 2);
        qToBigEndian<int16_t>(buffer.data(), n, m_out.data() + at);
        return true;
    }

    const AudioDecodeOptions& m_options;
    QByteArray& m_out;
    std::unique_ptr<SwrContext, SwrFreer> m_swr;
    AVChannelLayout m_layout{};
    int m_rate = 0;
    int m_format = -1;
    bool m_capped = false;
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

std::optional<double> ffmpegProbeDuration(const QString& path)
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

std::optional<DecodedPCM> ffmpegDecodeFirstTrack(const QString& path, const AudioDecodeOptions& options)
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
    // A packet the decoder refuses as not audio is passed over, as players
    // do: joined MP3 files carry their tags and info frames mid-stream, and a
    // damaged frame costs only its own samples. Any other error stops.
    auto drain = [&]() {
        while (true) {
            const int r = avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF || r == AVERROR_INVALIDDATA)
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
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            if ((sent < 0 && sent != AVERROR_INVALIDDATA) || !drain())
                failed = true;
        }
        av_packet_unref(packet.get());
    }
    if (!failed) {
        avcodec_send_packet(decoder.get(), nullptr);
        failed = !drain() || !converter.flush();
    }
    result.completed = !failed;
    result.decodeFailed = failed && !converter.capped();
    return result;
}

} // namespace davu
