#include "engine/media/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <utility>

#include "engine/io/Settings.h"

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
struct ResampleDeleter {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
struct DictionaryDeleter {
  void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

// What is opened. The demuxers by their full FFmpeg names; the decoders by name, FFmpeg's own and
// the Debian build's library ones. Everything else (GIF, MPEG-TS, images, raw streams, network
// protocols, playlists that name other files) is refused however the file is named.
constexpr std::array<std::string_view, 2> kDemuxers = {"mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm"};
constexpr const char* kDemuxerList = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm";
constexpr const char* kDecoderList =
    "h264,hevc,mpeg4,vp8,vp9,libvpx,libvpx-vp9,av1,libdav1d,libaom-av1,"
    "aac,aac_fixed,mp3,mp3float,opus,libopus,vorbis,libvorbis,flac";
constexpr const char* kProtocolList = "file";

bool Listed(std::string_view name, std::string_view list) {
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (list.substr(0, comma) == name) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// What a decoder may allocate for one picture buffer: a backstop against a bitstream that claims
// far more than its header, with room for the padded scratch buffers some decoders make (a 64 x 48
// MPEG-4 picture asks for 192 x 280). Each decoded frame is held to the limit itself.
std::int64_t DecoderPixelLimit(const ImageLimits& limits) { return 4 * limits.maxPixels + 1'000'000; }

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// Below this much queued sound the worker reads for the sound before decoding more pictures.
constexpr double kAudioLowSeconds = 0.2;
// Picture packets held while reading ahead for the sound; a file whose sound lags its picture by
// more than this plays with gaps rather than growing without bound.
constexpr std::size_t kMaxQueuedPackets = 512;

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
  bool demuxerDone = false;  // no more packets
  bool drainSent = false;    // the video decoder was told the input ended
  bool decoderDone = false;
  std::deque<PacketPtr> videoPackets;  // read while filling the sound, not decoded yet

  // The sound, when there is a voice and the file has a decodable audio stream.
  std::unique_ptr<AVCodecContext, CodecDeleter> audio;
  std::unique_ptr<SwrContext, ResampleDeleter> resample;
  std::unique_ptr<AVFrame, FrameDeleter> audioFrame;
  int audioStream = -1;
  AVRational audioTimeBase{0, 1};
  double startSeconds = 0.0;  // the picture's first time; sound times are counted from it
  std::vector<float> converted;
};

ImageLimits VideoLimits::FromSettings() {
  ImageLimits limits;
  limits.maxSide = std::max(1, Settings::GetInt(kMaxSideSetting, kDefaultMaxSide));
  limits.maxPixels =
      std::max(1, Settings::GetInt(kMaxMegapixelsSetting, kDefaultMaxMegapixels)) * std::int64_t{1000000};
  return limits;
}

VideoDecoder::VideoDecoder(std::string path, std::shared_ptr<AudioVoice> voice, std::optional<ImageLimits> limits)
    : path_(std::move(path)), voice_(std::move(voice)), limits_(limits ? *limits : VideoLimits::FromSettings()) {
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
    if (voice_) voice_->Clear();
  }
  wake_.notify_all();
}

int VideoDecoder::Interrupt(void* self) { return static_cast<VideoDecoder*>(self)->cancelFlag_.load() ? 1 : 0; }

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
  const bool hasPicture = codec.stream >= 0;

  std::optional<Frame> first;
  if (hasPicture) {
    first = DecodeNext(codec, 0);
    if (cancelFlag_.load()) return;
    if (!first) {
      std::lock_guard lock(mutex_);
      if (status_ == Status::Failed) return;  // refused while decoding, with its own reason
    }
    if (!first) return Fail("the file holds no decodable picture");
  }

