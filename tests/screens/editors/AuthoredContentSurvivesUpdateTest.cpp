// What a person authors in the editors of a pack stays theirs when the pack is updated: revision 1
// is installed from the real pack web service on 127.0.0.1 and loaded from the start scene, a word,
// a category and a media item are made under the edit tab, revision 2 (with more words, so every
// row the person made gets a new identifier) is installed over it, and the reloaded pack scene
// shows all of it again, still linked together.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/data/DataManager.h"
#include "content/media/MediaFiles.h"
#include "content/packs/ContentApiClient.h"
#include "content/packs/PackInfo.h"
#include "engine/archive/ZipArchive.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Settings.h"
#include "screens/editors/EditorScreens.h"
#include "screens/learning/PackScreens.h"
#include "screens/learning/WordLookupScreen.h"
#include "screens/start/PackListRow.h"
#include "tests/screens/editors/EditorsFixture.h"
#include "tests/screens/start/StartSceneFixture.h"
#include "tests/tools/TestServers.h"

namespace wp::editors_test {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;

constexpr const char* kPackName = "Garden";
constexpr const char* kPackId = "garden";
constexpr int kFirstRevisionWords = 12;
constexpr int kSecondRevisionWords = 20;

// Made of base letters of the generated pack only, and unlike any generated word (no blank there).
constexpr const char* kWordText = "casa nos";
constexpr const char* kTypedCategoryName = "bosque";
constexpr const char* kCategoryName = "Bosque";  // the pop-up capitalises the first letter
constexpr const char* kMediaItemName = "canción de cuna";

struct Revision {
  PackInfo info;
  std::vector<std::string> wordTexts;
};

class AuthoredContentSurvivesUpdateTest : public start_testing::StartSceneTest {
 protected:
  AuthoredContentSurvivesUpdateTest() {
    engine::FileBrowser::ResetSettings();
    // The pack scene as the application builds it: the learning pages with the editors under the
    // edit tab.
    engine::SceneManager::Register(std::string(kPackSceneName), [this] {
      packScreens = BuildPackScreens();
      editors = BuildEditorScreens(packScreens.editorsPage);
    });
  }
  ~AuthoredContentSurvivesUpdateTest() override { engine::FileBrowser::ResetSettings(); }

  // ---- the service ----

  // Generates one revision of the pack in its own staging folder and puts its archive on the
  // service, in place of an earlier revision's.
  Revision Publish(const std::string& revision, int words) {
    testdata::PackSpec layout;
    layout.folderName = std::string(kPackFolderPrefix) + kPackName + std::string(kPackFolderSeparator) + kPackId;
    layout.words = words;
    layout.videoSource = kVideo;
    layout.rootPictures = {"home.png", std::string(kPackListPictureFileName)};
    const auto generated = testdata::GeneratePack((serverFolder.path() / ("staging-" + revision)).string(), layout);
    engine::ZipWriter writer;
    EXPECT_TRUE(writer.AddFolderTree(generated.packFolder).ok);
    const fs::path archive = serverFolder.path() / "root" / (std::string(kPackId) + ".zip");
    fs::create_directories(archive.parent_path());
    EXPECT_TRUE(writer.Save(archive).ok);
    Revision made;
    made.info.name = kPackName;
    made.info.idText = kPackId;
    made.info.versionText = revision;
    made.info.sizeBytes = static_cast<std::int64_t>(fs::file_size(archive));
    made.wordTexts = generated.wordTexts;
    return made;
  }

  // Lists the revision on a freshly started service; the client of the next start scene asks it.
  void Serve(const Revision& revision) {
    server.reset();
    PackList list;
    list.packs = {revision.info};
    testing_servers::WriteFile(serverFolder.path() / "root" / "packs.json", engine::JsonUtility::ToJson(list));
    server = std::make_unique<testing_servers::RunningPackServer>(serverFolder.path() / "root");
    ASSERT_EQ(server->bindError(), "");
    engine::Settings::SetForTests(kBaseAddressSetting, server->baseAddress());
    engine::Settings::SetForTests(kListPathSetting, "/packs");
    engine::Settings::SetForTests(kItemPathSetting, "/packs/");
    engine::Settings::SetForTests(kCredentialSetting, testing_servers::kTestCredential);
  }

