#pragma once
// The image gallery sample: picture files stored as byte blobs in the sample database and shown as
// items sized to their pictures; clicking an item deletes its picture. Main thread only: the file is
// read and the gallery rebuilt within one frame.

#include <functional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace wp {

// The behaviour of one gallery item: which picture it shows and what a click does.
class DbImageItem : public engine::Behaviour {
 public:
  int rowId = 0;
  // Called with rowId on a click; may be empty.
  std::function<void(int)> clicked;

  // The item's click calls this.
  void OnClick();
  void Setup(int id, std::function<void(int)> callback);
};

class DbImageGallery : public engine::Behaviour {
 public:
  static constexpr std::string_view kMissingFile = "No picture file at: ";

  engine::Ref<engine::DbManager> dbManager;
  // The path of the picture file to add.
  engine::Ref<engine::InputField> pathInput;
  // Holds the gallery items.
  engine::Ref<engine::RectTransform> galleryContent;
  // One item: an Image, a rect transform, a DbImageItem and a button that calls DbImageItem::OnClick.
  engine::Template<engine::GameObject> itemPrefab;

  // Builds the gallery.
  void Start() override;

  // Stores the file named by the input (white space trimmed) under the next identifier (1 for an
  // empty table) and rebuilds the gallery. A missing file is logged with the text as typed, and
  // nothing is stored. A file that does not decode is stored all the same.
  void AddImage();
  // Deletes that picture and rebuilds the gallery.
  void DeleteImage(int id);
  // Replaces the items with one per stored picture, in identifier order.
  void RefreshGallery();
};

}  // namespace wp