  const AVStream* stream = codec.format->streams[hasPicture ? codec.stream : codec.audioStream];
  Info info;
  info.hasAudio = codec.audio != nullptr;
  info.width = codec.width;
  info.height = codec.height;
  if (hasPicture) {
    const AVRational rate = av_guess_frame_rate(codec.format.get(), codec.format->streams[codec.stream], nullptr);
    info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
  }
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
    if (first) queue_.push_back(std::move(*first));
  }

  for (;;) {
    std::uint64_t generation = 0;
    bool wantPicture = false;
    {
      std::unique_lock lock(mutex_);
      const auto ready = [&] {
        return cancel_ || rewindRequested_ || (hasPicture && !endOfStream_ && queue_.size() < kQueueCapacity) ||
               AudioWanted(codec);
      };
      if (codec.audio) {
        // The device drains the sound on its own thread, which wakes no one: look again soon.
        wake_.wait_for(lock, std::chrono::milliseconds(10), ready);
      } else {
        wake_.wait(lock, ready);
      }
      if (cancel_) return;
      if (rewindRequested_) {
        rewindRequested_ = false;
        lock.unlock();
        if (!SeekToStart(codec)) return;
        if (codec.context) avcodec_flush_buffers(codec.context.get());
        if (codec.audio) {
          avcodec_flush_buffers(codec.audio.get());
          swr_close(codec.resample.get());
          swr_init(codec.resample.get());
        }
        codec.videoPackets.clear();
        codec.demuxerDone = false;
        codec.drainSent = false;
        codec.decoderDone = false;
        codec.lastTime = -1.0;
        continue;
      }
      if (!ready()) continue;
      generation = generation_;
      wantPicture = hasPicture && !endOfStream_ && queue_.size() < kQueueCapacity;
      const bool wantSound = AudioWanted(codec);
      if (wantSound && (!wantPicture || voice_->BufferedSeconds() < kAudioLowSeconds)) {
        lock.unlock();
        ReadPacket(codec, generation);
        if (!hasPicture && codec.demuxerDone) {
          // A file of sound alone ends with its last packet.
          std::lock_guard ended(mutex_);
          if (generation == generation_) endOfStream_ = true;
        }
        continue;
      }
      if (!wantPicture) continue;
    }

    std::optional<Frame> next = DecodeNext(codec, generation);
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

bool VideoDecoder::AudioWanted(const Codec& codec) const {
  return codec.audio && !codec.demuxerDone && codec.videoPackets.size() < kMaxQueuedPackets &&
         voice_->BufferedSeconds() < kAudioAheadSeconds;
}

bool VideoDecoder::Open(Codec& codec) {
  AVFormatContext* format = avformat_alloc_context();
  if (format == nullptr) {
    Fail("out of memory");
    return false;
  }
  format->interrupt_callback.callback = &VideoDecoder::Interrupt;
  format->interrupt_callback.opaque = this;
  AVDictionary* raw = nullptr;
  av_dict_set(&raw, "format_whitelist", kDemuxerList, 0);
  av_dict_set(&raw, "codec_whitelist", kDecoderList, 0);
  av_dict_set(&raw, "protocol_whitelist", kProtocolList, 0);
  std::unique_ptr<AVDictionary, DictionaryDeleter> options(raw);
  // The protocol named, so that a name with a colon is never taken for another protocol. On
  // failure avformat_open_input frees the context itself.
  const std::string url = "file:" + path_;
  raw = options.release();
  int rc = avformat_open_input(&format, url.c_str(), nullptr, &raw);
  options.reset(raw);
  if (rc < 0) {
    Fail("cannot open the file: " + AvError(rc));
    return false;
  }
  codec.format.reset(format);
  if (format->iformat == nullptr ||
      std::find(kDemuxers.begin(), kDemuxers.end(), std::string_view(format->iformat->name)) == kDemuxers.end()) {
    Fail("not a video format that is played");
    return false;
  }
  // Every picture the container announces is checked before the stream probe below decodes any.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* parameters = format->streams[i]->codecpar;
    if (parameters->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if ((parameters->width != 0 || parameters->height != 0) && !limits_.Allows(parameters->width, parameters->height)) {
      Fail("the video is " + SizeText(parameters->width, parameters->height) + ", larger than allowed");
      return false;
    }
  }
  // The probe may decode a few frames: each stream's decoder is held to the limits too.
  std::vector<AVDictionary*> probeOptions(format->nb_streams, nullptr);
  for (AVDictionary*& entry : probeOptions) {
    av_dict_set_int(&entry, "max_pixels", DecoderPixelLimit(limits_), 0);
    av_dict_set(&entry, "codec_whitelist", kDecoderList, 0);
  }
  rc = avformat_find_stream_info(format, probeOptions.empty() ? nullptr : probeOptions.data());
  for (AVDictionary*& entry : probeOptions) av_dict_free(&entry);
  if (rc < 0) {
    Fail("cannot read the stream information: " + AvError(rc));
    return false;
  }
  if (!OpenVideo(codec)) return false;
  if (voice_) OpenAudio(codec);
  if (codec.stream < 0 && codec.audio == nullptr) {
    Fail("the file holds no video stream");
    return false;
  }
  // Only the chosen streams' packets are read.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const int index = static_cast<int>(i);
    if (index != codec.stream && index != codec.audioStream) {
      format->streams[i]->discard = AVDISCARD_ALL;
    }
  }
  return true;
}

