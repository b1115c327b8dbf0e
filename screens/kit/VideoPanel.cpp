#include "screens/kit/VideoPanel.h"

#include <string_view>

#include "engine/io/Files.h"
#include "engine/io/Log.h"

namespace wp {

namespace {
constexpr std::string_view kNoPathWarning = "Video panel: no video file was given";
constexpr std::string_view kMissingFileWarning = "Video panel: the video file does not exist: ";
constexpr std::string_view kZeroSizeWarning = "Video panel: the prepared video has no size; it is not played";
}  // namespace

void VideoPanel::PlayFile(const std::optional<std::string>& path) {
  engine::VideoPlayer* player = videoPlayer.Get();
  if (!path || path->empty()) {
    engine::Debug::LogWarning(kNoPathWarning);
    if (player) player->Stop();
    SetVisible(false);
    return;
  }
  if (!engine::File::Exists(*path)) {
    engine::Debug::LogWarning(std::string(kMissingFileWarning) + *path);
    if (player) player->Stop();
    SetVisible(false);
    return;
  }
  if (!player) return;
  if (player->isPlaying()) player->Stop();
  player->source = engine::VideoSource::Url;
  player->url = *path;
  player->Prepare();
}

void VideoPanel::Stop() {
  if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
  SetVisible(false);
}

void VideoPanel::Replay() {
  engine::VideoPlayer* player = videoPlayer.Get();
  if (!player || player->url.empty()) return;
  player->Prepare();
}

void VideoPanel::Hide() { SetVisible(false); }

void VideoPanel::OnPrepared(engine::VideoPlayer* player) {
  if (!player) return;
  const int width = player->width();
  const int height = player->height();
  if (width == 0 || height == 0) {
    engine::Debug::LogWarning(kZeroSizeWarning);
    return;
  }
  DropRenderTexture();
  renderTexture = std::make_shared<engine::RenderTexture>(width, height, 0);
  renderTexture->Create();
  player->targetTexture = renderTexture;
  if (engine::RawImage* image = rawImage.Get()) image->renderTexture = renderTexture;
  if (engine::AspectRatioFitter* fitter = aspectFitter.Get()) {
    fitter->aspectRatio = static_cast<float>(width) / static_cast<float>(height);
  }
  player->Play();
}

void VideoPanel::Show(engine::VideoPlayer*) { SetVisible(true); }

void VideoPanel::OnLoopPointReached(engine::VideoPlayer*) {}

void VideoPanel::OnEnable() {
  if (engine::VideoPlayer* player = videoPlayer.Get()) {
    player->prepareCompleted.AddListener(this, &VideoPanel::OnPrepared);
    player->started.AddListener(this, &VideoPanel::Show);
    player->loopPointReached.AddListener(this, &VideoPanel::OnLoopPointReached);
  }
}

void VideoPanel::OnDisable() {
  if (engine::VideoPlayer* player = videoPlayer.Get()) {
    player->prepareCompleted.RemoveListener(this, &VideoPanel::OnPrepared);
    player->loopPointReached.RemoveListener(this, &VideoPanel::OnLoopPointReached);
    player->started.RemoveListener(this, &VideoPanel::Show);
  }
  // A video nobody sees must not go on being heard.
  if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
  DropRenderTexture();
  // The texture is gone: an image left white would show an empty white box once enabled again.
  SetVisible(false);
}

bool VideoPanel::isShown() const {
  const engine::RawImage* image = rawImage.Get();
  return image && image->color == engine::Color::white();
}

void VideoPanel::SetVisible(bool visible) {
  if (engine::RawImage* image = rawImage.Get()) {
    image->color = visible ? engine::Color::white() : engine::Color::clear();
  }
}

void VideoPanel::DropRenderTexture() {
  if (renderTexture && renderTexture->IsAlive()) {
    renderTexture->Release();
    renderTexture->Destroy();
  }
  if (engine::RawImage* image = rawImage.Get()) {
    if (image->renderTexture == renderTexture) image->renderTexture = nullptr;
  }
}

}  // namespace wp
