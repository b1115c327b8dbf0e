/*
 * Collects a word, a picture and one or two videos, and turns them into a new word record. The
 * pick handlers only store paths and start previews, while Update derives the save button and the
 * missing-items line from those fields every frame. Save validates the letters, copies each file
 * through Import and then stores the record; the list of copies made so far travels along so that
 * SaveFailed can take them back at any step. Save and Cancel both finish in Close, whose closed_
 * flag lets the result go out once.
 */
#include "screens/editors/NewWordPopup.h"

#include <exception>

#include "content/data/DataManager.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Format.h"
#include "engine/text/Letters.h"

namespace wp {

using engine::Debug;

void NewWordPopup::Start() {
  if (engine::TextInputField* input = wordInput.Get()) {
    input->onValueChanged.AddListener(this, &NewWordPopup::OnWordChanged);
    // The word is what the pop-up asks for first: typing goes straight into it.
    input->Select();
  }
}

void NewWordPopup::Update() {
  if (engine::Button* button = saveButton.Get()) {
    // The second video is optional and so has no part in this condition; Save repeats the same
    // test for itself.
    button->SetInteractable(IsSet(typedWord) && IsSet(picturePath) && IsSet(videoPath));
  }
  if (engine::TextLabel* label = missingLabel.Get()) {
    // Empty rather than hidden once nothing is missing: the line keeps its room in the foot, so
    // Save and Cancel stay where the pointer is.
    std::string missing = MissingText();
    // Runs every frame, so the label is written just when the text has changed.
    if (label->text != missing) label->text = std::move(missing);
  }
}

std::string NewWordPopup::MissingText() const {
  const DataManager* data = DataManager::Instance();
  // Without a data manager the key itself stands in for the text, so the line still says
  // something.
  const auto text = [data](std::string_view key) { return data ? data->GetText(key) : std::string(key); };
  std::string list;
  const auto add = [&](bool set, std::string_view key) {
    if (set) return;
    if (!list.empty()) list += ", ";
    list += text(key);
  };
  // Items are listed in this fixed order, joined by ", ". With the word typed and neither file
  // picked, the list is the picture text, a comma and the first-video text.
  add(IsSet(typedWord), PackText("needsWord"));
  add(IsSet(picturePath), PackText("needsPicture"));
  add(IsSet(videoPath), PackText("needsVideo"));
  if (list.empty()) return list;
  std::string out = text(PackText("saveNeeds"));
  // The pack's sentence may place the list with {0}, whose three characters are replaced; a
  // sentence without it gets the list appended after a space.
  if (const auto at = out.find("{0}"); at != std::string::npos) {
    out.replace(at, 3, list);
  } else {
    out += " " + list;
  }
  return out;
}

void NewWordPopup::OnWordChanged(const std::string& text) { typedWord = text; }

// ---- picking ----

void NewWordPopup::ChoosePicture() {
  MediaImport::OpenLoadDialog(
      this, MediaImport::PictureFilter(), [this](const std::vector<std::string>& p) { OnPictureChosen(p); },
      [] { MediaImport::LogCancelled(); }, pictureDialogTitleKey);
}

void NewWordPopup::ChooseVideo() {
  MediaImport::OpenLoadDialog(
      this, MediaImport::VideoFilter(), [this](const std::vector<std::string>& p) { OnVideoChosen(p); },
      [] { MediaImport::LogCancelled(); }, videoDialogTitleKey);
}

void NewWordPopup::ChooseSecondVideo() {
  MediaImport::OpenLoadDialog(
      this, MediaImport::VideoFilter(), [this](const std::vector<std::string>& p) { OnSecondVideoChosen(p); },
      [] { MediaImport::LogCancelled(); }, secondVideoDialogTitleKey);
}

void NewWordPopup::OnPictureChosen(const std::vector<std::string>& paths) {
  const auto path = MediaImport::FirstExistingPath(paths);
  // A result without an existing file leaves the earlier pick and its preview as they were; the
  // two video handlers below do the same.
  if (!path) return;
  picturePath = *path;
  Debug::Log(std::string(MediaImport::kPicturePickedPrefix) + *path);
  if (engine::Image* image = picturePreview.Get()) image->sprite = MediaImport::PreviewPicture(*path);
}

void NewWordPopup::OnVideoChosen(const std::vector<std::string>& paths) {
  const auto path = MediaImport::FirstExistingPath(paths);
  if (!path) return;
  videoPath = *path;
  Debug::Log(std::string(MediaImport::kFirstVideoPickedPrefix) + *path);
  if (VideoPanel* panel = videoPreview.Get()) panel->PlayFile(*path);
}

void NewWordPopup::OnSecondVideoChosen(const std::vector<std::string>& paths) {
  const auto path = MediaImport::FirstExistingPath(paths);
  if (!path) return;
  secondVideoPath = *path;
  Debug::Log(std::string(MediaImport::kVideoPickedPrefix) + *path);
  if (VideoPanel* panel = secondVideoPreview.Get()) panel->PlayFile(*path);
}

// ---- saving ----

std::optional<std::string> NewWordPopup::Import(const std::string& source, const std::string& base,
                                                const engine::DateTime& when, const std::string& tag,
                                                std::vector<std::string>& copied) {
  const std::string name = MediaImport::FileName(base, when, tag, source);
  const auto destination = MediaImport::CopyInto(ImportDestination::WordMedia, source, name);
  if (!destination) return std::nullopt;
  // Recorded only after the copy succeeded, so the list names exactly the files that a later
  // failure has to remove. The caller gets the bare name for the record, not this path.
  copied.push_back(*destination);
  return name;
}

void NewWordPopup::SaveFailed(const std::vector<std::string>& copied) {
  for (const std::string& path : copied) MediaImport::RemoveImported(path);
  ShowToastOf(saveFailedKey);
}

void NewWordPopup::ShowToastOf(const std::string& key) {
  // The earlier toast must be stopped, or its timer would hide the new one too soon: with toasts
  // at 0 and 2 seconds, the first would close the panel at 3 instead of 5.
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = StartCoroutine(ShowToast(key));
}

void NewWordPopup::Save() {
  if (closed_) return;
  if (!IsSet(typedWord) || !IsSet(picturePath) || !IsSet(videoPath)) {
    Debug::LogWarning(kMissingFieldsWarning);
    return;
  }
  DataManager* data = DataManager::Instance();
  if (data == nullptr) {
    Debug::LogError("No data manager to add the new word to");
    return;
  }
  // Only leading white space is cut, and the result serves as the record's text as well as the
  // base of the file names: "  Cat" becomes "cat".
  const std::string word = engine::intl::ToLowerSimple(engine::intl::TrimStart(*typedWord));
  // Every letter as a reader sees it (a conjunct, an accent typed apart) must be in the table.
  for (const std::string& letter : engine::intl::Letters(word)) {
    if (engine::intl::IsWhiteSpaceLetter(letter)) continue;
    // Composing first lets a letter typed as a base and a separate accent match a table entry
    // stored as one character.
    if (data->GetLetter(engine::intl::Composed(letter))) continue;
    // Nothing has been copied at this point, so a plain return is enough and the typed word and
    // picks stay for correction.
    ShowToastOf(invalidLetterKey);
    return;
  }

  // All or nothing: a copy is taken back when a later one, or the word's row, fails.
  const engine::DateTime stamp = engine::DateTime::Now();
  // Grows with each successful Import. It is empty if the picture fails, holds one path if the
  // first video fails and two if the second video does.
  std::vector<std::string> copied;
  const auto pictureName = Import(*picturePath, word, stamp, MediaImport::PictureTag(), copied);
  if (!pictureName) return SaveFailed(copied);
  const auto videoName = Import(*videoPath, word, stamp, MediaImport::VideoTag(), copied);
  if (!videoName) return SaveFailed(copied);

  // The record stays local until SaveNewWord, so giving up before that call needs no more than
  // removing the copies.
  auto entry = std::make_shared<WordEntry>();
  entry->text = word;
  entry->createdAt = engine::DateTime::Now();
  entry->updatedAt = engine::DateTime::Now();
  entry->pictureFile = *pictureName;
  entry->videoFile = *videoName;
  entry->firstMergeFlag = 0;
  entry->isCustom = 1;
  // A second video that was picked but cannot be copied stops the whole save; the word is not
  // stored without it.
  if (IsSet(secondVideoPath)) {
    const auto secondName = Import(*secondVideoPath, word, stamp, MediaImport::SecondVideoTag(), copied);
    if (!secondName) return SaveFailed(copied);
    entry->secondVideoFile = *secondName;
  }

  // The save logs its own failures; then nothing of the word is kept and the pop-up stays open
  // rather than report a word that is not there.
  if (!data->SaveNewWord(entry)) {
    Debug::LogError("The new word " + word + " was not added; the pop-up stays open");
    return SaveFailed(copied);
  }
  Close(true, entry);
}

void NewWordPopup::Cancel() { Close(false, nullptr); }

void NewWordPopup::Close(bool saved, WordPtr word) {
  if (closed_) return;  // the object is already on its way out
  // Set before the listeners run, so one that calls Cancel or Close again from its handler returns
  // at once and no second result is sent.
  closed_ = true;
  resultReady.Invoke(saved, word);
  // The toast may still be waiting to hide its panel, so it is stopped before the object is
  // destroyed.
  if (toastRoutine) StopCoroutine(toastRoutine);
  toastRoutine = {};
  DeleteWorkingFiles();
  engine::Destroy(gameObject());
}

// The key is taken by value so that the coroutine owns its copy and does not depend on the
// caller's string staying alive.
engine::Coroutine NewWordPopup::ShowToast(std::string key) {
  const DataManager* data = DataManager::Instance();
  const std::string text = data ? data->GetText(key) : key;
  if (engine::TextLabel* label = toastText.Get()) label->text = text;
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(true);
  co_await engine::WaitForSeconds(kToastSeconds);
  // The panel is looked up again after the wait rather than held across it, since it may have gone
  // in the meantime.
  if (engine::GameObject* panel = toastPanel.Get()) panel->SetActive(false);
}

// ---- working files ----

std::vector<std::string> NewWordPopup::WorkingFileNames() {
  return {engine::Settings::GetString("NewWordPopup.pictureWorkingFile", "newWordPicture.tmp"),
          engine::Settings::GetString("NewWordPopup.videoWorkingFile", "newWordVideo.tmp")};
}

void NewWordPopup::DeleteWorkingFiles() const {
  for (const std::string& name : WorkingFileNames()) MediaImport::DeleteWorkingFile(name);
}

}  // namespace wp