// A file without a picture stream is not refused here: it may still play its sound.
bool VideoDecoder::OpenVideo(Codec& codec) {
  AVFormatContext* format = codec.format.get();
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (index == AVERROR_STREAM_NOT_FOUND) return true;
  if (index < 0 || decoder == nullptr || !Listed(decoder->name, kDecoderList)) {
    Fail("no decoder for the video stream");
    return false;
  }
  AVStream* stream = format->streams[index];
  if (!limits_.Allows(stream->codecpar->width, stream->codecpar->height)) {
    Fail("the video is " + SizeText(stream->codecpar->width, stream->codecpar->height) + ", larger than allowed");
    return false;
  }
  codec.stream = index;
  codec.context.reset(avcodec_alloc_context3(decoder));
  if (!codec.context) {
    Fail("out of memory");
    return false;
  }
  int rc = avcodec_parameters_to_context(codec.context.get(), stream->codecpar);
  // No frame beyond the limits is ever allocated, whatever the bitstream says later.
  codec.context->max_pixels = DecoderPixelLimit(limits_);
  if (rc >= 0) rc = avcodec_open2(codec.context.get(), decoder, nullptr);
  if (rc < 0) {
    Fail("cannot open the video decoder: " + AvError(rc));
    return false;
  }
  codec.timeBase = stream->time_base;
  codec.startPts = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  codec.startSeconds = static_cast<double>(codec.startPts) * av_q2d(codec.timeBase);
  const AVRational rate = av_guess_frame_rate(format, stream, nullptr);
  if (rate.num > 0 && rate.den > 0) codec.frameDuration = 1.0 / av_q2d(rate);
  return true;
}

bool VideoDecoder::SeekToStart(Codec& codec) {
  const int stream = codec.stream >= 0 ? codec.stream : codec.audioStream;
  const AVStream* chosen = codec.format->streams[stream];
  const std::int64_t start = chosen->start_time != AV_NOPTS_VALUE ? chosen->start_time : 0;
  const int sought = av_seek_frame(codec.format.get(), stream, start, AVSEEK_FLAG_BACKWARD);
  if (sought < 0) {
    Fail("cannot return to the start: " + AvError(sought));
    return false;
  }
  return true;
}

// A sound that cannot be decoded leaves the video silent; it is not a failure of the video.
void VideoDecoder::OpenAudio(Codec& codec) {
  AVFormatContext* format = codec.format.get();
  const AVCodec* decoder = nullptr;
  const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, codec.stream, &decoder, 0);
  if (index < 0 || decoder == nullptr || !Listed(decoder->name, kDecoderList)) return;
  std::unique_ptr<AVCodecContext, CodecDeleter> context(avcodec_alloc_context3(decoder));
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  if (!context || !frame) return;
  if (avcodec_parameters_to_context(context.get(), format->streams[index]->codecpar) < 0 ||
      avcodec_open2(context.get(), decoder, nullptr) < 0) {
    return;
  }
  AVChannelLayout in{};
  if (context->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&in, context->ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&in, &context->ch_layout) < 0) {
    return;
  }
  if (in.nb_channels <= 0 || context->sample_rate <= 0) {
    av_channel_layout_uninit(&in);
    return;
  }
  AVChannelLayout out{};
  av_channel_layout_default(&out, voice_->channels());
  SwrContext* resample = nullptr;
  const int rc = swr_alloc_set_opts2(&resample, &out, AV_SAMPLE_FMT_FLT, voice_->rate(), &in, context->sample_fmt,
                                     context->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  std::unique_ptr<SwrContext, ResampleDeleter> owned(resample);
  if (rc < 0 || !owned || swr_init(owned.get()) < 0) {
    return;
  }
  codec.audio = std::move(context);
  codec.audioFrame = std::move(frame);
  codec.resample = std::move(owned);
  codec.audioStream = index;
  codec.audioTimeBase = format->streams[index]->time_base;
  if (codec.stream < 0) {
    // Sound alone: its times count from its own start.
    const AVStream* stream = format->streams[index];
    codec.startSeconds = stream->start_time != AV_NOPTS_VALUE
                             ? static_cast<double>(stream->start_time) * av_q2d(stream->time_base)
                             : 0.0;
  }
}

