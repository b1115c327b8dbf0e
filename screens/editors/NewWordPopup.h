#pragma once
// NewWordPopup: the pop-up in which the user creates a word of the active pack.
//
// The user types the word, picks a picture and a first video (both required) and, if wanted, a
// second video. Picks are only remembered and previewed; nothing is copied before Save. Save checks
// that every character that is not white space is a letter of the pack, copies the picked files
// into the user-data folder of word media under time-stamped names (MediaImport) and adds the word
// as a user-made word (DataManager::SaveNewWord). The result is reported once, when the pop-up closes,
// through resultReady with (saved, the new record or null), and the pop-up then destroys itself.
//
// A failed copy or a failed add leaves the pop-up open with nothing added (both logged) and the
// toast of the save-failed text: the opener only ever hears saved = true for a word that is in the
// database and the caches. Files copied before a failure are removed again.
//
// Listens to no letter key and no ready event; the data manager must be loaded only for Save.
// Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/records/ContentRecords.h"
#include "content/text/PackTextKeys.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/editors/MediaImport.h"
#include "screens/kit/VideoPanel.h"

namespace wp {

class NewWordPopup : public engine::Behaviour {
 public:
  using ResultEvent = engine::Event<bool, WordPtr>;

  // Toast of a character that is no letter of the pack; the word editor shows the same key.
  static constexpr const char* kInvalidLetterKey = PackText("invalidLetter");
  static constexpr std::string_view kMissingFieldsWarning =
      "A new word needs its text, a picture and a first video before it can be saved";
  static constexpr double kToastSeconds = 3.0;

  // ---- scene references ----
  engine::Ref<engine::TextInputField> wordInput;
  engine::Ref<engine::Image> picturePreview;
  engine::Ref<VideoPanel> videoPreview;
  engine::Ref<VideoPanel> secondVideoPreview;
  engine::Ref<engine::GameObject> toastPanel;
  engine::Ref<engine::TextLabel> toastText;
  engine::Ref<engine::Button> saveButton;
  // Says why save is greyed: the pack's saveNeeds text listing what is still missing (the word,
  // a picture, a first video); hidden once nothing is.
  engine::Ref<engine::TextLabel> missingLabel;

  // ---- state ----
  OptText typedWord;
  OptText picturePath;      // full path of the picked picture
  OptText secondVideoPath;  // full path of the picked second video
  OptText videoPath;        // full path of the picked first video
  std::string pictureDialogTitleKey = MediaImport::kPictureDialogTitleKey;
  std::string videoDialogTitleKey = MediaImport::kVideoDialogTitleKey;
  std::string secondVideoDialogTitleKey = MediaImport::kSecondVideoDialogTitleKey;
  std::string loadButtonKey = MediaImport::kLoadButtonKey;
  std::string invalidLetterKey = kInvalidLetterKey;
  std::string saveFailedKey = MediaImport::kSaveFailedKey;
  engine::CoroutineHandle toastRoutine;
  ResultEvent resultReady;

  // ---- result listeners ----
  template <class O>
  void AddResultListener(O* owner, void (O::*method)(bool, WordPtr)) {
    resultReady.AddListener(owner, method);
  }
  template <class O>
  void RemoveResultListener(O* owner, void (O::*method)(bool, WordPtr)) {
    resultReady.RemoveListener(owner, method);
  }

  // ---- life cycle ----
  void Start() override;  // listens to the input's value changes and focuses the word field
  // Save interactable exactly while word, picture and first video are set; missingLabel names the
  // rest.
  void Update() override;
  // The pack's text of what is still missing; empty when the word can be saved.
  std::string MissingText() const;

  void OnWordChanged(const std::string& text);

  // ---- picking (UI buttons and the dialog's callbacks) ----
  void ChoosePicture();
  void ChooseVideo();
  void ChooseSecondVideo();
  // An empty result, or one whose first path names no file, is ignored. A later pick of the same
  // kind replaces the earlier one.
  void OnPictureChosen(const std::vector<std::string>& paths);
  void OnVideoChosen(const std::vector<std::string>& paths);
  void OnSecondVideoChosen(const std::vector<std::string>& paths);

  // ---- closing ----
  void Save();
  void Cancel();
  // Reports (saved, word) to the listeners, stops the toast, deletes the working files of the
  // temporary-cache folder and destroys the pop-up's object.
  void Close(bool saved, WordPtr word);
  // The toast with the pack's text of key, for a few seconds (a new toast replaces it).
  void ShowToastOf(const std::string& key);
  engine::Coroutine ShowToast(std::string key);

  // The two working files of the temporary-cache folder that closing removes (settings
  // "NewWordPopup.pictureWorkingFile" and "NewWordPopup.videoWorkingFile"); plain file names only.
  static std::vector<std::string> WorkingFileNames();

 private:
  static bool IsSet(const OptText& text) { return text && !text->empty(); }
  // Copies one picked file under its new name, adding its full path to copied; null when the
  // save must stop.
  static std::optional<std::string> Import(const std::string& source, const std::string& base,
                                           const engine::DateTime& when, const std::string& tag,
                                           std::vector<std::string>& copied);
  // A save that stopped: the copies go and the toast says the save failed; the pop-up stays open.
  void SaveFailed(const std::vector<std::string>& copied);
  void DeleteWorkingFiles() const;

  bool closed_ = false;
};

}  // namespace wp
