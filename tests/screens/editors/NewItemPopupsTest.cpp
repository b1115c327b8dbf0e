// The new-category and new-media-item pop-ups: the shared word chooser with its chips and per-frame
// rules, the saves with their names, copies and links, and what closing reports and deletes.

#include <filesystem>
#include <functional>

#include "engine/core/EventSystem.h"
#include "engine/io/Application.h"
#include "engine/io/Files.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

// Drives the two pop-ups through the editors' buttons and their own methods, then checks what they
// leave behind: the reported result, database rows, copied files and log lines. The first two
// fixtures open a pop-up from its editor tab and record what resultReady reports. NewEntrySaveTest
// runs the shared save checks on both kinds through their common PopupWordChooser type. Button
// states follow the pop-up's data only after a step, so tests step before reading them.
class NewCategoryPopupTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors();
    ShowTab(1);
    screens.newCategoryButton->Press();
    popup = screens.categoryEditor->openPopup.Get();
    // A fatal failure in SetUp keeps the test body from running, so the tests can use popup
    // without checking it again.
    ASSERT_NE(popup, nullptr);
    // Reports are counted as well as stored, so a second report, or none at all, shows up as a
    // wrong number.
    popup->resultReady.AddListener([this](bool saved, CategoryPtr category) {
      ++results;
      lastSaved = saved;
      last = category;
    });
    h.Step(2);
  }
  std::vector<std::string> Results() { return RowLabels(popup->resultContainer.Get()); }
  std::vector<std::string> Chips() { return RowLabels(popup->chipContainer.Get()); }
  // Switches the row's toggle on, which makes its word the candidate. The word joins the chosen
  // ones only when AddChosenWord is called.
  void Candidate(const std::string& text) {
    WordListItem* row = RowNamed<WordListItem>(popup->resultContainer.Get(), text);
    ASSERT_NE(row, nullptr) << text;
    row->toggle->SetIsOn(true);
  }
  void Chip(const std::string& text) {
    WordListItem* row = RowNamed<WordListItem>(popup->chipContainer.Get(), text);
    ASSERT_NE(row, nullptr) << text;
    row->toggle->SetIsOn(true);
  }

  // Points at the pop-up the editor opened and does not own it. Once a save or cancel has closed
  // the pop-up, the tests read last and the editor instead.
  NewCategoryPopup* popup = nullptr;
  int results = 0;
  bool lastSaved = false;
  CategoryPtr last;
};

TEST_F(NewCategoryPopupTest, ChipsComeAndGoWhileTheResultListWaitsForItsNextRebuild) {
  // The list for the letter a also holds the words that start with á.
  EXPECT_EQ(Results(), (std::vector<std::string>{"aaa", "áaa", "aba", "ába"}));
  EXPECT_FALSE(Shown(popup->addButton));
  // Called directly although the button is hidden: the method checks for a candidate itself and
  // warns, so it does not depend on the button's state.
  popup->AddChosenWord();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(PopupWordChooser::kNoCandidateWarning)), 1);

  Candidate("aba");
  h.Step();
  EXPECT_TRUE(Shown(popup->addButton));
  popup->AddChosenWord();
  EXPECT_EQ(Chips(), (std::vector<std::string>{"aba"}));
  EXPECT_EQ(Results().size(), 4u) << "the added word's row stays until the next rebuild";
  // The candidate is still "aba", so adding again meets a word already chosen: one warning, and
  // the list stays at one entry.
  popup->AddChosenWord();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(PopupWordChooser::kAlreadyChosenWarning)), 1);
  EXPECT_EQ(popup->chosenWords.size(), 1u);

  // Another letter and back: the chosen word is left out now.
  popup->letterDropdown->SetValue(1);
  // Going to another letter and back rebuilds the rows, and only then is the chosen word filtered
  // out: four rows less "aba" leaves three.
  popup->letterDropdown->SetValue(0);
  EXPECT_EQ(Results(), (std::vector<std::string>{"aaa", "áaa", "ába"}));
  EXPECT_TRUE(popup->candidate) << "the candidate is kept";

  popup->RemoveChosenWord();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(PopupWordChooser::kNoChipWarning)), 1);
  Chip("aba");
  h.Step();
  EXPECT_TRUE(Shown(popup->removeButton));
  popup->RemoveChosenWord();
  EXPECT_TRUE(Chips().empty());
  EXPECT_TRUE(popup->chosenWords.empty());
  EXPECT_FALSE(popup->selectedChip);
  // Removing a chip clears the selected chip but not the candidate. After the next step the add
  // button shows again, and the same word could be added once more.
  EXPECT_EQ(popup->candidate->text, "aba");
  h.Step();
  EXPECT_FALSE(Shown(popup->removeButton));
  EXPECT_TRUE(Shown(popup->addButton));
}

