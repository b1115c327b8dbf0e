/*
 * Puts the current word's media on the stage over two surfaces: the video panel for videos and the
 * resting picture, and pictureImage for letters and the picture mode. OnEnable, SetMode and Replay
 * lead into ShowMedia, which clears both surfaces through StopMedia and then picks a display by
 * mode. Spelling is a coroutine whose handle, spellRoutine, lets StopMedia end it midway; run to
 * its end, it hands over to ShowWordPicture. The flag replayAfterStop_ links ShowWordPicture with
 * the replay button.
 */
#include "screens/learning/WordMediaPanel.h"

#include <string_view>
#include <vector>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "content/media/MediaFiles.h"
#include "engine/io/Log.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Letters.h"
#include "screens/kit/VideoPanel.h"
#include "screens/learning/WordLookupScreen.h"

namespace wp {

namespace {
constexpr std::string_view kNoWordWarning = "Word media: no word is shown";
constexpr const char* kNoFirstVideoWarning = "Word media: the word has no first video";
constexpr const char* kNoSecondVideoWarning = "Word media: the word has no second video";
constexpr std::string_view kNoPictureError = "Word media: no picture for ";
constexpr std::string_view kNoPictureSeparator = " at ";
constexpr std::string_view kUnsupportedModeError = "Word media: unsupported mode ";
constexpr std::string_view kEmptyWordError = "Word media: the word to spell is empty";

std::string MissingLetterError(const std::string& character) {
  return "Word media: the letter '" + character + "' is not in the letter table";
}
std::string LetterPictureError(const std::string& character, const std::string& path) {
  return "Word media: no picture for the letter '" + character + "' at " + path;
}

// The media path of a word's file: the user-data tree for custom words, else the pack tree.
std::optional<std::string> WordMediaPath(const WordEntry& word, const std::optional<std::string>& file) {
  PackPaths* paths = PackPaths::Instance();
  // Without a PackPaths instance the result is empty; the callers hand it on to the loader or the
  // video panel untested.
  if (!paths) return std::nullopt;
  return word.isCustom != 0 ? paths->GetUserWordMediaPath(file) : paths->GetWordMediaPath(file);
}
}  // namespace

void WordMediaPanel::Start() {
  if (WordLookupScreen* screen = lookupScreen.Get()) {
    screen->inputEnabledChanged.AddListener(this, &WordMediaPanel::OnInputEnabledChanged);
  }
  if (VideoPanel* panel = videoPanel.Get()) {
    panel->stateChanged.AddListener(this, &WordMediaPanel::OnVideoStateChanged);
    // Called once by hand, since a state reached before the listener was added would otherwise not
    // show on the replay button until the next change.
    OnVideoStateChanged(panel);
  }
  if (engine::Button* button = replayButton.Get()) button->onClick.AddListener(this, &WordMediaPanel::Replay);
}

void WordMediaPanel::OnVideoStateChanged(VideoPanel*) { ShowReplayState(); }

void WordMediaPanel::ShowReplayState() {
  const VideoPanel* panel = videoPanel.Get();
  if (engine::Button* button = replayButton.Get())
    button->SetInteractable(replayAfterStop_ || (panel && panel->canReplay()));
}

void WordMediaPanel::Replay() {
  VideoPanel* panel = videoPanel.Get();
  if (panel && panel->canReplay()) {
    panel->Replay();
  } else if (replayAfterStop_) {
    // ShowMedia looks up word and mode afresh and clears replayAfterStop_ through StopMedia, so
    // the flag serves a single replay.
    ShowMedia();
  }
}

// Hiding the page (another tab) stops the video, drops its picture and ends the spelling: showing
// it again shows the current word in the chosen mode from the start. Before any word, nothing.
void WordMediaPanel::OnEnable() {
  WordLookupScreen* screen = lookupScreen.Get();
  if (screen && screen->CurrentEntry()) ShowMedia();
}

void WordMediaPanel::ShowMedia() {
  // Whatever the previous mode or word left on the stage goes first, so that the stage shows only
  // what this mode shows for this word.
  StopMedia();
  WordLookupScreen* screen = lookupScreen.Get();
  const WordPtr word = screen ? screen->CurrentEntry() : nullptr;
  if (!word) {
    engine::Debug::LogWarning(kNoWordWarning);
    return;
  }
  // While the exercise holds the lookup only the first video plays: the other modes write the word.
  if (screen->isBusy) {
    // The stored mode is left as it is, so the next ShowMedia after the exercise lets go returns
    // to it.
    PlayWordVideo(word->videoFile, kNoFirstVideoWarning);
    return;
  }
  switch (mode) {
    case static_cast<int>(WordMediaMode::FirstVideo):
      PlayWordVideo(word->videoFile, kNoFirstVideoWarning);
      break;
    case static_cast<int>(WordMediaMode::SecondVideo):
      PlayWordVideo(word->secondVideoFile, kNoSecondVideoWarning);
      break;
    case static_cast<int>(WordMediaMode::LetterPictures):
      spellRoutine = StartCoroutine(StartSpelling());
      break;
    case static_cast<int>(WordMediaMode::Picture): {
      const auto path = WordMediaPath(*word, word->pictureFile);
      if (auto sprite = MediaFiles::LoadSprite(path)) {
        ShowPicture(std::move(sprite));
      } else {
        engine::Debug::LogError(std::string(kNoPictureError) + word->text.value_or("") +
                                std::string(kNoPictureSeparator) + path.value_or(""));
      }
      break;
    }
    default:
      engine::Debug::LogError(std::string(kUnsupportedModeError) + std::to_string(mode));
      break;
  }
}

// Unknown numbers are stored too: from mode 0, SetMode(7) makes mode 7, and ShowMedia then clears
// the stage and logs the mode as unsupported, unless no word is shown or the screen is busy.
void WordMediaPanel::SetMode(int newMode) {
  if (newMode == mode) return;
  mode = newMode;
  ShowMedia();
}

void WordMediaPanel::StopMedia() {
  // Cleared before the panel is stopped, so that a state change reported during Stop already finds
  // the flag down in ShowReplayState.
  replayAfterStop_ = false;
  if (VideoPanel* panel = videoPanel.Get()) panel->Stop();
  if (spellRoutine) StopCoroutine(spellRoutine);
  HidePicture();
}

void WordMediaPanel::OnInputEnabledChanged(bool enabled) {
  if (engine::GameObject* object = inputDisabledObject.Get()) object->SetActive(!enabled);
  if (engine::Toggle* toggle = inputStateToggle.Get()) toggle->SetIsOn(true);
}

void WordMediaPanel::ShowWordPicture() {
  VideoPanel* panel = videoPanel.Get();
  // Read before StopMedia, because the question is whether a video was on until now. The answer is
  // stored only afterwards, because StopMedia clears replayAfterStop_.
  const bool videoWasOn = panel && panel->canReplay();
  StopMedia();
  WordLookupScreen* screen = lookupScreen.Get();
  if (!screen || !screen->CurrentEntry()) return;
  SetFallbackToWordPicture();
  replayAfterStop_ = videoWasOn;
  if (panel) panel->ShowPicture();
  // Setting replayAfterStop_ raises no event of its own, so the button is updated by hand.
  ShowReplayState();
}

void WordMediaPanel::SetFallbackToWordPicture() {
  VideoPanel* panel = videoPanel.Get();
  WordLookupScreen* screen = lookupScreen.Get();
  const WordPtr word = screen ? screen->CurrentEntry() : nullptr;
  if (!panel || !word) return;
  // A missing or undecodable picture gives the pack's default picture, never an empty stage.
  const std::shared_ptr<engine::Sprite> sprite = MediaFiles::LoadSprite(WordMediaPath(*word, word->pictureFile));
  panel->fallbackPicture = sprite ? sprite->texture() : nullptr;
}

engine::Coroutine WordMediaPanel::StartSpelling() { return SpellWordRoutine(); }

engine::Coroutine WordMediaPanel::SpellWordRoutine() {
  WordLookupScreen* screen = lookupScreen.Get();
  const WordPtr word = screen ? screen->CurrentEntry() : nullptr;
  const std::string text = word ? word->text.value_or("") : std::string();
  if (text.empty()) {
    engine::Debug::LogError(kEmptyWordError);
    co_return;
  }
  // Letter by letter as a reader sees them: a conjunct or an accented letter typed as two code
  // points is one letter, looked up in its composed form.
  const std::vector<std::string> characters = engine::intl::Letters(text);
  // names and characters run in step: one index gives the composed form for the lookup and the
  // original letter for the white-space test.
  std::vector<std::string> names;
  names.reserve(characters.size());
  for (const std::string& letter : characters) names.push_back(engine::intl::Composed(letter));
  DataManager* data = DataManager::Instance();
  // Looked up for the whole word at once, before the first letter shows. Without a DataManager the
  // map is empty, and every letter that is not white space takes the missing-letter branch.
  const LetterMap letters = data ? data->GetLetters(names) : LetterMap{};
  PackPaths* paths = PackPaths::Instance();

  for (size_t index = 0; index < characters.size(); ++index) {
    const std::string& name = names[index];
    const LetterPtr* letter = letters.Find(name);
    // Tested before the lookup result, so a space inside the text gives a blank step without an
    // error in the log.
    if (engine::intl::IsWhiteSpaceLetter(characters[index])) {
      ShowPicture(blankSprite);
    } else if (!letter || !*letter) {
      engine::Debug::LogError(MissingLetterError(name));
      ShowPicture(blankSprite);
    } else {
      const auto path = paths ? paths->GetLetterPicturePath((*letter)->pictureFile) : std::nullopt;
      auto sprite = MediaFiles::LoadSprite(path);
      if (!sprite) {
        engine::Debug::LogError(LetterPictureError(name, path.value_or("")));
      } else {
        engine::Image* image = pictureImage.Get();
        // Swapping a sprite for itself would be invisible, so a short blank marks the repeat. With
        // the default secondsPerLetter of 1, two neighbouring letters that share one sprite take 1
        // + 0.2 + 1 = 2.2 seconds.
        if (image && image->sprite == sprite) {
          ShowPicture(blankSprite);
          co_await engine::WaitForSeconds(kRepeatGapSeconds);
        }
        ShowPicture(std::move(sprite));
      }
    }
    co_await engine::WaitForSeconds(secondsPerLetter);
  }
  // The last letter gives way to the word's picture, not to an empty stage.
  spellRoutine = {};
  // The handle is emptied first because ShowWordPicture calls StopMedia, which would otherwise
  // stop this routine from inside itself.
  ShowWordPicture();
}

void WordMediaPanel::ShowPicture(std::shared_ptr<engine::Sprite> sprite) {
  engine::Image* image = pictureImage.Get();
  if (!image) return;
  image->sprite = std::move(sprite);
  image->gameObject()->SetActive(true);
}

void WordMediaPanel::HidePicture() {
  // Only the object is switched off; the image keeps its last sprite, so the repeat test in
  // SpellWordRoutine can match at the first letter too.
  if (engine::Image* image = pictureImage.Get()) image->gameObject()->SetActive(false);
}

void WordMediaPanel::PlayWordVideo(const std::optional<std::string>& file, const char* missingWarning) {
  WordLookupScreen* screen = lookupScreen.Get();
  const WordPtr word = screen ? screen->CurrentEntry() : nullptr;
  std::optional<std::string> path = std::string();
  if (!file || file->empty()) {
    engine::Debug::LogWarning(missingWarning);
  } else if (word) {
    path = WordMediaPath(*word, file);
  }
  // Done even without a file, and before PlayFile, which is still called then: the picture has to
  // be in place to stand in for the video.
  SetFallbackToWordPicture();
  if (VideoPanel* panel = videoPanel.Get()) panel->PlayFile(path);
}

}  // namespace wp