  // ---- the start scene ----

  PackListRow* RemoteRow() {
    for (engine::GameObject* child : screen().listContent->children()) {
      if (child->destroyPending()) continue;
      if (auto* row = child->GetComponent<PackListRow>(); row && row->pack.idText == kPackId) return row;
    }
    return nullptr;
  }

  // Refreshes the remote list, installs the pack from its row (which shows the expected state),
  // waits for the installation, which records the revision, and loads the pack; the pack scene is
  // running afterwards (and the start scene's screens are gone).
  void InstallAndLoad(const std::string& expectedState, const std::string& revision) {
    screen().RefreshRemotePacks();
    ASSERT_TRUE(h.StepUntil([&] { return RemoteRow() != nullptr; })) << h.log.Dump();
    h.Step(2);  // the row's state text arrives
    PackListRow* row = RemoteRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->stateLabel->GetComponent<engine::TextLabel>()->text, expectedState);
    ASSERT_TRUE(row->installButton->interactable());
    row->installButton->Press();
    ASSERT_TRUE(h.StepUntil([&] { return !screen().progressPanel->activeSelf(); })) << h.log.Dump();
    ASSERT_EQ(screen().installedPacks.packs.size(), 1u);
    EXPECT_EQ(screen().installedPacks.packs[0].versionText, revision) << h.log.Dump();
    h.Step();  // the load button follows the installed list
    screen().loadButton->Press();
    ASSERT_TRUE(h.StepUntil([&] { return engine::SceneManager::activeSceneName() == kPackSceneName; })) << h.log.Dump();
    ASSERT_NE(editors.wordEditor, nullptr);
    h.Step(2);
  }

  // Leaves the pack the way a person does: the home page's close button.
  void CloseThePack() {
    ShowPage(PackScreens::kHomeTab);
    packScreens.home.closeButton->Press();
    h.Step();
    // The pack scene's objects are gone; nothing may reach them through the old pointers.
    packScreens = {};
    editors = {};
    ASSERT_EQ(engine::SceneManager::activeSceneName(), kStartSceneName);
    h.Step(3);  // the screens start and their first lookups arrive
  }

  // ---- the pack scene ----

  void ShowPage(int tab) {
    packScreens.tabs[static_cast<std::size_t>(tab)]->SetIsOn(true);
    h.Step(2);  // the page's start, then its rows' start
  }
  void ShowEditor(int tab) {
    editors.tabs[static_cast<std::size_t>(tab)]->SetIsOn(true);
    h.Step(2);
  }
  // Answers the open file dialog with one file and runs the frame in which the answer arrives.
  void Pick(const std::string& path) {
    ASSERT_TRUE(engine::FileBrowser::IsOpen());
    ASSERT_TRUE(engine::FileBrowserTestHook::Choose({path}));
    h.Step();
  }
  // Chooses the letter's option of a letter drop-down and runs the frame in which the new rows start.
  void ChooseLetter(engine::TextDropdown& dropdown, const std::string& upperCaseLetter) {
    int index = -1;
    for (int i = 0; i < dropdown.optionCount(); ++i) {
      if (dropdown.OptionText(i) == upperCaseLetter) index = i;
    }
    ASSERT_GE(index, 0) << upperCaseLetter;
    dropdown.SetValue(index);
    h.Step();
  }
  // Switches on the word row with this text and runs the frame in which the editor reacts.
  void SwitchOnWord(engine::GameObject* content, const std::string& text) {
    WordListItem* row = RowNamed<WordListItem>(content, text);
    ASSERT_NE(row, nullptr) << text << " among " << ::testing::PrintToString(RowLabels(content));
    row->toggle->SetIsOn(true);
    h.Step();
  }
  // The words a drop-down letter lists in the word editor.
  std::vector<std::string> WordEditorRows(const std::string& upperCaseLetter) {
    ChooseLetter(*editors.wordEditor->letterDropdown, upperCaseLetter);
    return RowLabels(editors.wordEditor->wordListContent.Get());
  }
  DataManager& data() { return *DataManager::Instance(); }
  WordPtr Word(const std::string& text) {
    for (const WordPtr& w : data().words) {
      if (w && w->text == text) return w;
    }
    return nullptr;
  }

