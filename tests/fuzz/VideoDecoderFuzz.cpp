// The video decoder on any bytes named as a video, with a sound voice that nobody drains: it opens
// or fails, never takes memory beyond its limits, and every frame it hands out is within them
// and holds four bytes per pixel. The limits are smaller than the application's so that an input
// costs little; the checks and the decoder are the same.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/media/VideoDecoder.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/content/ScratchFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  static const wp::testdata::ScratchFolders folders;
  const std::filesystem::path file = std::filesystem::path(folders.root()) / "clip.mp4";
  fuzzing::WriteBytes(file, data, size);

  const engine::ImageLimits limits{256, 65'536};
  auto voice = std::make_shared<engine::AudioVoice>(48000, 2);
  engine::VideoDecoder decoder(file.string(), voice, limits);
  while (decoder.status() == engine::VideoDecoder::Status::Opening) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (decoder.status() == engine::VideoDecoder::Status::Failed) {
    fuzzing::Require(!decoder.info().has_value(), "a file that failed to open has no size");
    fuzzing::Require(!decoder.error().empty(), "a failure has a reason");
    return 0;
  }
  const auto info = decoder.info();
  fuzzing::Require(info.has_value(), "a ready file has its size");
  const bool soundOnly = info->width == 0 && info->height == 0;
  fuzzing::Require(soundOnly ? info->hasAudio : limits.Allows(info->width, info->height),
                   "a ready file has a picture within the limits, or sound alone");
  // A few frames and a rewind: enough to reach the end of a tiny file, bounded for a long one.
  for (int round = 0; round < 2; ++round) {
    for (int step = 0; step < 400 && !decoder.Finished(); ++step) {
      if (decoder.status() == engine::VideoDecoder::Status::Failed) return 0;
      if (auto frame = decoder.TakeFrameFor(1e12)) {
        fuzzing::Require(
            frame->rgba.size() == static_cast<std::size_t>(info->width) * static_cast<std::size_t>(info->height) * 4u,
            "a frame holds four bytes per pixel of the file's size");
      }
      // The sound is not played: drop it so that the decoder keeps reading.
      if (voice->BufferedSeconds() > 0.25) voice->Clear();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    decoder.Rewind();
  }
  return 0;
}
