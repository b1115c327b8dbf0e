#include "engine/media/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <utility>

namespace engine {

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void QuietLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

struct FormatDeleter {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

}  // namespace

// Everything FFmpeg owns for one open file; lives on the worker thread only.
struct VideoDecoder::Codec {
  std::unique_ptr<AVFormatContext, FormatDeleter> format;
  std::unique_ptr<AVCodecContext, CodecDeleter> context;
  std::unique_ptr<AVFrame, FrameDeleter> frame{av_frame_alloc()};
  std::unique_ptr<AVPacket, PacketDeleter> packet{av_packet_alloc()};
  std::unique_ptr<SwsContext, ScaleDeleter> scale;
  int stream = -1;
  AVRational timeBase{0, 1};
  std::int64_t startPts = 0;
  double frameDuration = 0.04;
  double lastTime = -1.0;
  int width = 0;  // output size, fixed by the first frame
  int height = 0;
  bool demuxerDone = false;  // no more packets; the decoder is being drained
  bool decoderDone = false;
};

VideoDecoder::VideoDecoder(std::string path) : path_(std::move(path)) {
  QuietLibraryLog();
  worker_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
  {
    std::lock_guard lock(mutex_);
    cancel_ = true;
  }
  cancelFlag_.store(true);
  wake_.notify_all();
  worker_.join();
}

VideoDecoder::Status VideoDecoder::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::optional<VideoDecoder::Info> VideoDecoder::info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

std::string VideoDecoder::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::optional<VideoDecoder::Frame> VideoDecoder::TakeFrameFor(double t) {
  std::optional<Frame> due;
  {
    std::lock_guard lock(mutex_);
    while (!queue_.empty() && queue_.front().time <= t) {
      due = std::move(queue_.front());
      queue_.pop_front();
    }
  }
  if (due) wake_.notify_all();
  return due;
}

bool VideoDecoder::Finished() const {
  std::lock_guard lock(mutex_);
  return endOfStream_ && queue_.empty() && !rewindRequested_;
}

void VideoDecoder::Rewind() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    endOfStream_ = false;
    rewindRequested_ = true;
    ++generation_;
  }
  wake_.notify_all();
}

int VideoDecoder::Interrupt(void* self) {
  return static_cast<VideoDecoder*>(self)->cancelFlag_.load() ? 1 : 0;
}

void VideoDecoder::Fail(std::string reason) {
  std::lock_guard lock(mutex_);
  if (cancel_) return;
  status_ = Status::Failed;
  error_ = std::move(reason);
  queue_.clear();
}

void VideoDecoder::Run() {
  Codec codec;
  if (!codec.frame || !codec.packet) return Fail("out of memory");
  if (!Open(codec)) return;

  std::optional<Frame> first = DecodeNext(codec);
  if (cancelFlag_.load()) return;
  if (!first) return Fail("the file holds no decodable picture");

  const AVStream* stream = codec.format->streams[codec.stream];
  Info info;
  info.width = codec.width;
  info.height = codec.height;
  const AVRational rate = av_guess_frame_rate(codec.format.get(), codec.format->streams[codec.stream],
                                              nullptr);
  info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
  if (stream->duration != AV_NOPTS_VALUE) {
    info.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  } else if (codec.format->duration != AV_NOPTS_VALUE) {
    info.duration = static_cast<double>(codec.format->duration) / AV_TIME_BASE;
  }
  {
    std::lock_guard lock(mutex_);
    if (cancel_) return;
    info_ = info;
    status_ = Status::Ready;
    queue_.push_back(std::move(*first));
  }

  for (;;) {
    std::uint64_t generation = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] {
        return cancel_ || rewindRequested_ || (!endOfStream_ && queue_.size() < kQueueCapacity);
      });
      if (cancel_) return;
      if (rewindRequested_) {
        rewindRequested_ = false;
        lock.unlock();
        const int sought = av_seek_frame(codec.format.get(), codec.stream, codec.startPts,
                                         AVSEEK_FLAG_BACKWARD);
        if (sought < 0) return Fail("cannot return to the start: " + AvError(sought));
        avcodec_flush_buffers(codec.context.get());
        codec.demuxerDone = false;
        codec.decoderDone = false;
        codec.lastTime = -1.0;
        continue;
      }
      generation = generation_;
    }

    std::optional<Frame> next = DecodeNext(codec);
    std::lock_guard lock(mutex_);
    if (cancel_) return;
    if (generation != generation_) continue;  // a rewind came in while decoding
    if (next) {
      queue_.push_back(std::move(*next));
    } else {
      endOfStream_ = true;
    }
  }
}

