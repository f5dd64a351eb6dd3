// The AAC writer of the audio codec module.
#include "platform/audio/ffmpeg/FfmpegAudio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace davu {

namespace {

// Puts the name of the failed step before FFmpeg's own text for the code, in the form "writing:
// reason".
QString ffmpegError(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(text));
}

} // namespace

// Turns 16-bit samples into an AAC file. append() passes them through resample() into the fifo,
// and drainFifo() cuts the fifo into frames of the size the encoder wants, which encode()
// compresses and writes to the container. finish() pushes out what each stage still holds and
// completes the file. createFfmpegAac() must have filled the pointers before either is called, and
// the object owns what they point to.
class FfmpegAacEncoder : public AacEncoder {
public:
    PcmFormat input;
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    SwrContext* swr = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    bool finished = false;
    // Set by the first append() or finish() that fails; both refuse further calls from then on.
    bool failed = false;
    // Timestamp of the next frame, counted in output samples: full frames of 1024 get 0, 1024,
    // 2048.
    int64_t nextPts = 0;
    int64_t outputSamples = 0; // resampled samples handed to the fifo

    // Also cleans up after a createFfmpegAac() that gave up halfway, so members may still be null;
    // the FFmpeg calls without a check here accept that. The file is closed before the context
    // that holds its handle is freed. No trailer is written here, only in finish().
    ~FfmpegAacEncoder() override
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (fifo)
            av_audio_fifo_free(fifo);
        swr_free(&swr);
        avcodec_free_context(&encoder);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends one frame (or the end, for null) and writes every packet out.
    Status<QString> encode(AVFrame* f)
    {
        int r = avcodec_send_frame(encoder, f);
        if (r < 0)
            return Status<QString>::failure(ffmpegError("encoding", r));
        while (true) {
            r = avcodec_receive_packet(encoder, packet);
            // EAGAIN means the encoder wants more input, and EOF that it is empty after the null
            // frame. Both are the normal way out.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return {};
            if (r < 0)
                return Status<QString>::failure(ffmpegError("encoding", r));
            // The container may choose its own stream time base when the header is written, so
            // timestamps are converted from the encoder's.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, ready for the
            // next receive.
            r = av_interleaved_write_frame(format, packet);
            if (r < 0)
                return Status<QString>::failure(ffmpegError("writing", r));
        }
    }

    // Encodes whole frames from the fifo; with `all`, the short rest too.
    Status<QString> drainFifo(bool all)
    {
        // An encoder that reports no fixed frame size gets blocks of 1024.
        const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
        // With 2500 samples and a frame size of 1024, two frames go out and 452 samples wait for
        // the next append(). With `all` they go out as a short last frame.
        while (av_audio_fifo_size(fifo) >= frameSize || (all && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(av_audio_fifo_size(fifo), frameSize);
            // The encoder may still hold a reference to the previous buffer, so each round drops
            // ours and allocates a new one. Unref also clears the fields, which is why they are
            // set again.
            av_frame_unref(frame);
            frame->nb_samples = n;
            frame->format = encoder->sample_fmt;
            frame->sample_rate = encoder->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
            int r = av_frame_get_buffer(frame, 0);
            if (r < 0)
                return Status<QString>::failure(ffmpegError("buffer", r));
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), n) < n)
                return Status<QString>::failure(QStringLiteral("buffer: short read"));
            frame->pts = nextPts;
            nextPts += n;
            if (auto s = encode(frame); !s)
                return s;
        }
        return {};
    }

    // Resamples input (null: the resampler's tail) into the fifo.
    Status<QString> resample(const uint8_t* const* in, int count)
    {
        // An upper bound that includes samples the resampler kept from earlier calls, so it can be
        // above zero even when count is 0.
        const int capacity = swr_get_out_samples(swr, count);
        if (capacity < 0)
            return Status<QString>::failure(ffmpegError("resampling", capacity));
        if (capacity == 0)
            return {};
        std::vector<float> buffer(size_t(capacity) + 32);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer.data())};
        // Returns the samples really produced, often fewer than the capacity; only these n go to
        // the fifo.
        const int n = swr_convert(swr, out, int(buffer.size()), const_cast<const uint8_t**>(in), count);
        if (n < 0)
            return Status<QString>::failure(ffmpegError("resampling", n));
        if (n > 0 && av_audio_fifo_write(fifo, reinterpret_cast<void**>(out), n) < n)
            return Status<QString>::failure(QStringLiteral("buffer: out of memory"));
        outputSamples += n;
        return {};
    }

    Status<QString> append(const int16_t* samples, qsizetype frames) override
    {
        if (finished || failed)
            return Status<QString>::failure(QStringLiteral("the file is closed"));
        if (frames <= 0)
            return {};
        // Mono float is planar and packed alike, so the fifo takes it as it is.
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
        Status<QString> s = resample(in, int(std::min<qsizetype>(frames, 1 << 24)));
        if (s)
            s = drainFifo(false);
        // A failure may leave samples lost between the stages, so the encoder does not carry on
        // after one.
        failed = !s;
        return s;
    }

    Status<QString> finish() override
    {
        if (finished || failed)
            return Status<QString>::failure(QStringLiteral("the file is closed"));
        // Set before the work starts, so that a second call is refused even if this one fails
        // midway.
        finished = true;
        // The order follows the data: the resampler's tail goes into the fifo, the fifo's short
        // rest into the encoder, and the null frame then brings out the encoder's last packets.
        // The trailer comes after all packets.
        Status<QString> s = resample(nullptr, 0);
        if (s)
            s = drainFifo(true);
        if (s)
            s = encode(nullptr);
        if (s) {
            if (const int r = av_write_trailer(format); r < 0)
                s = Status<QString>::failure(ffmpegError("trailer", r));
        }
        // The file is closed even when an earlier step failed, and that earlier error is the one
        // reported. The handle becomes null, so the destructor does not close it again.
        if (const int r = avio_closep(&format->pb); s && r < 0)
            s = Status<QString>::failure(ffmpegError("file", r));
        failed = !s;
        return s;
    }

    // Counts samples after resampling, so input still held in the resampler is missing until
    // finish() has flushed it.
    double secondsWritten() const override { return double(outputSamples) / AacFileWriter::outputRate; }
};

