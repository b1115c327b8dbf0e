#pragma once
// Decodes one video file on a worker thread into RGBA frames, and its sound into an audio voice.
//
// The constructor starts the worker, which opens the file, decodes the first frame and then reports
// Ready (or Failed with a reason). From then on it keeps a few frames decoded ahead in a mailbox;
// the main thread takes "the frame for time t" on its own clock. The worker never logs and never
// touches engine objects: everything it learns is read through this class on the caller's thread.
//
// Sound: given a voice, the worker also decodes the file's audio stream (when it has one), resampled
// to the voice's format, and keeps about half a second of it queued ahead of the device; packets of
// the picture read meanwhile wait in a queue of their own. Without a voice, or without an audio
// stream, nothing but the picture is decoded. A file with sound and no picture (given a voice) is
// Ready with a size of 0 x 0: it plays its sound and never yields a frame.
//
// What is opened: only local files, only the containers and codecs the application plays (MP4 and
// QuickTime, Matroska and WebM; H.264, H.265, MPEG-4 part 2, VP8, VP9 and AV1 pictures; AAC, MP3,
// Opus, Vorbis and FLAC sound), whatever the file's name or content claims to be. A picture larger
// than the limits (VideoLimits, read when the decoder is made) is refused from the stream's header
// before any frame is decoded, and no decoder is allowed a frame beyond them; a refused file Fails
// like a missing one.
//
// Cancellation is immediate: the destructor stops the worker (blocking network or file calls are
// interrupted) and joins it; nothing decoded afterwards is visible to anyone.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/AudioOutput.h"
#include "engine/media/Texture2D.h"

struct AVPacket;

namespace engine {

// The largest video picture played; a megapixel is 1,000,000 pixels. Each decoded frame costs
// width * height * 4 bytes, and a few are queued.
struct VideoLimits {
  static constexpr int kDefaultMaxSide = 4096;
  static constexpr int kDefaultMaxMegapixels = 9;
  // Setting names (engine::Settings) that override the defaults (a value below 1 counts as 1).
  static constexpr const char* kMaxSideSetting = "VideoPlayer.maxVideoSide";
  static constexpr const char* kMaxMegapixelsSetting = "VideoPlayer.maxVideoMegapixels";

  // Main thread (reads the settings).
  static ImageLimits FromSettings();
};

class VideoDecoder {
 public:
  struct Info {
    int width = 0;
    int height = 0;
    double frameRate = 0.0;  // frames per second; 0 when the file does not say
    double duration = 0.0;   // seconds; 0 when the file does not say
    bool hasAudio = false;   // its sound goes to the voice
  };

  struct Frame {
    double time = 0.0;               // presentation time in seconds from the start of the stream
    std::vector<std::uint8_t> rgba;  // info().width * info().height * 4 bytes, rows top down
  };

  enum class Status { Opening, Ready, Failed };

  // Frames decoded ahead of the consumer; each costs width * height * 4 bytes.
  static constexpr std::size_t kQueueCapacity = 3;

  // Seconds of sound decoded ahead of the device.
  static constexpr double kAudioAheadSeconds = 0.5;

  // Without limits, VideoLimits::FromSettings() (so the constructor belongs on the main thread).
  explicit VideoDecoder(std::string path, std::shared_ptr<AudioVoice> voice = nullptr,
                        std::optional<ImageLimits> limits = std::nullopt);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  const std::string& path() const { return path_; }

  Status status() const;
  // Set once the status is Ready; unchanged afterwards.
  std::optional<Info> info() const;
  // Why the status is Failed (empty otherwise). A file can fail after Ready, when rewinding it fails.
  std::string error() const;

  // The newest frame due at time t (its time <= t); older frames are dropped unseen. Empty when no
  // frame is due yet or none has been decoded in time.
  std::optional<Frame> TakeFrameFor(double t);
  // True when the stream's end was reached and every frame was taken.
  bool Finished() const;
  // Starts over from the first frame; frames and sound decoded before the call are discarded.
  void Rewind();

 private:
  struct Codec;

  void Run();
  bool Open(Codec& codec);
  bool OpenVideo(Codec& codec);
  // Seeks back to the first packet of the played streams.
  bool SeekToStart(Codec& codec);
  // Next picture of the stream; empty at its end.
  std::optional<Frame> DecodeNext(Codec& codec, std::uint64_t generation);
  bool ToRgba(Codec& codec, Frame& out);
  void OpenAudio(Codec& codec);
  // Reads one packet: a picture's is queued, a sound's decoded at once; the end flushes the sound.
  void ReadPacket(Codec& codec, std::uint64_t generation);
  // Decodes one sound packet (null: the rest the decoder holds) into the voice.
  void DecodeAudio(Codec& codec, const AVPacket* packet, std::uint64_t generation);
  // With the lock held: whether more sound should be read now.
  bool AudioWanted(const Codec& codec) const;
  void Fail(std::string reason);
  static int Interrupt(void* self);

  const std::string path_;
  const std::shared_ptr<AudioVoice> voice_;
  const ImageLimits limits_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  Status status_ = Status::Opening;
  std::optional<Info> info_;
  std::string error_;
  std::deque<Frame> queue_;
  bool endOfStream_ = false;
  bool rewindRequested_ = false;
  std::uint64_t generation_ = 0;  // grows with every Rewind; frames of an older one are dropped
  bool cancel_ = false;
  std::atomic<bool> cancelFlag_{false};  // read by FFmpeg's interrupt callback without the lock

  std::thread worker_;
};

}  // namespace engine