TEST_F(NewCategoryPopupTest, TypedLettersChooseBaseLettersOnly) {
  // The pop-up opens with its name field focused: letters are the name's.
  ASSERT_TRUE(popup->nameInput->isFocused());
  h.Type("n");
  EXPECT_EQ(popup->nameInput->text(), "n");
  EXPECT_EQ(popup->letterDropdown->value(), 0);
  // Outside the field, typed letters choose the letter.
  engine::EventSystem::current().SetSelectedGameObject(nullptr);
  // An accented letter is not among the dropdown's choices, so the value stays at 0. A typed "n"
  // then matches the option "N", whose list takes in the ñ words too.
  h.Type("á");
  EXPECT_EQ(popup->letterDropdown->value(), 0);
  h.Type("n");
  EXPECT_EQ(popup->letterDropdown->OptionText(popup->letterDropdown->value()), "N");
  EXPECT_EQ(Results(), (std::vector<std::string>{"naa", "ñaa", "nba", "ñba"}));
}

TEST_F(NewCategoryPopupTest, SavesACapitalisedCategoryWithItsPictureAndLinks) {
  h.Step();
  EXPECT_FALSE(popup->saveButton->interactable());
  // Save repeats the check behind the disabled button, so calling it with fields missing only logs
  // a warning. The pop-up stays open and is filled in below.
  popup->Save();
  EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(PopupWordChooser::kMissingFieldsWarning)), 1);

  popup->nameInput->SetText("ábaco de mar");
  popup->ChoosePicture();
  Pick(kJpeg);
  Candidate("áaa");
  popup->AddChosenWord();
  Candidate("aaa");
  popup->AddChosenWord();
  h.Step();
  EXPECT_TRUE(popup->saveButton->interactable());
  popup->Save();

  ASSERT_EQ(results, 1) << h.log.Dump();
  EXPECT_TRUE(lastSaved);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->name, "Ábaco de mar");
  EXPECT_EQ(last->isCustom, 1);
  EXPECT_FALSE(last->baseLetter);
  // The file name starts from the text as typed, with blanks turned into separators, while the
  // category's name gets a capital: "Ábaco de mar" is stored with a file starting "ábaco_de_mar_".
  // Searching with rfind from position 0 tests for a prefix only.
  EXPECT_EQ(last->pictureFile->rfind("ábaco_de_mar_", 0), 0u) << *last->pictureFile;
  EXPECT_TRUE(last->pictureFile->ends_with(MediaImport::NameSeparator() + ".jpg")) << "no kind tag";
  EXPECT_EQ(FilesIn(UserCategoryFolder()), (std::vector<std::string>{*last->pictureFile}));
  for (const char* word : {"áaa", "aaa"}) {
    // The count must be exactly 1 for each word: 0 would be a lost link and 2 a doubled one.
    EXPECT_EQ(CountRows("SELECT COUNT(*) FROM WordCategoryLinks WHERE categoryId = " + std::to_string(last->id) +
                        " AND wordId = " + std::to_string(Word(word)->id)),
              1)
        << word;
  }
}

TEST_F(NewCategoryPopupTest, CancelWritesNothingAndTheClosedPopupHearsNoLetter) {
  // All three fields are filled, so a save would have gone through; the missing row and file are
  // down to Cancel alone.
  popup->nameInput->SetText("Frutas");
  popup->OnPictureChosen({kPicture});
  Candidate("aaa");
  popup->AddChosenWord();
  popup->Cancel();
  EXPECT_EQ(results, 1);
  EXPECT_FALSE(lastSaved);
  EXPECT_FALSE(last);
  EXPECT_EQ(data().categories.size(), 4u);
  EXPECT_TRUE(FilesIn(UserCategoryFolder()).empty());
  // The editor's reference to the pop-up is checked one step after Cancel, when it must be empty.
  h.Step();
  EXPECT_FALSE(screens.categoryEditor->openPopup);
  h.Type("b");  // the closed pop-up hears no letter
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

// Two blanks count as a name, so the missing-fields check lets them pass, and they are stored
// untrimmed. Capitalising the first character leaves a blank as it is.
TEST_F(NewCategoryPopupTest, ABlankNameKeepsItsFirstBlank) {
  popup->nameInput->SetText("  ");
  popup->OnPictureChosen({kPicture});
  Candidate("aaa");
  popup->AddChosenWord();
  popup->Save();
  ASSERT_EQ(results, 1) << h.log.Dump();
  EXPECT_EQ(last->name, "  ");
}

// Same pattern as the category fixture, on tab 2 and with a media item as the reported result.
class NewMediaItemPopupTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors();
    ShowTab(2);
    screens.newMediaItemButton->Press();
    popup = screens.mediaItemEditor->openPopup.Get();
    ASSERT_NE(popup, nullptr);
    popup->resultReady.AddListener([this](bool saved, MediaItemPtr item) {
      ++results;
      lastSaved = saved;
      last = item;
    });
    h.Step(2);
  }
  // Builds the path from the pop-up's own file name, so a file planted by a test lies where Cancel
  // looks for it.
  std::string WorkingFile() {
    return engine::Path::Combine(engine::Application::temporaryCachePath(), NewMediaItemPopup::WorkingFileName());
  }

  NewMediaItemPopup* popup = nullptr;
  int results = 0;
  bool lastSaved = false;
  MediaItemPtr last;
};