Result<std::unique_ptr<AacEncoder>, QString> createFfmpegAac(const QString& path, PcmFormat input)
{
    using R = Result<std::unique_ptr<AacEncoder>, QString>;
    static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
    Q_UNUSED(quiet);
    auto impl = std::make_unique<FfmpegAacEncoder>();
    impl->input = input;
    const QByteArray file = path.toUtf8();
    // The container is chosen by name, so the path's extension does not decide it.
    int r = avformat_alloc_output_context2(&impl->format, nullptr, "ipod", file.constData());
    if (r < 0 || !impl->format)
        return R::failure(ffmpegError("container", r));
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return R::failure(QStringLiteral("no AAC encoder"));
    impl->encoder = avcodec_alloc_context3(codec);
    impl->stream = avformat_new_stream(impl->format, nullptr);
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->encoder || !impl->stream || !impl->packet || !impl->frame)
        return R::failure(QStringLiteral("out of memory"));
    AVCodecContext* enc = impl->encoder;
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = AacFileWriter::outputRate;
    av_channel_layout_default(&enc->ch_layout, 1);
    enc->bit_rate = 96000;
    // One tick is one output sample, which lets nextPts advance by plain sample counts.
    enc->time_base = AVRational{1, AacFileWriter::outputRate};
    // Such containers keep the codec's setup data in their own header; the flag has to be set
    // before the encoder is opened.
    if (impl->format->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((r = avcodec_open2(enc, codec, nullptr)) < 0)
        return R::failure(ffmpegError("encoder", r));
    // Done after opening, when the encoder's setup data and frame size are known.
    if ((r = avcodec_parameters_from_context(impl->stream->codecpar, enc)) < 0)
        return R::failure(ffmpegError("encoder", r));
    impl->stream->time_base = enc->time_base;

    AVChannelLayout in;
    av_channel_layout_default(&in, input.channels);
    r = swr_alloc_set_opts2(&impl->swr, &enc->ch_layout, AV_SAMPLE_FMT_FLT, AacFileWriter::outputRate, &in, AV_SAMPLE_FMT_S16,
                            input.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (r < 0 || !impl->swr || (r = swr_init(impl->swr)) < 0)
        return R::failure(ffmpegError("resampler", r));
    // Room for four frames to begin with; FFmpeg enlarges the fifo when a write needs more.
    impl->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, 1, enc->frame_size > 0 ? enc->frame_size * 4 : 4096);
    if (!impl->fifo)
        return R::failure(QStringLiteral("out of memory"));

    // Opened last, so a missing codec or a resampler that cannot be set up leaves no file behind
    // and does not empty an existing one.
    if ((r = avio_open(&impl->format->pb, file.constData(), AVIO_FLAG_WRITE)) < 0)
        return R::failure(ffmpegError("file", r));
    if ((r = avformat_write_header(impl->format, nullptr)) < 0)
        return R::failure(ffmpegError("header", r));
    impl->headerWritten = true;
    return R(std::unique_ptr<AacEncoder>(std::move(impl)));
}

} // namespace davu
