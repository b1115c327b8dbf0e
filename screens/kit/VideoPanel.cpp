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
    PresentPicture();
    return;
  }
  if (!engine::File::Exists(*path)) {
    engine::Debug::LogWarning(std::string(kMissingFileWarning) + *path);
    if (player) player->Stop();
    PresentPicture();
    return;
  }
  if (!player) return;
  if (player->isPlaying()) player->Stop();
  player->source = engine::VideoSource::Url;
  player->url = *path;
  player->Prepare();
  SetState(VideoPanelState::Preparing);
}

void VideoPanel::Stop() {
  if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
  SetVisible(false);
  SetState(VideoPanelState::Hidden);
}

void VideoPanel::ShowPicture() {
  if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
  PresentPicture();
}

void VideoPanel::Replay() {
  engine::VideoPlayer* player = videoPlayer.Get();
  if (!player || player->url.empty()) return;
  player->Prepare();
  SetState(VideoPanelState::Preparing);
}

void VideoPanel::Hide() { SetVisible(false); }

void VideoPanel::OnPrepared(engine::VideoPlayer* player) {
  if (!player) return;
  const int width = player->width();
  const int height = player->height();
  if (width == 0 || height == 0) {
    if (player->hasAudio()) {
      // Sound alone: heard over the fallback picture.
      soundOnly_ = true;
      DropRenderTexture();
      player->targetTexture = nullptr;
      player->Play();
      return;
    }
    engine::Debug::LogWarning(kZeroSizeWarning);
    PresentPicture();
    return;
  }
  soundOnly_ = false;
  DropRenderTexture();
  renderTexture = std::make_shared<engine::RenderTexture>(width, height, 0);
  renderTexture->Create();
  player->targetTexture = renderTexture;
  if (engine::RawImage* image = rawImage.Get()) {
    image->renderTexture = renderTexture;
    image->texture = nullptr;
  }
  if (engine::AspectRatioFitter* fitter = aspectFitter.Get()) {
    fitter->aspectRatio = static_cast<float>(width) / static_cast<float>(height);
  }
  player->Play();
}

void VideoPanel::Show(engine::VideoPlayer*) {
  if (soundOnly_) {
    PresentPicture(VideoPanelState::SoundOverPicture);
    return;
  }
  SetVisible(true);
  SetState(VideoPanelState::Video);
}

void VideoPanel::OnLoopPointReached(engine::VideoPlayer*) {}

void VideoPanel::OnError(engine::VideoPlayer*, const std::string&) {
  // The player logged the reason; the person sees the picture instead of an empty panel.
  PresentPicture();
}

void VideoPanel::OnEnable() {
  if (engine::VideoPlayer* player = videoPlayer.Get()) {
    player->prepareCompleted.AddListener(this, &VideoPanel::OnPrepared);
    player->started.AddListener(this, &VideoPanel::Show);
    player->loopPointReached.AddListener(this, &VideoPanel::OnLoopPointReached);
    player->errorReceived.AddListener(this, &VideoPanel::OnError);
  }
}

void VideoPanel::OnDisable() {
  if (engine::VideoPlayer* player = videoPlayer.Get()) {
    player->prepareCompleted.RemoveListener(this, &VideoPanel::OnPrepared);
    player->loopPointReached.RemoveListener(this, &VideoPanel::OnLoopPointReached);
    player->started.RemoveListener(this, &VideoPanel::Show);
    player->errorReceived.RemoveListener(this, &VideoPanel::OnError);
  }
  // A video nobody sees must not go on being heard.
  if (engine::VideoPlayer* player = videoPlayer.Get()) player->Stop();
  DropRenderTexture();
  // The texture is gone: an image left white would show an empty white box once enabled again.
  SetVisible(false);
  if (engine::RawImage* image = rawImage.Get()) {
    if (image->texture == fallbackPicture) image->texture = nullptr;
  }
  SetState(VideoPanelState::Hidden);
}

bool VideoPanel::isShown() const {
  const engine::RawImage* image = rawImage.Get();
  return image && image->color == engine::Color::white();
}

bool VideoPanel::canReplay() const {
  return state_ == VideoPanelState::Video || state_ == VideoPanelState::SoundOverPicture;
}

void VideoPanel::SetVisible(bool visible) {
  if (engine::RawImage* image = rawImage.Get()) {
    image->color = visible ? engine::Color::white() : engine::Color::clear();
  }
}

void VideoPanel::SetState(VideoPanelState state) {
  if (state == state_) return;
  state_ = state;
  stateChanged.Invoke(this);
}

void VideoPanel::PresentPicture(VideoPanelState state) {
  DropRenderTexture();
  engine::RawImage* image = rawImage.Get();
  const bool hasPicture = fallbackPicture && fallbackPicture->width() > 0 && fallbackPicture->height() > 0;
  if (image) image->texture = hasPicture ? fallbackPicture : nullptr;
  if (hasPicture) {
    if (engine::AspectRatioFitter* fitter = aspectFitter.Get()) {
      fitter->aspectRatio =
          static_cast<float>(fallbackPicture->width()) / static_cast<float>(fallbackPicture->height());
    }
  }
  SetVisible(hasPicture);
  SetState(state);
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