  // ---- authoring, through the editors' own controls ----

  void AuthorWord() {
    editors.newWordButton->Press();
    NewWordPopup* popup = editors.wordEditor->openPopup.Get();
    ASSERT_NE(popup, nullptr);
    h.Step();
    popup->wordInput->SetText(kWordText);
    popup->ChoosePicture();
    Pick(kPicture);
    popup->ChooseVideo();
    Pick(kVideo);
    ASSERT_TRUE(popup->saveButton->interactable());
    popup->saveButton->Press();
    h.Step();
    ASSERT_FALSE(editors.wordEditor->openPopup) << h.log.Dump();
    ASSERT_TRUE(Word(kWordText)) << h.log.Dump();
  }

  // The new category holds the new word; a word of the pack is added to it afterwards in the
  // category editor. Returns that pack word's text.
  std::string AuthorCategory() {
    ShowEditor(1);
    CategoryEditorScreen* editor = editors.categoryEditor;
    editors.newCategoryButton->Press();
    NewCategoryPopup* popup = editor->openPopup.Get();
    EXPECT_NE(popup, nullptr);
    if (popup == nullptr) return {};
    h.Step(2);  // the pop-up's start, then its rows' start
    popup->nameInput->SetText(kTypedCategoryName);
    popup->ChoosePicture();
    Pick(kJpeg);
    ChooseLetter(*popup->letterDropdown, "C");
    SwitchOnWord(popup->resultContainer.Get(), kWordText);
    popup->addButton->Press();
    h.Step();
    EXPECT_TRUE(popup->saveButton->interactable());
    popup->saveButton->Press();
    h.Step();
    EXPECT_FALSE(editor->openPopup) << h.log.Dump();
    EXPECT_TRUE(editor->currentCategory && editor->currentCategory->name == kCategoryName) << h.log.Dump();

    ChooseLetter(*editor->letterDropdown, "B");
    const WordListItem* first = RowAt<WordListItem>(editor->letterWordListContent.Get(), 0);
    EXPECT_NE(first, nullptr);
    if (first == nullptr) return {};
    const std::string packWord = first->label->text;
    SwitchOnWord(editor->letterWordListContent.Get(), packWord);
    editor->addWordButton->Press();
    h.Step();
    EXPECT_EQ(CategoryWords(), (std::vector<std::string>{packWord, kWordText})) << h.log.Dump();
    return packWord;
  }

  void AuthorMediaItem() {
    ShowEditor(2);
    MediaItemEditorScreen* editor = editors.mediaItemEditor;
    editors.newMediaItemButton->Press();
    NewMediaItemPopup* popup = editor->openPopup.Get();
    ASSERT_NE(popup, nullptr);
    h.Step(2);
    popup->nameInput->SetText(kMediaItemName);
    popup->ChooseVideo();
    Pick(kSecondVideo);
    ChooseLetter(*popup->letterDropdown, "C");
    SwitchOnWord(popup->resultContainer.Get(), kWordText);
    popup->addButton->Press();
    h.Step();
    ASSERT_TRUE(popup->saveButton->interactable());
    popup->saveButton->Press();
    h.Step();
    ASSERT_FALSE(editor->openPopup) << h.log.Dump();
    ASSERT_TRUE(editor->currentItem && editor->currentItem->name == kMediaItemName) << h.log.Dump();
  }

  // ---- reading the editors back ----

  std::vector<std::string> CategoryWords() { return RowLabels(editors.categoryEditor->categoryWordListContent.Get()); }
  std::vector<std::string> LinkedWords() { return RowLabels(editors.mediaItemEditor->linkedWordListContent.Get()); }
  int MediaItemOption(const std::string& name) {
    const engine::TextDropdown& dropdown = *editors.mediaItemEditor->itemDropdown;
    for (int i = 0; i < dropdown.optionCount(); ++i) {
      if (dropdown.OptionText(i) == name) return i;
    }
    return -1;
  }

