// The word editor on a generated pack: the letter drop-down and typed letters, the word list, text
// changes, deletes, media imports and the new-word pop-up's result.

#include <filesystem>

#include "content/media/MediaFiles.h"
#include "engine/core/EventSystem.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

namespace fs = std::filesystem;

class WordEditorTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors();
    editor = screens.wordEditor;
  }
  std::vector<std::string> Rows() { return RowLabels(editor->wordListContent.Get()); }
  WordListItem* Row(const std::string& text) { return RowNamed<WordListItem>(editor->wordListContent.Get(), text); }
  // Switches the row of this word on; the editor shows it.
  WordPtr Choose(const std::string& text) {
    WordListItem* row = Row(text);
    EXPECT_NE(row, nullptr) << text;
    if (row == nullptr) return nullptr;
    row->toggle->SetIsOn(true);
    return row->Item();
  }
  bool InEditMode() {
    return Shown(editor->saveButton) && !Shown(editor->editButton) && editor->wordInput->interactable();
  }
  std::vector<std::string> Options() {
    std::vector<std::string> out;
    for (int i = 0; i < editor->letterDropdown->optionCount(); ++i)
      out.push_back(editor->letterDropdown->OptionText(i));
    return out;
  }

  WordEditor* editor = nullptr;
};

TEST_F(WordEditorTest, OffersTheBaseLettersAndListsVariantsUnderTheirBase) {
  EXPECT_EQ(Options(), (std::vector<std::string>{"A", "B", "C", "D", "E", "I", "N", "O", "S", "U"}));
  EXPECT_EQ(editor->letterDropdown->value(), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"aaa", "áaa", "aba", "ába"})) << "á words under A, in search order";

  h.Type("á");  // a variant is not chosen by typing
  EXPECT_EQ(editor->letterDropdown->value(), 0);
  h.Type("b");
  EXPECT_EQ(editor->letterDropdown->value(), 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"baa", "bba"}));
  WordListItem* first = Row("baa");
  h.Step();
  h.Type("B");  // the letter already chosen: no rebuild
  EXPECT_EQ(Row("baa"), first);
  EXPECT_FALSE(first->gameObject()->destroyPending());
  h.Type("z");  // no letter of the pack
  EXPECT_EQ(editor->letterDropdown->value(), 1);
}

// What acts on a chosen word (its media, edit, delete) is greyed until a word is chosen: a press
// would open the file dialog and throw the pick away, or do nothing without a word to say so.
TEST_F(WordEditorTest, TheControlsThatActOnAWordWaitForAChosenWord) {
  std::vector<engine::Button*> changes;
  for (const char* name : {"Change picture", "Change video", "Change second video"}) {
    engine::Button* found = nullptr;
    for (engine::Button* button : editor->gameObject()->GetComponentsInChildren<engine::Button>(true)) {
      if (button->gameObject()->name() == name) found = button;
    }
    ASSERT_NE(found, nullptr) << name;
    changes.push_back(found);
  }
  const std::vector<engine::Button*> acting = {editor->editButton.Get(), editor->viewModeButton.Get()};
  for (engine::Button* button : acting) ASSERT_NE(button, nullptr);
  h.Step();
  for (engine::Button* change : changes) {
    EXPECT_FALSE(change->interactable()) << change->gameObject()->name();
    change->Press();
    EXPECT_FALSE(engine::FileBrowser::IsOpen()) << change->gameObject()->name();
  }
  for (engine::Button* button : acting) EXPECT_FALSE(button->interactable()) << button->gameObject()->name();
  EXPECT_FALSE(editor->deleteConfirmPanel->activeSelf());
  Choose("aba");
  h.Step();
  for (engine::Button* change : changes) EXPECT_TRUE(change->interactable()) << change->gameObject()->name();
  for (engine::Button* button : acting) EXPECT_TRUE(button->interactable()) << button->gameObject()->name();
  changes.front()->Press();
  EXPECT_TRUE(engine::FileBrowser::IsOpen());
  CancelDialog();
}