bool VideoDecoder::Open(Codec& codec) {
  AVFormatContext* format = avformat_alloc_context();
  if (format == nullptr) {
    Fail("out of memory");
    return false;
  }
  format->interrupt_callback.callback = &VideoDecoder::Interrupt;
  format->interrupt_callback.opaque = this;
  // On failure avformat_open_input frees the context itself.
  int rc = avformat_open_input(&format, path_.c_str(), nullptr, nullptr);
  if (rc < 0) {
    Fail("cannot open the file: " + AvError(rc));
    return false;
  }
  codec.format.reset(format);

  rc = avformat_find_stream_info(format, nullptr);
  if (rc < 0) {
    Fail("cannot read the stream information: " + AvError(rc));
    return false;
  }
  const AVCodec* decoder = nullptr;
  codec.stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (codec.stream < 0 || decoder == nullptr) {
    Fail(codec.stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for the video stream"
                                                    : "the file holds no video stream");
    return false;
  }
  AVStream* stream = format->streams[codec.stream];
  codec.context.reset(avcodec_alloc_context3(decoder));
  if (!codec.context) {
    Fail("out of memory");
    return false;
  }
  rc = avcodec_parameters_to_context(codec.context.get(), stream->codecpar);
  if (rc >= 0) rc = avcodec_open2(codec.context.get(), decoder, nullptr);
  if (rc < 0) {
    Fail("cannot open the video decoder: " + AvError(rc));
    return false;
  }
  // Only the chosen stream's packets are read.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != codec.stream) format->streams[i]->discard = AVDISCARD_ALL;
  }
  codec.timeBase = stream->time_base;
  codec.startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
  if (rate.num > 0 && rate.den > 0) codec.frameDuration = 1.0 / av_q2d(rate);
  return true;
}

std::optional<VideoDecoder::Frame> VideoDecoder::DecodeNext(Codec& codec) {
  AVCodecContext* context = codec.context.get();
  while (!codec.decoderDone && !cancelFlag_.load()) {
    const int received = avcodec_receive_frame(context, codec.frame.get());
    if (received == 0) {
      Frame out;
      const std::int64_t pts = codec.frame->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE) {
        out.time = static_cast<double>(pts - codec.startPts) * av_q2d(codec.timeBase);
      } else {
        out.time = codec.lastTime < 0.0 ? 0.0 : codec.lastTime + codec.frameDuration;
      }
      if (out.time < 0.0) out.time = 0.0;
      const bool converted = ToRgba(codec, out);
      av_frame_unref(codec.frame.get());
      if (!converted) continue;
      codec.lastTime = out.time;
      return out;
    }
    if (received == AVERROR_EOF) {
      codec.decoderDone = true;
      break;
    }
    if (received != AVERROR(EAGAIN)) {
      // A broken stream ends here; what was decoded so far still plays.
      codec.decoderDone = true;
      break;
    }
    if (codec.demuxerDone) {
      // Draining never asks for more input; a decoder that does is finished.
      codec.decoderDone = true;
      break;
    }
    const int read = av_read_frame(codec.format.get(), codec.packet.get());
    if (read < 0) {
      // End of file, or a damaged tail: either way no more packets. Draining hands out the frames
      // the decoder still holds back.
      codec.demuxerDone = true;
      avcodec_send_packet(context, nullptr);
      continue;
    }
    if (codec.packet->stream_index == codec.stream) {
      // A damaged packet is skipped; the decoder recovers at the next key frame.
      avcodec_send_packet(context, codec.packet.get());
    }
    av_packet_unref(codec.packet.get());
  }
  return std::nullopt;
}

bool VideoDecoder::ToRgba(Codec& codec, Frame& out) {
  const AVFrame* frame = codec.frame.get();
  if (frame->width <= 0 || frame->height <= 0 || frame->format < 0) return false;
  if (codec.width == 0) {
    codec.width = frame->width;
    codec.height = frame->height;
  }
  codec.scale.reset(sws_getCachedContext(codec.scale.release(), frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), codec.width,
                                         codec.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                         nullptr, nullptr));
  if (!codec.scale) return false;
  out.rgba.resize(static_cast<std::size_t>(codec.width) * static_cast<std::size_t>(codec.height) *
                  4u);
  std::uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {codec.width * 4, 0, 0, 0};
  sws_scale(codec.scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
  return true;
}

}  // namespace engine
