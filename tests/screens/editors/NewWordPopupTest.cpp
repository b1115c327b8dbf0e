// The new-word pop-up opened from the word editor: picks, the letter check, the copies, the add
// and the result it reports when it closes.

#include <filesystem>

#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "engine/ui/RectTransform.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

namespace fs = std::filesystem;

// Each test starts from a pop-up that the editor's own button opened and a listener that records
// what it reports. Tests drive the pop-up through its methods and read results, lastSaved and
// lastWord straight after Save() or Cancel(), since the report comes within that call. The pop-up
// itself goes only in a later step, so popup must not be used after a step that follows a close;
// the tests look at editor->openPopup instead.
class NewWordPopupTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors();
    editor = screens.wordEditor;
    screens.newWordButton->Press();
    popup = editor->openPopup.Get();
    ASSERT_NE(popup, nullptr);
    popup->resultReady.AddListener([this](bool saved, WordPtr word) {
      // Counted rather than flagged, so a second report for one close would fail the tests that
      // expect exactly 1.
      ++results;
      lastSaved = saved;
      lastWord = word;
    });
    h.Step();  // the pop-up's start
  }
  void Type(const std::string& text) { popup->wordInput->SetText(text); }
  // Each Choose call opens the file dialog that the Pick after it answers, so the two must stay
  // paired and in this order. Without second, the optional second video stays unpicked.
  void PickAll(bool second) {
    popup->ChoosePicture();
    Pick(kPicture);
    popup->ChooseVideo();
    Pick(kVideo);
    if (second) {
      popup->ChooseSecondVideo();
      Pick(kSecondVideo);
    }
  }
  std::vector<std::string> WordFiles() { return FilesIn(paths().GetUserWordMediaFolder()); }
  // The index is not checked against the list of names; the tests use 0 and 1.
  std::string WorkingFile(int i) {
    return engine::Path::Combine(engine::Application::temporaryCachePath(),
                                 NewWordPopup::WorkingFileNames()[static_cast<std::size_t>(i)]);
  }

  WordEditor* editor = nullptr;
  NewWordPopup* popup = nullptr;
  int results = 0;
  bool lastSaved = false;
  WordPtr lastWord;
};

TEST_F(NewWordPopupTest, SavesTheWordLowerCasedWithItsFilesCopiedAndCloses) {
  const std::size_t before = data().words.size();
  Type("  Casa nos ");
  PickAll(false);
  EXPECT_TRUE(h.log.Contains(std::string(MediaImport::kPicturePickedPrefix) + kPicture));
  EXPECT_TRUE(WordFiles().empty()) << "nothing is copied before saving";
  popup->Save();

  ASSERT_EQ(results, 1) << h.log.Dump();
  EXPECT_TRUE(lastSaved);
  ASSERT_TRUE(lastWord);
  EXPECT_EQ(lastWord->text, "casa nos ") << "leading blanks gone, trailing kept, lower-cased";
  EXPECT_EQ(lastWord->isCustom, 1);
  EXPECT_FALSE(lastWord->secondVideoFile) << "no second video picked";
  EXPECT_GT(lastWord->id, 0);
  EXPECT_EQ(data().words.size(), before + 1);
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM Words WHERE text = 'casa nos ' AND isCustom = 1"), 1);

  // The comparison below depends on order: the listing has to give the picture before the video.
  const std::vector<std::string> files = WordFiles();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files, (std::vector<std::string>{*lastWord->pictureFile, *lastWord->videoFile}));
  // rfind with position 0 can match only at the start, so this is a prefix test. The prefix has 10
  // characters, so comparing the first 25 of both names also covers the 15 that follow it.
  EXPECT_EQ(lastWord->pictureFile->rfind("casa nos _", 0), 0u) << *lastWord->pictureFile;
  EXPECT_TRUE(lastWord->pictureFile->ends_with(MediaImport::PictureTag() + ".png"));
  EXPECT_TRUE(lastWord->videoFile->ends_with(MediaImport::VideoTag() + ".mp4"));
  // One time stamp for all files of a save.
  EXPECT_EQ(lastWord->pictureFile->substr(0, 25), lastWord->videoFile->substr(0, 25));

  h.Step();
  EXPECT_FALSE(editor->openPopup) << "the pop-up destroyed itself";
  EXPECT_TRUE(Shown(editor->toastPanel));
  EXPECT_EQ(editor->toastText->text, DemoText("wordAdded"));
}

TEST_F(NewWordPopupTest, ACharacterThatIsNoLetterOfThePackShowsTheToastAndSavesNothing) {
  // The z is the only obstacle here: with all three files picked, nothing but the letter check can
  // refuse the save.
  Type("caz");
  PickAll(true);
  popup->Save();
  EXPECT_EQ(results, 0);
  EXPECT_TRUE(WordFiles().empty());
  EXPECT_TRUE(Shown(popup->toastPanel));
  EXPECT_EQ(popup->toastText->text, DemoText("invalidLetter"));
  // The first toast would end at 3.0 s. The second Save() comes at 2.0 s and moves the end to 5.0
  // s, so the toast is still up at 4.0 s and gone at 5.1 s.
  h.Advance(2.0);
  popup->Save();  // a second toast restarts the three seconds
  h.Advance(2.0);
  EXPECT_TRUE(Shown(popup->toastPanel));
  h.Advance(1.1);
  EXPECT_FALSE(Shown(popup->toastPanel));

  // Upper case is checked lower-cased, a variant letter of the pack passes, white space is skipped.
  Type("  ÁS  DE ");
  // No file is picked again: the picks made before the refused saves must still be there, which
  // the three copied files confirm.
  popup->Save();
  ASSERT_EQ(results, 1) << h.log.Dump();
  EXPECT_EQ(lastWord->text, "ás  de ");
  ASSERT_TRUE(lastWord->secondVideoFile);
  EXPECT_TRUE(lastWord->secondVideoFile->ends_with(MediaImport::SecondVideoTag() + ".webm"));
  EXPECT_EQ(WordFiles().size(), 3u);
}

