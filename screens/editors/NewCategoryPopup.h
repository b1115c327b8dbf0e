#pragma once
// NewCategoryPopup: the pop-up in which the user creates a category of the active pack: a name, a
// picture and at least one chosen word (the word chooser of PopupWordChooser).
//
// Picking a picture only remembers and previews it. Save copies it into the user-data folder of
// category pictures under a new time-stamped name (MediaImport), adds the category as a user-made
// one and links every chosen word to it, all in one transaction (DataManager::SaveNewCategory),
// and closes. The result is reported once, when the pop-up closes, through resultReady with
// (saved, the added category or null); the pop-up then destroys itself. A failed copy or save
// keeps the pop-up open with the save-failed message (logged): nothing of the category is kept,
// and a picture copied before a failed save is removed again.
//
// The category's name is the typed name with its first character upper-cased (current culture);
// the file name keeps the name as typed, with the replaced name text replaced by the name
// separator, and is cleaned to one plain path component. Main thread only.

#include <string_view>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"
#include "screens/editors/NewCategoryPopupChooser.h"

namespace wp {

class NewCategoryPopup : public PopupWordChooser {
 public:
  using ResultEvent = engine::Event<bool, CategoryPtr>;

  static constexpr std::string_view kAddFailedError = "The new category could not be added";

  engine::Ref<engine::Image> picturePreview;
  ResultEvent resultReady;

  NewCategoryPopup();

  template <class O>
  void AddResultListener(O* owner, void (O::*handler)(bool, CategoryPtr)) {
    resultReady.AddListener(owner, handler);
  }
  template <class O>
  void RemoveResultListener(O* owner, void (O::*handler)(bool, CategoryPtr)) {
    resultReady.RemoveListener(owner, handler);
  }

  void ChoosePicture();
  void OnPictureChosen(const std::vector<std::string>& paths);
  void Save();
  void Cancel();
  void Close(bool saved, CategoryPtr category);
};

}  // namespace wp