TEST_F(NewMediaItemPopupTest, SavesTheNameAsTypedWithTheVideoAndLinks) {
  popup->nameInput->SetText("canción de cuna");
  popup->ChooseVideo();
  Pick(kVideo);
  EXPECT_TRUE(h.log.Contains(std::string(MediaImport::kVideoPickedPrefix) + kVideo));
  popup->ChooseVideo();
  CancelDialog();
  EXPECT_TRUE(h.log.Contains(MediaImport::kDialogCancelledLine));
  EXPECT_EQ(popup->pickedPath, kVideo) << "a cancelled dialog keeps the pick";
  // Row 0 is "aaa", the word whose media items are looked up after the save.
  RowAt<WordListItem>(popup->resultContainer.Get(), 0)->toggle->SetIsOn(true);
  popup->AddChosenWord();
  popup->Save();

  ASSERT_EQ(results, 1) << h.log.Dump();
  EXPECT_TRUE(lastSaved);
  EXPECT_EQ(last->name, "canción de cuna") << "the first letter is kept as typed";
  EXPECT_EQ(last->isCustom, 1);
  EXPECT_FALSE(last->extraText);
  EXPECT_EQ(last->videoFile->rfind("canción_de_cuna_", 0), 0u);
  EXPECT_TRUE(last->videoFile->ends_with(MediaImport::MediaItemTag() + ".mp4"));
  EXPECT_EQ(FilesIn(paths().GetUserMediaItemFolder()), (std::vector<std::string>{*last->videoFile}));
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM WordMediaItemLinks WHERE mediaItemId = " + std::to_string(last->id)), 1);
  // The new item is expected at the end of the word's items, after those the pack already gave it.
  EXPECT_EQ(data().GetMediaItemsOfWord(Word("aaa")).back()->id, last->id);

  // The editor reloads its items and makes the new one current.
  MediaItemEditorScreen* editor = screens.mediaItemEditor;
  ASSERT_TRUE(editor->currentItem);
  EXPECT_EQ(editor->currentItem->id, last->id);
  EXPECT_EQ(editor->nameInput->text(), "canción de cuna");
  EXPECT_EQ(editor->toastText->text, DemoText("itemAdded"));
}

TEST_F(NewMediaItemPopupTest, CancelReportsNothingAndDeletesTheWorkingFile) {
  // The working file is written by hand, so its absence after Cancel proves a deletion and not
  // just that none was made.
  ASSERT_TRUE(engine::File::WriteAllText(WorkingFile(), "work"));
  popup->nameInput->SetText("x");
  popup->OnVideoChosen({kVideo});
  popup->Cancel();
  EXPECT_EQ(results, 1);
  EXPECT_FALSE(lastSaved);
  EXPECT_FALSE(last);
  EXPECT_FALSE(fs::exists(WorkingFile()));
  EXPECT_TRUE(FilesIn(paths().GetUserMediaItemFolder()).empty());
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM MediaItems"), 6);
}