TEST_F(WordEditorTest, ChoosingAWordShowsItsTextPictureAndVideos) {
  const WordPtr word = Choose("aaa");  // word 1 has a second video
  ASSERT_TRUE(word);
  EXPECT_EQ(editor->currentWord, word);
  EXPECT_EQ(editor->wordInput->text(), "aaa");
  EXPECT_FALSE(editor->wordInput->interactable()) << "view mode";
  ASSERT_TRUE(editor->pictureImage->sprite);
  EXPECT_EQ(editor->pictureImage->sprite->texture()->width(), 4);
  h.StepUntil([&] { return editor->videoPanel->isShown() && editor->secondVideoPanel->isShown(); });
  EXPECT_TRUE(editor->videoPanel->isShown());
  EXPECT_TRUE(editor->secondVideoPanel->isShown());

  // A word without a second video stops that panel.
  Choose("áaa");
  h.Step();
  EXPECT_FALSE(editor->secondVideoPanel->isShown());
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(WordEditorTest, AWordWithoutAPictureShowsTheDefaultOneNotThePreviousWords) {
  const WordPtr bare = Word("aba");
  ASSERT_TRUE(bare);
  bare->pictureFile = std::nullopt;
  ASSERT_TRUE(data().UpdateWord(bare)) << h.log.Dump();
  h.Step();

  Choose("aaa");
  ASSERT_TRUE(editor->pictureImage->sprite);
  EXPECT_NE(editor->pictureImage->sprite, MediaFiles::DefaultSprite());
  Choose("aba");
  EXPECT_EQ(editor->currentWord, bare);
  EXPECT_EQ(editor->pictureImage->sprite, MediaFiles::DefaultSprite());
}

TEST_F(WordEditorTest, SavingATextChecksItAndRelabelsTheRowInPlace) {
  const WordPtr word = Choose("aba");
  ASSERT_TRUE(word);

  // Unchanged after lower-casing and trimming the start: view mode, no write.
  editor->BeginEdit();
  ASSERT_TRUE(InEditMode());
  editor->wordInput->SetText("  ABA");
  editor->SaveWord();
  EXPECT_FALSE(InEditMode());
  EXPECT_EQ(word->isCustom, 0);
  EXPECT_EQ(editor->wordInput->text(), "aba") << "the text restored";

  // A character that is no letter of the pack: the toast, nothing saved, still editing.
  editor->BeginEdit();
  editor->wordInput->SetText("abz");
  editor->SaveWord();
  EXPECT_TRUE(InEditMode());
  EXPECT_TRUE(Shown(editor->toastPanel));
  EXPECT_EQ(editor->toastText->text, DemoText("invalidLetter"));
  EXPECT_EQ(word->text, "aba");

  // An empty input does nothing at all.
  editor->wordInput->SetText("");
  editor->SaveWord();
  EXPECT_TRUE(InEditMode());

  // A real change: stored lower-cased with its trailing blank, the row relabelled where it was.
  editor->wordInput->SetText(" Bebe ");
  editor->SaveWord();
  EXPECT_FALSE(InEditMode());
  EXPECT_EQ(word->text, "bebe ");
  EXPECT_EQ(word->isCustom, 1);
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM Words WHERE text = 'bebe ' AND isCustom = 1 AND id = " +
                      std::to_string(word->id)),
            1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"aaa", "áaa", "bebe ", "ába"})) << "relabelled, not re-sorted";
  EXPECT_TRUE(h.log.Contains(std::string(WordEditor::kRenamePrefix) + "aba" +
                             std::string(WordEditor::kRenameSeparator) + "bebe "));

  // The list of B now finds it (once the input gives up the focus, typed letters reach the hub).
  engine::EventSystem::current().SetSelectedGameObject(nullptr);
  h.Type("b");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"baa", "bba", "bebe "}));
}

TEST_F(WordEditorTest, DeletingClearsTheFormAndRebuildsTheListWithoutTheWord) {
  editor->ShowDeleteConfirm(true);
  EXPECT_FALSE(Shown(editor->deleteConfirmPanel)) << "no word chosen";
  EXPECT_EQ(h.log.Count(engine::LogLevel::Warning, std::string(WordEditor::kNoWordWarning)), 1);

  const WordPtr word = Choose("áaa");
  ASSERT_TRUE(word);
  const int id = word->id;
  h.StepUntil([&] { return editor->videoPanel->isShown(); });
  editor->ShowDeleteConfirm(true);
  EXPECT_TRUE(Shown(editor->deleteConfirmPanel));
  const int warningsBefore = h.log.Count(engine::LogLevel::Warning);
  screens.wordDeleteYes->Press();

  EXPECT_FALSE(editor->currentWord);
  EXPECT_EQ(editor->wordInput->text(), "");
  EXPECT_EQ(editor->pictureImage->sprite, MediaFiles::DefaultSprite());
  EXPECT_EQ(h.log.Count(engine::LogLevel::Warning), warningsBefore) << "the default picture is no missing file";
  EXPECT_FALSE(Shown(editor->deleteConfirmPanel));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"aaa", "aba", "ába"}));
  EXPECT_FALSE(Word("áaa"));
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM Words WHERE id = " + std::to_string(id)), 0);
  h.Step();
  EXPECT_FALSE(editor->videoPanel->isShown());
  EXPECT_FALSE(editor->secondVideoPanel->isShown());
}