TEST_F(NewWordPopupTest, TheSaveButtonWaitsForTheWordPictureAndFirstVideoAndSaysWhatIsMissing) {
  // The demo pack's own words for the line beside the greyed button.
  const auto missing = [](const std::vector<std::string>& keys) {
    std::string list;
    for (const std::string& key : keys) list += (list.empty() ? "" : ", ") + DemoText(key);
    std::string text = DemoText("saveNeeds");
    // The 3 is the length of "{0}". A demo text without that placeholder would make replace throw,
    // as find would then return npos.
    return text.replace(text.find("{0}"), 3, list);
  };
  h.Step();
  EXPECT_FALSE(popup->saveButton->interactable());
  ASSERT_TRUE(Shown(popup->missingLabel));
  EXPECT_EQ(popup->missingLabel->text, missing({"needsWord", "needsPicture", "needsVideo"}));
  // Calling Save() directly goes past the greyed button, so the method must refuse incomplete
  // input by itself, with one warning.
  popup->Save();
  EXPECT_EQ(h.log.Count(engine::LogLevel::Warning, "before it can be saved"), 1);
  Type("son");
  popup->ChoosePicture();
  Pick(kPicture);
  h.Step();
  EXPECT_FALSE(popup->saveButton->interactable());
  EXPECT_EQ(popup->missingLabel->text, missing({"needsVideo"}));
  // Measured while the label still lists the video as missing; once the label is empty, the button
  // must be at the same place.
  const engine::ScreenRect saveBefore = engine::RectTransform::WorldRectOf(popup->saveButton->gameObject());
  popup->ChooseVideo();
  Pick(kVideo);
  h.Step(2);
  EXPECT_TRUE(popup->saveButton->interactable()) << "the second video is not required";
  EXPECT_EQ(popup->missingLabel->text, "") << "nothing is missing";
  // Save stays under the pointer that was about to press it.
  const engine::ScreenRect saveAfter = engine::RectTransform::WorldRectOf(popup->saveButton->gameObject());
  EXPECT_FLOAT_EQ(saveAfter.x, saveBefore.x);
  EXPECT_FLOAT_EQ(saveAfter.y, saveBefore.y);

  // A cancelled dialog is logged and keeps the earlier pick; an empty result changes nothing.
  popup->ChooseVideo();
  CancelDialog();
  EXPECT_TRUE(h.log.Contains(MediaImport::kDialogCancelledLine));
  EXPECT_EQ(popup->videoPath, kVideo);
  // The handler is called without a dialog, first with no path and then with a path to a file that
  // does not exist. Neither may replace the earlier pick.
  popup->OnVideoChosen({});
  popup->OnVideoChosen({Fixture("gone.mp4")});
  EXPECT_EQ(popup->videoPath, kVideo);
  // A later pick of the same kind replaces the earlier one.
  popup->OnPictureChosen({kJpeg});
  EXPECT_EQ(popup->picturePath, kJpeg);
  ASSERT_TRUE(popup->picturePreview->sprite);
  EXPECT_EQ(popup->picturePreview->sprite->texture()->width(), 4);
}

TEST_F(NewWordPopupTest, CancelReportsNothingSavedAndDeletesTheWorkingFiles) {
  // The working files are planted by hand, so their absence later can only come from Cancel().
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(engine::File::WriteAllText(WorkingFile(i), "work"));
  Type("son");
  PickAll(false);
  popup->Cancel();
  EXPECT_EQ(results, 1);
  EXPECT_FALSE(lastSaved);
  EXPECT_FALSE(lastWord);
  EXPECT_FALSE(fs::exists(WorkingFile(0)));
  EXPECT_FALSE(fs::exists(WorkingFile(1)));
  EXPECT_TRUE(WordFiles().empty());
  h.Step();
  EXPECT_FALSE(editor->openPopup);
  EXPECT_FALSE(Shown(editor->toastPanel)) << "nothing added, no toast";
}

TEST_F(NewWordPopupTest, AFailedCopyKeepsThePopupOpenWithNothingAdded) {
  Type("son");
  PickAll(false);
  // Set directly on the field because OnVideoChosen ignores a path whose file is missing, so the
  // failure could not be reached through a pick.
  popup->videoPath = Fixture("gone.mp4");  // the picked file has gone since the pick
  const std::size_t before = data().words.size();
  popup->Save();
  EXPECT_EQ(results, 0);
  EXPECT_EQ(data().words.size(), before);
  EXPECT_EQ(WordFiles().size(), 0u) << "the picture copied before the failure is taken back";
  // A pop-up that had wrongly closed would be destroyed in this step, so the check for an open one
  // means something only after it.
  h.Step();
  EXPECT_TRUE(editor->openPopup) << "still open";
  EXPECT_TRUE(Shown(popup->toastPanel));
  EXPECT_EQ(popup->toastText->text, DemoText(MediaImport::kSaveFailedKey));
}

}  // namespace
}  // namespace wp::editors_test