  testing_servers::ScratchFolder serverFolder;
  std::unique_ptr<testing_servers::RunningPackServer> server;
  PackScreens packScreens;
  EditorScreens editors;
};

TEST_F(AuthoredContentSurvivesUpdateTest, AWordCategoryAndMediaItemMadeOnRevisionOneAreThereAfterTheUpdate) {
  // Revision 1, installed and loaded from the start scene.
  Serve(Publish("1", kFirstRevisionWords));
  OpenStartScene();
  ASSERT_NO_FATAL_FAILURE(InstallAndLoad("Not installed", "1"));
  ASSERT_EQ(data().words.size(), static_cast<std::size_t>(kFirstRevisionWords));

  ShowPage(PackScreens::kEditTab);
  ASSERT_NO_FATAL_FAILURE(AuthorWord());
  const std::string packWord = AuthorCategory();
  ASSERT_FALSE(packWord.empty());
  ASSERT_NO_FATAL_FAILURE(AuthorMediaItem());
  const int firstWordId = Word(kWordText)->id;
  ASSERT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();

  // Revision 2 has more words: the pack's own rows take the identifiers the person's rows had.
  const Revision second = Publish("2", kSecondRevisionWords);
  Serve(second);
  ASSERT_NO_FATAL_FAILURE(CloseThePack());
  ASSERT_NO_FATAL_FAILURE(InstallAndLoad("Update available", "2"));

  // The data: revision 2's words and the person's word, which has moved.
  std::vector<std::string> texts;
  for (const WordPtr& w : data().words) texts.push_back(w->text.value_or(""));
  std::vector<std::string> expected = second.wordTexts;
  expected.push_back(kWordText);
  std::sort(texts.begin(), texts.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(texts, expected);
  const WordPtr authored = Word(kWordText);
  ASSERT_TRUE(authored);
  EXPECT_NE(authored->id, firstWordId) << "revision 2's own words come first";
  EXPECT_EQ(authored->isCustom, 1);

  // The word editor lists it under its letter.
  ShowPage(PackScreens::kEditTab);
  const std::vector<std::string> underC = WordEditorRows("C");
  EXPECT_EQ(std::count(underC.begin(), underC.end(), kWordText), 1) << ::testing::PrintToString(underC);

  // The category editor: the category with both of its words.
  ShowEditor(1);
  CategoryListItem* categoryRow =
      RowNamed<CategoryListItem>(editors.categoryEditor->categoryListContent.Get(), kCategoryName);
  ASSERT_NE(categoryRow, nullptr) << ::testing::PrintToString(
      RowLabels(editors.categoryEditor->categoryListContent.Get()));
  categoryRow->toggle->SetIsOn(true);
  h.Step();
  EXPECT_EQ(CategoryWords(), (std::vector<std::string>{packWord, kWordText}));

  // The media-item editor: the item, linked to the word in the editor and in the data.
  ShowEditor(2);
  const int option = MediaItemOption(kMediaItemName);
  ASSERT_GE(option, 0);
  editors.mediaItemEditor->itemDropdown->SetValue(option);
  h.Step();
  const MediaItemPtr item = editors.mediaItemEditor->currentItem;
  ASSERT_TRUE(item && item->name == kMediaItemName);
  EXPECT_EQ(LinkedWords(), std::vector<std::string>{kWordText});
  const WordList linked = data().GetWordsOfMediaItem(item);
  ASSERT_EQ(linked.size(), 1u);
  EXPECT_EQ(linked[0]->id, authored->id);

  // The lookup finds the word with the picture the person chose.
  ShowPage(PackScreens::kLookupTab);
  WordLookupScreen& lookup = *packScreens.lookup;
  lookup.inputField->SetText(kWordText);
  lookup.SubmitTypedWord();
  h.Step();
  ASSERT_TRUE(lookup.currentEntry) << h.log.Dump();
  EXPECT_EQ(lookup.currentEntry->text, kWordText);
  ASSERT_TRUE(lookup.pictureImage->sprite);
  EXPECT_NE(lookup.pictureImage->sprite, MediaFiles::DefaultSprite()) << "the copied picture is read back";

  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

}  // namespace
}  // namespace wp::editors_test