TEST_F(WordEditorTest, APictureForAPackWordIsCopiedAndTheWordReadsItsMediaFromTheUserTree) {
  editor->ChoosePicture();
  Pick(kJpeg);  // no word chosen: the pick is ignored
  EXPECT_TRUE(FilesIn(paths().GetUserWordMediaFolder()).empty());

  const WordPtr word = Choose("aaa");
  const std::string packVideo = *word->videoFile;
  editor->ChoosePicture();
  Pick(kJpeg);
  ASSERT_EQ(word->isCustom, 1) << h.log.Dump();
  EXPECT_EQ(word->pictureFile->rfind("aaa_", 0), 0u);
  EXPECT_TRUE(word->pictureFile->ends_with(MediaImport::PictureTag() + ".jpg"));
  const auto stored = paths().GetUserWordMediaPath(word->pictureFile);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(fs::exists(*stored));
  EXPECT_EQ(editor->pictureImage->sprite->texture()->width(), 4);
  EXPECT_EQ(editor->pictureImage->sprite->texture()->height(), 3);
  EXPECT_EQ(editor->toastText->text, DemoText("pictureChanged"));
  // Its unchanged pack video now lives in the user-data tree too, and plays from there.
  EXPECT_TRUE(fs::exists(*paths().GetUserWordMediaPath(packVideo)));
  Choose("aba");
  Choose("aaa");
  h.StepUntil([&] { return editor->videoPanel->isShown(); });
  EXPECT_TRUE(editor->videoPanel->isShown()) << h.log.Dump();
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM Words WHERE isCustom = 1 AND pictureFile = '" + *word->pictureFile + "'"),
            1);

  // A new first video replaces the field and the toast.
  editor->ChooseVideo();
  Pick(kSecondVideo);
  EXPECT_TRUE(word->videoFile->ends_with(MediaImport::VideoTag() + ".webm"));
  EXPECT_EQ(editor->toastText->text, DemoText("videoChanged"));
}

TEST_F(WordEditorTest, ANewWordOfAVariantLetterRebuildsItsBaseLettersList) {
  ASSERT_EQ(editor->letterDropdown->value(), 0);
  screens.newWordButton->Press();
  NewWordPopup* popup = editor->openPopup.Get();
  ASSERT_NE(popup, nullptr);
  h.Step();
  popup->wordInput->SetText("Ábside");
  popup->OnPictureChosen({kPicture});
  popup->OnVideoChosen({kVideo});
  popup->Save();
  EXPECT_EQ(editor->letterDropdown->value(), 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"aaa", "áaa", "aba", "ába", "ábside"}));
  EXPECT_EQ(editor->toastText->text, DemoText("wordAdded"));
  // The new word is the current one, its row the highlighted one, its text and video shown.
  const auto expectCurrent = [&](const std::string& text) {
    ASSERT_TRUE(editor->currentWord);
    EXPECT_EQ(editor->currentWord->text, text);
    EXPECT_EQ(editor->wordInput->text(), text);
    for (const std::string& label : RowLabels(editor->wordListContent.Get())) {
      WordListItem* row = Row(label);
      EXPECT_EQ(row->toggle->isOn(), row->Item()->text == text) << *row->Item()->text;
    }
    const auto video = paths().GetUserWordMediaPath(editor->currentWord->videoFile);
    ASSERT_TRUE(video);
    h.StepUntil([&] { return editor->videoPanel->isShown(); });
    EXPECT_EQ(editor->videoPanel->videoPlayer->url, *video);
  };
  expectCurrent("ábside");

  // From another letter, with a word of it chosen, a new word switches the drop-down to its
  // letter and replaces the chosen word.
  h.Type("c");
  ASSERT_NE(RowAt<WordListItem>(editor->wordListContent.Get(), 0), nullptr);
  RowAt<WordListItem>(editor->wordListContent.Get(), 0)->toggle->SetIsOn(true);
  ASSERT_TRUE(editor->currentWord);
  screens.newWordButton->Press();
  popup = editor->openPopup.Get();
  h.Step();
  popup->wordInput->SetText("nido");
  popup->OnPictureChosen({kPicture});
  popup->OnVideoChosen({kVideo});
  popup->Save();
  EXPECT_EQ(editor->letterDropdown->OptionText(editor->letterDropdown->value()), "N");
  EXPECT_NE(RowNamed<WordListItem>(editor->wordListContent.Get(), "nido"), nullptr);
  expectCurrent("nido");
}

TEST_F(WordEditorTest, ASecondToastReplacesTheFirstAndGetsItsOwnThreeSeconds) {
  editor->RestartToast("one");
  h.Advance(2.0);
  editor->RestartToast("two");
  EXPECT_EQ(editor->toastText->text, "two");
  h.Advance(2.5);
  EXPECT_TRUE(Shown(editor->toastPanel));
  h.Advance(0.6);
  EXPECT_FALSE(Shown(editor->toastPanel));
  editor->RestartToast("three");
  editor->HideToast();
  EXPECT_FALSE(Shown(editor->toastPanel));
  h.Advance(3.5);
  EXPECT_FALSE(Shown(editor->toastPanel));
}

}  // namespace
}  // namespace wp::editors_test