void VideoDecoder::ReadPacket(Codec& codec, std::uint64_t generation) {
  AVPacket* packet = codec.packet.get();
  if (av_read_frame(codec.format.get(), packet) < 0) {
    // End of file, or a damaged tail: either way no more packets.
    codec.demuxerDone = true;
    if (codec.audio) {
      DecodeAudio(codec, nullptr, generation);
      std::lock_guard lock(mutex_);
      if (generation == generation_) voice_->MarkEnded();
    }
    return;
  }
  if (packet->stream_index == codec.stream) {
    PacketPtr queued(av_packet_alloc());
    if (queued) {
      av_packet_move_ref(queued.get(), packet);
      codec.videoPackets.push_back(std::move(queued));
    }
  } else if (packet->stream_index == codec.audioStream) {
    DecodeAudio(codec, packet, generation);
  }
  av_packet_unref(packet);
}

void VideoDecoder::DecodeAudio(Codec& codec, const AVPacket* packet, std::uint64_t generation) {
  AVCodecContext* context = codec.audio.get();
  AVFrame* frame = codec.audioFrame.get();
  // A damaged packet is skipped; the sound goes on with the next one.
  if (avcodec_send_packet(context, packet) < 0 && packet != nullptr) return;
  const auto push = [&](int frames, double time) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    if (cancel_ || generation != generation_) return;
    voice_->Push(codec.converted.data(), static_cast<std::size_t>(frames), time);
  };
  const std::size_t channels = static_cast<std::size_t>(voice_->channels());
  while (avcodec_receive_frame(context, frame) == 0) {
    double time = 0.0;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
      time = static_cast<double>(frame->best_effort_timestamp) * av_q2d(codec.audioTimeBase) - codec.startSeconds;
    }
    const int capacity = swr_get_out_samples(codec.resample.get(), frame->nb_samples);
    if (capacity > 0) {
      codec.converted.resize(static_cast<std::size_t>(capacity) * channels);
      auto* out = reinterpret_cast<std::uint8_t*>(codec.converted.data());
      const int got = swr_convert(codec.resample.get(), &out, capacity,
                                  const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
      push(got, time);
    }
    av_frame_unref(frame);
  }
  if (packet == nullptr) {
    // What the resampler still holds back.
    const int capacity = swr_get_out_samples(codec.resample.get(), 0);
    if (capacity > 0) {
      codec.converted.resize(static_cast<std::size_t>(capacity) * channels);
      auto* out = reinterpret_cast<std::uint8_t*>(codec.converted.data());
      push(swr_convert(codec.resample.get(), &out, capacity, nullptr, 0), 0.0);
    }
  }
}

std::optional<VideoDecoder::Frame> VideoDecoder::DecodeNext(Codec& codec, std::uint64_t generation) {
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
    if (!codec.videoPackets.empty()) {
      // A damaged packet is skipped; the decoder recovers at the next key frame.
      avcodec_send_packet(context, codec.videoPackets.front().get());
      codec.videoPackets.pop_front();
      continue;
    }
    if (codec.demuxerDone) {
      if (!codec.drainSent) {
        // Draining hands out the frames the decoder still holds back.
        codec.drainSent = true;
        avcodec_send_packet(context, nullptr);
        continue;
      }
      // Draining never asks for more input; a decoder that does is finished.
      codec.decoderDone = true;
      break;
    }
    ReadPacket(codec, generation);
  }
  return std::nullopt;
}

bool VideoDecoder::ToRgba(Codec& codec, Frame& out) {
  const AVFrame* frame = codec.frame.get();
  if (frame->width <= 0 || frame->height <= 0 || frame->format < 0) return false;
  if (!limits_.Allows(frame->width, frame->height)) {
    Fail("a frame is " + SizeText(frame->width, frame->height) + ", larger than allowed");
    codec.decoderDone = true;
    return false;
  }
  if (codec.width == 0) {
    codec.width = frame->width;
    codec.height = frame->height;
  }
  codec.scale.reset(sws_getCachedContext(codec.scale.release(), frame->width, frame->height,
                                         static_cast<AVPixelFormat>(frame->format), codec.width, codec.height,
                                         AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
  if (!codec.scale) return false;
  out.rgba.resize(static_cast<std::size_t>(codec.width) * static_cast<std::size_t>(codec.height) * 4u);
  std::uint8_t* planes[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {codec.width * 4, 0, 0, 0};
  sws_scale(codec.scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
  return true;
}

}  // namespace engine
