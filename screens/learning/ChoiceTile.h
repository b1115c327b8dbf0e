#pragma once
// ChoiceTile: one tile of the word browser's strip, a toggle in the strip's toggle group that
// shows either an upper-cased text (text mode, 0) or a picture with a caption (picture mode, 1).
// While the pointer is over a picture tile its preview is lifted three levels up the tree (out of
// the strip's clipping viewport), drawn above its new siblings, and put back when the pointer
// leaves. A text tile never moves its preview. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace wp {

class ChoiceTile : public engine::Behaviour, public engine::IPointerEnterHandler, public engine::IPointerExitHandler {
 public:
  static constexpr int kTextMode = 0;
  static constexpr int kPictureMode = 1;

  // The Toggle of the tile's own object when the scene leaves it unset (taken at Awake).
  engine::Ref<engine::Toggle> toggle;
  engine::Ref<engine::TextLabel> label;
  engine::Ref<engine::Image> picture;
  engine::Ref<engine::GameObject> textRoot;
  engine::Ref<engine::GameObject> pictureRoot;
  engine::Ref<engine::GameObject> hoverPreview;
  engine::Ref<engine::TextLabel> caption;
  int mode = kTextMode;

  void Awake() override;

  // The group first, then the state (which raises the toggle's event on a change).
  void SetGroup(engine::ToggleGroup* group, bool on);
  // Replaces every run-time listener of the toggle's value-changed event by this one action.
  void SetAction(std::function<void(bool)> action);
  // The text is shown upper-cased with the rules of the current culture.
  void ShowText(const std::string& text);
  // sprite may be null: the tile then shows its caption without a picture.
  void ShowPicture(std::shared_ptr<engine::Sprite> sprite, const std::string& captionText);

  void OnPointerEnter(const engine::PointerEventData& data) override;
  void OnPointerExit(const engine::PointerEventData& data) override;

 private:
  // Moves the preview under parent, keeping where it is on the screen.
  void MovePreview(engine::GameObject* parent);
  // Moves the lifted preview beside the tile, inside the window.
  void PlaceBesideTile();
};

}  // namespace wp
