#pragma once
// The content editors laid out inside a page of the pack scene: a row of segments above three
// panels (the word editor, the category editor and the media-item editor), one shown at a time.
// The new-item pop-ups open from the editors over the whole canvas.
//
// Call inside a build scope (a scene builder), with a page of 1280 x 736 canvas units that lies
// under a canvas; the editors start when their panel is first shown.

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "screens/editors/CategoryEditorScreen.h"
#include "screens/editors/MediaItemEditorScreen.h"
#include "screens/editors/WordEditor.h"

namespace wp {

struct EditorScreens {
  engine::GameObject* root = nullptr;
  // In segment order (words, categories, media items), with their panels; the first is on.
  std::vector<engine::Toggle*> tabs;
  std::vector<engine::GameObject*> panels;
  WordEditor* wordEditor = nullptr;
  CategoryEditorScreen* categoryEditor = nullptr;
  MediaItemEditorScreen* mediaItemEditor = nullptr;
  // The buttons that the editors do not hold themselves, by what they do.
  engine::Button* newWordButton = nullptr;
  engine::Button* wordDeleteYes = nullptr;
  engine::Button* newCategoryButton = nullptr;
  engine::Button* categoryDeleteYes = nullptr;
  engine::Button* newMediaItemButton = nullptr;
  engine::Button* mediaItemDeleteYes = nullptr;
};

EditorScreens BuildEditorScreens(engine::GameObject* page);

// The pop-up templates the editors instantiate (exposed for tests that open a pop-up alone).
engine::Template<NewWordPopup> NewWordPopupTemplate();
engine::Template<NewCategoryPopup> NewCategoryPopupTemplate();
engine::Template<NewMediaItemPopup> NewMediaItemPopupTemplate();

}  // namespace wp
