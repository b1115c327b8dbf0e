#pragma once
// Bringing a picked picture or video into the active pack's user-data tree.
//
// Every importer (the new-item pop-ups and the editors) works the same way: it opens the load
// dialog with one filter (OpenLoadDialog), takes the first picked path when it names an
// existing file (FirstExistingPath), builds a new time-stamped file name (FileName) and copies the
// file under that name into the user-data folder of its kind without overwriting (CopyInto). The
// record keeps only the file name and becomes custom. An importer deletes what it copied only when
// the record that was to name the copy could not be saved (RemoveImported).
//
// Names: base + separator + time stamp + tag + the picked file's extension. The base comes from
// typed or stored text, so the whole name is cleaned to one plain path component (path separators
// and control characters become '_'); a name can never leave its folder. A name longer than
// MaxFileNameBytes() is shortened (see FileName). CopyInto also refuses any
// destination that does not lie inside the active pack's user-data tree.
//
// The shared values below are settings ("MediaImport.<name>") with their defaults in code; the text
// keys are keys of the pack's text table, looked up each time a dialog opens. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/text/PackTextKeys.h"
#include "engine/core/Object.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/io/DateTime.h"
#include "engine/media/Texture2D.h"

namespace wp {

// The user-data folder that receives an imported file.
enum class ImportDestination { CategoryPicture, WordMedia, MediaItemVideo };

class MediaImport {
 public:
  // ---- text keys (pack text table) ----
  static constexpr const char* kPictureDialogTitleKey = PackText("pictureDialogTitle");
  static constexpr const char* kVideoDialogTitleKey = PackText("videoDialogTitle");
  static constexpr const char* kSecondVideoDialogTitleKey = PackText("secondVideoDialogTitle");
  static constexpr const char* kLoadButtonKey = PackText("loadButton");
  // Shown by every editor and new-item pop-up when a change or a new entry could not be saved.
  static constexpr const char* kSaveFailedKey = PackText("saveFailed");

  // ---- log lines ----
  static constexpr std::string_view kPicturePickedPrefix = "Picture picked: ";
  static constexpr std::string_view kFirstVideoPickedPrefix = "First video picked: ";
  // The media-item video and the second video of a word share it.
  static constexpr std::string_view kVideoPickedPrefix = "Video picked: ";
  static constexpr std::string_view kDialogCancelledLine = "File dialog cancelled";

  // ---- shared values (settings) ----
  static engine::FileFilter PictureFilter();  // "Pictures": png, jpg
  static engine::FileFilter VideoFilter();    // "Videos": mp4, webm, mov, mkv
  static std::string NameSeparator();         // "_"
  static std::string TimeStampFormat();       // "yyyyMMdd_HHmmss": one second per unit
  static std::string PictureTag();            // "_picture"
  static std::string VideoTag();              // "_video"
  static std::string SecondVideoTag();        // "_video2"
  static std::string MediaItemTag();          // "_item"
  // Replaced by the separator in typed category and media-item names (the new-item pop-ups).
  static std::string ReplacedNameText();  // " "
  // The longest file name an import makes, in bytes: below the 255 of common file systems.
  static std::size_t MaxFileNameBytes();  // 200

  // ---- the dialog ----
  // Sets the kit's filters to this one filter without the all-files entry and opens the load
  // dialog for one file, with no initial folder or file name, the title text of titleKey and the
  // load-button text of kLoadButtonKey (DataManager::GetText; the keys themselves without a data
  // manager). The callbacks are bound to owner; onCancel may be empty. A refused request (another
  // dialog is open) is answered by the kit with a cancel.
  static void OpenLoadDialog(const engine::Object* owner, const engine::FileFilter& filter,
                             engine::PathsCallback onSuccess, engine::CancelCallback onCancel,
                             std::string_view titleKey);
  // The cancelled-dialog line, at information level.
  static void LogCancelled();

  // ---- names ----
  // Every occurrence of ReplacedNameText() replaced by NameSeparator().
  static std::string ReplaceNameText(std::string_view typed);
  // The text as one plain path component: '/', '\' and control characters become '_'; "", "."
  // and ".." get a leading '_'.
  static std::string CleanComponent(std::string_view text);
  // CleanComponent(base + separator + time stamp of `when` + tag + extension of pickedPath). The
  // extension runs from the last dot of the picked file's name, dot included, case kept; it is
  // empty when the name has no dot or ends with one. A name over MaxFileNameBytes() keeps the
  // beginning of the base that fits (whole characters), then '~' and eight hex digits of a digest
  // of the whole name (two long names that begin alike still differ), then the rest as above.
  static std::string FileName(std::string_view base, const engine::DateTime& when, std::string_view tag,
                              std::string_view pickedPath);
  // Eight lower-case hex digits of a 32-bit FNV-1a digest of the text.
  static std::string Digest(std::string_view text);
  // `when` in the time-stamp format with the current culture.
  static std::string TimeStamp(const engine::DateTime& when);

  // ---- result check and copy ----
  // The first path when the list is not empty and that path names an existing file; nothing else
  // is looked at and nothing is logged.
  static std::optional<std::string> FirstExistingPath(const std::vector<std::string>& paths);
  // The full destination of a file name in the kind's user-data folder (created on the way); null
  // when there is no active pack or the name is empty (logged by the pack paths).
  static std::optional<std::string> Destination(ImportDestination kind, const std::string& fileName);
  // Copies source to Destination(kind, fileName) without overwriting. Returns the destination, or
  // null after logging why: no usable destination, one outside the user-data tree, a name that is
  // not one plain component, a name over MaxFileNameBytes(), an existing target or a source that
  // has gone.
  [[nodiscard]] static std::optional<std::string> CopyInto(ImportDestination kind, const std::string& source,
                                                           const std::string& fileName);
  // Deletes a pop-up's working file of this name in the temporary-cache folder when it exists;
  // a name that is not one plain file name is refused with a warning and nothing is deleted.
  static void DeleteWorkingFile(const std::string& name);
  // Deletes a file CopyInto made, after the save that was to name it failed; a path outside the
  // active pack's user-data tree is left alone (a warning).
  static void RemoveImported(const std::string& destination);

  // ---- preview of a picked file ----
  // A sprite of the file's bytes on a 2 x 2 texture that the decoder resizes, over the whole
  // texture, pivot at its centre; a file that does not decode shows whatever the texture holds,
  // without a message. Null only when the file cannot be read.
  static std::shared_ptr<engine::Sprite> PreviewPicture(const std::string& path);
};

}  // namespace wp