// What both pop-ups share: the save sequence's checks and its failed copy, on either pop-up.
class NewEntrySaveTest : public EditorsTest {
 protected:
  // Hides the differences between the two pop-ups, so one loop can test both. The functions stored
  // here refer to the fixture or to the open pop-up, so an Opened is good for one opening only.
  struct Opened {
    PopupWordChooser* popup = nullptr;
    std::function<void(const std::string&)> pick;  // remembers a picked file
    const char* table = nullptr;
    std::function<std::vector<std::string>()> userFiles;
    std::function<bool()> open;  // whether the pop-up is still open
  };
  void SetUp() override {
    EditorsTest::SetUp();
    LoadEditors();
  }
  Opened Open(bool category) {
    Opened o;
    if (category) {
      ShowTab(1);
      screens.newCategoryButton->Press();
      NewCategoryPopup* popup = screens.categoryEditor->openPopup.Get();
      // The pick function keeps the concrete pointer because each kind has its own method for a
      // chosen file. The open check reads the editor's reference afresh at each call, so it
      // notices a closed pop-up.
      o = {popup, [popup](const std::string& p) { popup->OnPictureChosen({p}); }, "Categories",
           [this] { return FilesIn(UserCategoryFolder()); },
           [this] { return static_cast<bool>(screens.categoryEditor->openPopup); }};
    } else {
      ShowTab(2);
      screens.newMediaItemButton->Press();
      NewMediaItemPopup* popup = screens.mediaItemEditor->openPopup.Get();
      o = {popup, [popup](const std::string& p) { popup->OnVideoChosen({p}); }, "MediaItems",
           [this] { return FilesIn(paths().GetUserMediaItemFolder()); },
           [this] { return static_cast<bool>(screens.mediaItemEditor->openPopup); }};
    }
    h.Step(2);
    return o;
  }
  // Save is called on the concrete type, so both casts are tried and the one that matches runs.
  // The step afterwards lets the pop-up close, if it is going to, before the test asks whether it
  // is open.
  void Save(const Opened& o) {
    if (auto* c = dynamic_cast<NewCategoryPopup*>(o.popup)) c->Save();
    if (auto* m = dynamic_cast<NewMediaItemPopup*>(o.popup)) m->Save();
    h.Step();
  }
  int Count(const char* table) { return CountRows(std::string("SELECT COUNT(*) FROM ") + table); }
};

TEST_F(NewEntrySaveTest, EitherPopUpSavesNothingWithAFieldMissingOrAFailedCopy) {
  // The first three rows each leave out one required field and must stop at the check. The last is
  // complete, passes the check and fails only when its file is copied.
  struct Case {
    const char* title;
    bool name;
    bool file;
    bool word;
    bool fileGone;  // the picked file is removed before the save
  } cases[] = {
      {"no name", false, true, true, false},
      {"no file", true, false, true, false},
      {"no word", true, true, false, false},
      {"picked file gone", true, true, true, true},
  };
  for (const bool category : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(category ? "category: " : "media item: ") + c.title);
      const Opened o = Open(category);
      ASSERT_NE(o.popup, nullptr);
      const int rows = Count(o.table);
      const std::string picked = folders.dataPath() + "/picked" + (category ? ".png" : ".mp4");
      // A copy is picked, so the last case can delete it without touching the shared fixture file.
      // Overwriting is needed because the earlier cases leave their copy in place.
      fs::copy_file(category ? kPicture : kVideo, picked, fs::copy_options::overwrite_existing);
      if (c.name) o.popup->nameInput->SetText("nuevo");
      if (c.file) o.pick(picked);
      if (c.word) o.popup->chosenWords = {data().words[0]};
      // The file goes only after it was picked: a path that is already missing would not be taken,
      // and the case would end as a missing field.
      if (c.fileGone) fs::remove(picked);
      // The log is not cleared between cases, so the warnings are counted before and after the
      // save and only the difference is checked.
      const int warnings = h.log.Count(LogLevel::Warning, std::string(PopupWordChooser::kMissingFieldsWarning));
      Save(o);
      EXPECT_TRUE(o.open()) << "the pop-up stays open";
      EXPECT_EQ(Count(o.table), rows);
      EXPECT_TRUE(o.userFiles().empty());
      const bool incomplete = !c.name || !c.file || !c.word;
      EXPECT_EQ(h.log.Count(LogLevel::Warning, std::string(PopupWordChooser::kMissingFieldsWarning)) - warnings,
                incomplete ? 1 : 0);
      EXPECT_EQ(Shown(o.popup->messagePanel), !incomplete) << "only a failed copy says the save failed";
      if (!incomplete) {
        EXPECT_EQ(o.popup->messageText->text, DemoText(MediaImport::kSaveFailedKey));
      }
      // The pop-up is still open after the refused save. Cancelling it and stepping once lets the
      // next case open a new one with empty fields.
      if (auto* c2 = dynamic_cast<NewCategoryPopup*>(o.popup)) c2->Cancel();
      if (auto* m = dynamic_cast<NewMediaItemPopup*>(o.popup)) m->Cancel();
      h.Step();
    }
  }
}

}  // namespace
}  // namespace wp::editors_test
