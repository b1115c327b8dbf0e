#pragma once
// The image gallery sample: picture files stored as byte blobs in the sample database and shown as
// items sized to their pictures; clicking an item deletes its picture. Main thread only: the file is
// read and the gallery rebuilt within one frame.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/dbkit/DbManager.h"
#include "engine/ui/Color.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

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
  // The status texts; a failure's text is also logged as an error.
  static constexpr std::string_view kUnreadableFile = "The file could not be read: ";
  static constexpr std::string_view kFailed = "Failed: ";
  static constexpr std::string_view kAdded = "Picture added.";
  static constexpr std::string_view kNotAPicture =
      "Stored, but the file is not a picture this gallery can show: it shows as a tiny square.";
  static constexpr std::string_view kDeleted = "Picture deleted.";

  engine::Ref<engine::DbManager> dbManager;
  // The path of the picture file to add.
  engine::Ref<engine::InputField> pathInput;
  // What the last add or delete did, or why it failed; may be unset.
  engine::Ref<engine::Text> statusText;
  // The status text's colour while it reports a failure; its own colour otherwise.
  engine::Color failureColor = engine::Color::Rgb(0xb3261e);
  // Holds the gallery items.
  engine::Ref<engine::RectTransform> galleryContent;
  // One item: an Image, a rect transform, a DbImageItem and a button that calls DbImageItem::OnClick.
  engine::Template<engine::GameObject> itemPrefab;

  // Builds the gallery.
  void Start() override;

  // Stores the file named by the input (white space trimmed) under the next identifier (1 for an
  // empty table) and rebuilds the gallery. A missing or unreadable file stores nothing; it is
  // logged and shown in the status text with the text as typed. A file that does not decode is
  // stored all the same, and the status says so. A database failure is logged and shown.
  void AddImage();
  // Deletes that picture and rebuilds the gallery.
  void DeleteImage(int id);
  // Replaces the items with one per stored picture, in identifier order.
  void RefreshGallery();

 private:
  void ShowStatus(std::string_view text, bool failed);
  // Logs the failure as an error and shows it.
  void ShowFailure(const std::string& text);

  std::optional<engine::Color> normalColor_;
};

}  // namespace wp
