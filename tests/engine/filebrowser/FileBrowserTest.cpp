#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/filebrowser/FileBrowserDialog.h"
#include "engine/io/Files.h"
#include "engine/ui/Builders.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/VirtualList.h"
#include "tests/engine/io/TestFolder.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;
using engine::testing::ScratchFolder;
using Paths = std::vector<std::string>;

namespace {

// Counts the answers a request gets.
struct Answers {
  int successes = 0;
  int cancels = 0;
  Paths paths;
  PathsCallback success() {
    return [this](const Paths& p) {
      ++successes;
      paths = p;
    };
  }
  CancelCallback cancel() {
    return [this] { ++cancels; };
  }
  int total() const { return successes + cancels; }
};

// Owns a request through member callbacks, the way screens do.
class Opener : public Behaviour {
 public:
  int successes = 0, cancels = 0;
  void OnPicked(const Paths&) { ++successes; }
  void OnCancelled() { ++cancels; }
};

// Waits for the dialog in a coroutine and keeps what it saw.
class Waiter : public Behaviour {
 public:
  std::string folder;
  bool finished = false;
  bool success = false;
  Paths result;
  Coroutine Pick(Selection selection) {
    auto operation =
        FileBrowser::WaitForLoadDialog(PickMode::Files, selection, folder, std::nullopt, "Import", "Import");
    co_await operation;
    finished = true;
    success = operation->success();
    result = operation->result();
  }
};

class FileBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(1280, 800);
    FileBrowser::ResetSettings();
    dir.Folder("sub");
    dir.Folder("Zeta");
    for (const char* name : {"a.png", "b.JPG", "c.mp4", "d.tmp", "notes.txt"}) dir.Write(name);
  }
  void TearDown() override {
    World::Get().Reset();
    FileBrowser::ResetSettings();
  }

  FileBrowserDialog* Open(Answers& answers, PickMode mode, Selection selection,
                          std::optional<std::string> fileName = std::nullopt) {
    EXPECT_TRUE(FileBrowser::ShowLoadDialog(answers.success(), answers.cancel(), mode, selection, dir.path(),
                                            std::move(fileName), "Choose", "Load"));
    return FileBrowser::openDialog();
  }

  testkit::Harness h;
  ScratchFolder dir;
  // A dialog left open is cancelled when TearDown resets the world, so the answers it reports to
  // must outlive the test body.
  Answers answers;
};

TEST_F(FileBrowserTest, SettingsCarryFiltersDefaultFilterExclusionsAndQuickLinks) {
  FileBrowser::SetFilters(AllFilesEntry::No, {FileFilter("Pictures", {"jpg", "png"})});
  FilterChoices without = FileBrowser::filterChoices();
  ASSERT_EQ(without.filters.size(), 1u);
  EXPECT_EQ(without.filters[0].name, "Pictures");

  FileBrowser::SetFilters(AllFilesEntry::Yes, {FileFilter("Pictures", {"jpg", "png"}), FileFilter("Videos", "mp4")});
  EXPECT_TRUE(FileBrowser::SetDefaultFilter(".MP4"));
  EXPECT_FALSE(FileBrowser::SetDefaultFilter("gif"));  // keeps the one found before
  FilterChoices with = FileBrowser::filterChoices();
  ASSERT_EQ(with.filters.size(), 3u);
  EXPECT_TRUE(with.filters[0].admitsEverything());
  EXPECT_EQ(with.defaultIndex, 2);  // the videos, behind the all-files entry

  FileBrowser::SetFilters(AllFilesEntry::Yes, {FileFilter("Pictures", {"jpg", "png"})});
  EXPECT_EQ(FileBrowser::filterChoices().defaultIndex, 0) << "new filters forget the old default";

  EXPECT_FALSE(FileBrowser::AddQuickLink("Nothing", ""));
  EXPECT_FALSE(FileBrowser::AddQuickLink("Missing", dir / "missing"));
  EXPECT_TRUE(FileBrowser::AddQuickLink("Scratch", dir.path()));
  ASSERT_EQ(FileBrowser::quickLinks().size(), 1u);
  EXPECT_EQ(FileBrowser::quickLinks()[0].folder, dir.path());
}

// From the keyboard: the listing is one Tab stop, the arrows walk its rows, Enter on a folder opens
// it and Enter on a file chooses it.
TEST_F(FileBrowserTest, TheListingIsOneTabStopWithTheArrowsInsideAndEnterChoosesAFile) {
  dir.Write("sub/inner.png");
  FileBrowser::SetFilters(AllFilesEntry::No, {FileFilter("Pictures", {"png", "jpg"})});
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  ASSERT_NE(dialog, nullptr);
  h.Step(2);
  const auto focused = [] {
    GameObject* object = EventSystem::current().currentSelectedGameObject();
    return object ? object->name() : std::string("<none>");
  };
  const auto rowsInTabOrder = [] {
    int rows = 0;
    for (Selectable* stop : KeyboardNavigation::TabStops()) {
      const std::string name = stop->gameObject()->name();
      if (name.rfind("Folder: ", 0) == 0 || name.rfind("File: ", 0) == 0) ++rows;
    }
    return rows;
  };
  ASSERT_EQ(dialog->entryNames(), (Paths{"Zeta", "sub", "a.png", "b.JPG"}));
  EXPECT_EQ(rowsInTabOrder(), 1) << "four rows, one stop";

  // Tab round the dialog until the listing has the focus.
  for (int i = 0; i < 20 && focused().rfind("Folder: ", 0) != 0; ++i) h.Press(KeyCode::Tab);
  ASSERT_EQ(focused(), "Folder: Zeta");
  h.Press(KeyCode::DownArrow);
  h.Press(KeyCode::DownArrow);
  EXPECT_EQ(focused(), "File: a.png");
  h.Press(KeyCode::DownArrow);
  h.Press(KeyCode::DownArrow);
  EXPECT_EQ(focused(), "File: b.JPG") << "the arrows stay inside the listing";
  EXPECT_EQ(rowsInTabOrder(), 1);
  h.Press(KeyCode::Tab);
  EXPECT_NE(focused().rfind("File: ", 0), 0u) << "Tab leaves the listing at once";
  h.PressWith(KeyCode::LeftShift, KeyCode::Tab);
  EXPECT_EQ(focused(), "File: b.JPG") << "and comes back to the row it left";

  // Enter on a folder opens it, with the focus on its first row; Enter on a file chooses it.
  h.Press(KeyCode::UpArrow);
  h.Press(KeyCode::UpArrow);
  ASSERT_EQ(focused(), "Folder: sub");
  h.Press(KeyCode::Return);
  h.Step();
  EXPECT_EQ(dialog->folder(), dir / "sub");
  EXPECT_EQ(focused(), "File: inner.png");
  h.Press(KeyCode::Return);
  h.Step();
  EXPECT_FALSE(FileBrowser::IsOpen());
  EXPECT_EQ(answers.successes, 1);
  EXPECT_EQ(answers.paths, (Paths{dir / "sub/inner.png"}));
}

// The control that opened the dialog has the focus again once it closes.
TEST_F(FileBrowserTest, ClosingTheDialogGivesTheFocusBackToWhatOpenedIt) {
  Button* opener = nullptr;
  {
    BuildScope scope;
    Canvas* canvas = ui::MakeCanvas("Screen");
    opener = ui::MakeButton(canvas->gameObject(), "Open", "Open");
    ui::Rect(opener->gameObject())->Place({0, 0}, {20, 20}, {200, 44});
  }
  h.Step();
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    KeyboardNavigation::Focus(opener);
    FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
    ASSERT_NE(dialog, nullptr);
    h.Step();
    EXPECT_NE(EventSystem::current().currentSelectedGameObject(), opener->gameObject());
    if (confirm) {
      ASSERT_TRUE(dialog->ClickEntry("a.png"));
      dialog->loadButton->Press();
    } else {
      h.Press(KeyCode::Escape);
    }
    h.Step();
    EXPECT_FALSE(FileBrowser::IsOpen());
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), opener->gameObject());
  }
}

TEST_F(FileBrowserTest, ListsTheRealFolderUnderEachFilterWithoutExcludedFiles) {
  FileBrowser::SetFilters(AllFilesEntry::Yes, {FileFilter("Pictures", {"png", "jpg"}), FileFilter("Videos", "mp4")});
  FileBrowser::SetDefaultFilter("png");
  FileBrowser::SetExcludedExtensions({"tmp"});
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->folder(), dir.path());
  EXPECT_EQ(dialog->filterIndex(), 1);
  EXPECT_EQ(dialog->filterDropdown->value(), 1);
  EXPECT_EQ(dialog->entryNames(), (Paths{"Zeta", "sub", "a.png", "b.JPG"}));
  dialog->SetFilterIndex(2);
  EXPECT_EQ(dialog->entryNames(), (Paths{"Zeta", "sub", "c.mp4"}));
  dialog->filterDropdown->SetValue(0);  // the drop-down drives the same change
  EXPECT_EQ(dialog->entryNames(), (Paths{"Zeta", "sub", "a.png", "b.JPG", "c.mp4", "notes.txt"}));
  EXPECT_EQ(dialog->entries()[2].path, dir / "a.png");
}

TEST_F(FileBrowserTest, WithoutTheAllFilesEntryOnlyTheOneFilterIsOffered) {
  FileBrowser::SetFilters(AllFilesEntry::No, {FileFilter("Videos", "mp4")});
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->filterDropdown->optionCount(), 1);
  EXPECT_EQ(dialog->entryNames(), (Paths{"Zeta", "sub", "c.mp4"}));
}

TEST_F(FileBrowserTest, PickModesAndSelectionDecideWhatLoadReturns) {
  struct Case {
    const char* name;
    PickMode mode;
    Selection selection;
    Paths clicks;
    Paths expected;  // names in the folder; empty: the load does not answer
  };
  const Case cases[] = {
      {"single file: the last click wins", PickMode::Files, Selection::Single, {"a.png", "notes.txt"}, {"notes.txt"}},
      {"several files, in listing order",
       PickMode::Files,
       Selection::Multiple,
       {"notes.txt", "a.png"},
       {"a.png", "notes.txt"}},
      {"a second click deselects", PickMode::Files, Selection::Multiple, {"a.png", "c.mp4", "a.png"}, {"c.mp4"}},
      {"no file chosen", PickMode::Files, Selection::Single, {}, {}},
      {"a folder", PickMode::Folders, Selection::Single, {"sub"}, {"sub"}},
      {"files are not picked in folder mode", PickMode::Folders, Selection::Single, {"a.png"}, {"."}},
      {"several folders", PickMode::Folders, Selection::Multiple, {"sub", "Zeta"}, {"Zeta", "sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answers answers;  // closed within the iteration, so it may die with it
    FileBrowserDialog* dialog = Open(answers, c.mode, c.selection);
    ASSERT_NE(dialog, nullptr);
    for (const std::string& click : c.clicks) {
      EXPECT_TRUE(dialog->ClickEntry(click));
      h.Step(60);  // no double clicks
    }
    const bool answered = dialog->Confirm();
    EXPECT_EQ(answered, !c.expected.empty());
    if (!answered) {
      EXPECT_FALSE(dialog->status().empty());
      dialog->Cancel();
      EXPECT_EQ(answers.cancels, 1);
    } else {
      Paths full;
      for (const std::string& n : c.expected) full.push_back(n == "." ? dir.path() : dir / n);
      EXPECT_EQ(answers.successes, 1);
      EXPECT_EQ(answers.paths, full);
    }
    h.Step();
    EXPECT_FALSE(FileBrowser::IsOpen());
  }
}

TEST_F(FileBrowserTest, ADoubleClickOpensAFolderInEitherModeAndChoosesAFile) {
  dir.Write("sub/inner.png");
  Answers files;
  FileBrowserDialog* dialog = Open(files, PickMode::Files, Selection::Single);
  ASSERT_TRUE(dialog->ClickEntry("sub"));
  EXPECT_EQ(dialog->folder(), dir.path()) << "one click only marks the folder";
  ASSERT_TRUE(dialog->ClickEntry("sub"));
  EXPECT_EQ(dialog->folder(), dir / "sub") << "the double click opens it";
  EXPECT_EQ(dialog->entryNames(), (Paths{"inner.png"}));
  EXPECT_TRUE(dialog->NavigateUp());
  EXPECT_EQ(dialog->folder(), dir.path());
  EXPECT_FALSE(dialog->Navigate("no-such-folder"));
  EXPECT_EQ(dialog->folder(), dir.path());
  ASSERT_TRUE(dialog->ClickEntry("Zeta"));
  h.Step(60);
  EXPECT_FALSE(dialog->Confirm()) << "Load on a marked folder opens it";
  EXPECT_EQ(dialog->folder(), dir / "Zeta");
  EXPECT_EQ(files.total(), 0);
  ASSERT_TRUE(dialog->Navigate(dir / "sub"));
  ASSERT_TRUE(dialog->ClickEntry("inner.png"));
  ASSERT_TRUE(dialog->ClickEntry("inner.png"));
  EXPECT_EQ(files.successes, 1) << "the double click chooses the file";
  EXPECT_EQ(files.paths, (Paths{dir / "sub/inner.png"}));
  h.Step();

  Answers folders;
  dialog = Open(folders, PickMode::Folders, Selection::Single);
  ASSERT_TRUE(dialog->ClickEntry("sub"));
  EXPECT_EQ(dialog->folder(), dir.path()) << "the first click selects";
  ASSERT_TRUE(dialog->ClickEntry("sub"));
  EXPECT_EQ(dialog->folder(), dir / "sub") << "the second click opens";
  EXPECT_TRUE(dialog->Confirm());
  EXPECT_EQ(folders.paths, (Paths{dir / "sub"}));
}

TEST_F(FileBrowserTest, HiddenEntriesAreListedOnlyWhenAskedFor) {
  dir.Folder(".cache");
  dir.Write(".secret.png");
  FileBrowser::SetFilters(AllFilesEntry::No, {FileFilter("Pictures", {"png", "jpg"})});
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  EXPECT_EQ(dialog->entryNames(), (Paths{"Zeta", "sub", "a.png", "b.JPG"}));
  dialog->hiddenToggle->SetIsOn(true);  // the dialog's own check box
  EXPECT_TRUE(dialog->showsHidden());
  EXPECT_EQ(dialog->entryNames(), (Paths{".cache", "Zeta", "sub", ".secret.png", "a.png", "b.JPG"}));
  ASSERT_TRUE(dialog->ClickEntry(".secret.png"));
  dialog->hiddenToggle->SetIsOn(false);
  EXPECT_TRUE(dialog->selectedPaths().empty()) << "a selection no longer listed is dropped";
  EXPECT_EQ(dialog->entryNames(), (Paths{"Zeta", "sub", "a.png", "b.JPG"}));
}

TEST_F(FileBrowserTest, AnEmptyListingSaysWhetherTheFolderIsEmptyOrItsFilesAreKeptOut) {
  dir.Folder("empty");
  dir.Write("texts/readme.txt");
  dir.Write("dots/.profile");
  FileBrowser::SetFilters(AllFilesEntry::No, {FileFilter("Pictures", {"png", "jpg"})});
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  EXPECT_EQ(dialog->status(), "");
  struct Case {
    const char* folder;
    const char* status;
  };
  const Case cases[] = {
      {"empty", "This folder is empty"},
      {"texts", "No file here matches Pictures (.png, .jpg)"},
      {"dots", "Only hidden files here: tick Show hidden to list them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ASSERT_TRUE(dialog->Navigate(dir / c.folder));
    EXPECT_TRUE(dialog->entryNames().empty());
    EXPECT_EQ(dialog->status(), c.status);
  }
}

TEST_F(FileBrowserTest, QuickLinksAreAddedOncePerFolder) {
  for (int opening = 0; opening < 3; ++opening) {
    EXPECT_TRUE(FileBrowser::AddQuickLink("Scratch", dir.path()));
    EXPECT_TRUE(FileBrowser::AddQuickLink("Scratch again", dir / "sub/.."));
  }
  ASSERT_EQ(FileBrowser::quickLinks().size(), 1u);
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  int rows = 0;
  for (GameObject* child : dialog->quickLinkList->children()) rows += child->name() == "Link: Scratch" ? 1 : 0;
  EXPECT_EQ(rows, 1);
}

TEST_F(FileBrowserTest, ATypedOrInitialFileNameIsLoadedWhenItNamesAFile) {
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single, "missing.txt");
  EXPECT_EQ(dialog->nameField->text(), "missing.txt");
  EXPECT_FALSE(dialog->Confirm());
  dialog->nameField->SetText("notes.txt");
  EXPECT_TRUE(dialog->Confirm());
  EXPECT_EQ(answers.paths, (Paths{dir / "notes.txt"}));
}

TEST_F(FileBrowserTest, ATypedNamePassesTheSameFilterAsTheListing) {
  FileBrowser::SetFilters(AllFilesEntry::No, {FileFilter("Pictures", {"png", "jpg"})});
  FileBrowser::SetExcludedExtensions({"tmp"});
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  struct Case {
    const char* typed;
    const char* named;  // the name the status line gives
  };
  for (const Case& c :
       {Case{"notes.txt", "notes.txt"}, Case{"d.tmp", "d.tmp"}, Case{"a.png; notes.txt", "notes.txt"}}) {
    SCOPED_TRACE(c.typed);
    dialog->nameField->SetText(c.typed);
    EXPECT_FALSE(dialog->Confirm());
    EXPECT_NE(dialog->status().find(c.named), std::string::npos) << dialog->status();
  }
  EXPECT_FALSE(FileBrowserTestHook::Choose({dir / "notes.txt"}));
  EXPECT_EQ(answers.total(), 0);
  dialog->nameField->SetText("sub");
  EXPECT_FALSE(dialog->Confirm()) << "a typed folder opens";
  EXPECT_EQ(dialog->folder(), dir / "sub");
  dialog->nameField->SetText("../b.JPG");
  EXPECT_TRUE(dialog->Confirm());
  EXPECT_EQ(answers.paths, (Paths{dir / "b.JPG"}));
}

TEST_F(FileBrowserTest, EveryRequestIsAnsweredExactlyOnce) {
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  ASSERT_TRUE(dialog->ClickEntry("a.png"));
  EXPECT_TRUE(dialog->Confirm());
  EXPECT_FALSE(dialog->Confirm());
  dialog->Cancel();
  EXPECT_FALSE(FileBrowserTestHook::Cancel()) << "no dialog is open any more";
  h.Step();  // the dialog is freed: no cancel follows the success
  EXPECT_EQ(answers.successes, 1);
  EXPECT_EQ(answers.cancels, 0);

  // A second request while one is open is refused and cancelled in the next frame.
  Answers first, second;
  Open(first, PickMode::Files, Selection::Single);
  EXPECT_FALSE(FileBrowser::ShowLoadDialog(second.success(), second.cancel(), PickMode::Files, Selection::Single,
                                           std::nullopt, std::nullopt, "Again", "Load"));
  EXPECT_EQ(second.total(), 0) << "never inside the call";
  h.Step();
  EXPECT_EQ(second.cancels, 1);
  EXPECT_TRUE(FileBrowser::IsOpen());
  EXPECT_TRUE(FileBrowserTestHook::Choose({dir / "c.mp4"}));
  h.Step(3);
  EXPECT_EQ(first.successes, 1);
  EXPECT_EQ(first.total(), 1);
  EXPECT_EQ(second.total(), 1);
}

TEST_F(FileBrowserTest, ASceneLoadCancelsTheOpenDialogOnceAndSkipsOwnersThatAreGone) {
  Answers unbound;
  Opener* survivor = nullptr;
  Opener* inScene = nullptr;
  SceneManager::Register("Other", [] { GameObject::Create("Other"); });
  {
    BuildScope scope;
    auto* keep = GameObject::Create("Keep");
    DontDestroyOnLoad(keep);
    survivor = keep->AddComponent<Opener>();
    inScene = GameObject::Create("Screen")->AddComponent<Opener>();
  }
  // The survivor's request: its owner outlives the scene, so it hears the cancel.
  FileBrowser::ShowLoadDialog(survivor, &Opener::OnPicked, &Opener::OnCancelled, PickMode::Files, Selection::Single,
                              dir.path(), std::nullopt, "Choose", "Load");
  h.LoadScene("Other");
  EXPECT_FALSE(FileBrowser::IsOpen());
  EXPECT_EQ(survivor->cancels, 1);
  EXPECT_EQ(survivor->successes, 0);
  h.Step(3);
  EXPECT_EQ(survivor->cancels, 1);

  // A screen destroyed with the scene is never called, and a waiting coroutine's form ends.
  {
    BuildScope scope;
    inScene = GameObject::Create("Screen")->AddComponent<Opener>();
  }
  FileBrowser::ShowLoadDialog(inScene, &Opener::OnPicked, &Opener::OnCancelled, PickMode::Files, Selection::Single,
                              dir.path(), std::nullopt, "Choose", "Load");
  h.LoadScene("Other");  // the screen and the dialog go together; nothing touches the freed screen
  EXPECT_FALSE(FileBrowser::IsOpen());

  auto operation =
      FileBrowser::WaitForLoadDialog(PickMode::Files, Selection::Single, dir.path(), std::nullopt, "T", "L");
  EXPECT_FALSE(operation->isDone());
  h.LoadScene("Other");
  EXPECT_TRUE(operation->isDone());
  EXPECT_FALSE(operation->success());
}

TEST_F(FileBrowserTest, ACoroutineWaitsForTheDialogAndReadsTheAnswer) {
  Waiter* waiter = nullptr;
  {
    BuildScope scope;
    waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
  }
  waiter->folder = dir.path();
  waiter->StartCoroutine(waiter->Pick(Selection::Multiple));
  h.Step(3);
  EXPECT_FALSE(waiter->finished);
  ASSERT_TRUE(FileBrowser::IsOpen());
  EXPECT_EQ(FileBrowser::openDialog()->titleLabel->text, "Import");
  EXPECT_TRUE(FileBrowserTestHook::Choose({dir / "c.mp4", dir / "a.png", dir / "notes.txt"}));
  h.Step();
  ASSERT_TRUE(waiter->finished);
  EXPECT_TRUE(waiter->success);
  EXPECT_EQ(waiter->result, (Paths{dir / "c.mp4", dir / "a.png", dir / "notes.txt"}));

  waiter->StartCoroutine(waiter->Pick(Selection::Single));
  waiter->finished = false;
  EXPECT_TRUE(FileBrowserTestHook::Cancel());
  h.Step();
  ASSERT_TRUE(waiter->finished);
  EXPECT_FALSE(waiter->success);
  EXPECT_TRUE(waiter->result.empty());
}

TEST_F(FileBrowserTest, TheTestHookRefusesAnswersTheDialogCouldNotGive) {
  Open(answers, PickMode::Files, Selection::Single);
  EXPECT_FALSE(FileBrowserTestHook::Choose({}));
  EXPECT_FALSE(FileBrowserTestHook::Choose({dir / "a.png", dir / "c.mp4"})) << "single selection";
  EXPECT_FALSE(FileBrowserTestHook::Choose({dir / "sub"})) << "a folder in file mode";
  EXPECT_FALSE(FileBrowserTestHook::Choose({dir / "gone.png"}));
  EXPECT_TRUE(FileBrowser::IsOpen());
  EXPECT_EQ(answers.total(), 0);
  EXPECT_TRUE(FileBrowserTestHook::Choose({dir / "sub/../a.png"}));
  EXPECT_EQ(answers.paths, (Paths{dir / "a.png"})) << "full, normalized paths";
}

TEST_F(FileBrowserTest, ClicksOnARowAndTheLoadButtonAnswerThroughTheWidgets) {
  FileBrowserDialog* dialog = Open(answers, PickMode::Files, Selection::Single);
  h.Step();  // layout places the rows
  auto click = [&](Component* widget) {
    const Vector2 p = widget->GetComponent<RectTransform>()->worldRect().center();
    Input::FeedMouseMove(p);
    Input::FeedMouseButton(0, true);
    Input::FeedMouseButton(0, false);
    h.Step();
  };
  GameObject* content = dialog->entryList->content->gameObject();
  Button* row = nullptr;
  for (GameObject* child : content->children()) {
    if (child->name() == "File: b.JPG") row = child->GetComponent<Button>();
  }
  ASSERT_NE(row, nullptr);
  click(row);
  EXPECT_EQ(dialog->selectedPaths(), (Paths{dir / "b.JPG"}));
  EXPECT_EQ(dialog->nameField->text(), "b.JPG");
  click(dialog->loadButton.Get());
  EXPECT_EQ(answers.successes, 1);
  EXPECT_EQ(answers.paths, (Paths{dir / "b.JPG"}));
}

TEST_F(FileBrowserTest, FileOperationsReadNameAndCopyOverAnExistingTarget) {
  const std::string source = dir.Write("source.bin", "new content");
  const std::string target = dir.Write("target.bin", "old");
  ASSERT_TRUE(FileBrowser::CopyFile(source, target));
  auto bytes = FileBrowser::ReadBytesFromFile(target);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "new content");
  EXPECT_EQ(FileBrowser::GetFilename(target), "target.bin");
  EXPECT_FALSE(FileBrowser::ReadBytesFromFile(dir / "missing"));
  EXPECT_FALSE(FileBrowser::CopyFile(dir / "missing", target));
}

// A folder of 10,000 files: the dialog makes only the rows its view needs, a click changes no row
// object (it only shows the rows in view again), and scrolling shows each file once with the
// selection kept.
TEST_F(FileBrowserTest, TenThousandFilesMakeOnlyTheRowsInViewAndAClickRebuildsNone) {
  constexpr int kFiles = 10000;
  ScratchFolder big;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%05d.png", i);
    big.Write(name);
  }
  ASSERT_TRUE(FileBrowser::ShowLoadDialog(answers.success(), answers.cancel(), PickMode::Files, Selection::Single,
                                          big.path(), std::nullopt, "Choose", "Load"));
  FileBrowserDialog* dialog = FileBrowser::openDialog();
  h.Step();
  ASSERT_EQ(dialog->entries().size(), static_cast<std::size_t>(kFiles));
  VirtualList& list = *dialog->entryRows;
  GameObject* content = dialog->entryList->content->gameObject();
  const ScreenRect view = dialog->entryList->viewport->worldRect();
  const float scale = dialog->entryList->viewport->scaleFactor();
  const float pitch = (list.rowHeight + list.spacing) * scale;
  const auto allowed = static_cast<int>(std::ceil(view.height / pitch)) + 1 + 2 * list.margin;
  EXPECT_LE(content->childCount(), allowed);

  // The rows in view, top to bottom, by what they show.
  auto shown = [&] {
    std::map<float, Button*> rows;
    for (GameObject* child : content->children()) {
      const ScreenRect r = child->GetComponent<RectTransform>()->worldRect();
      if (child->activeSelf() && r.Intersect(view).height > 0) rows[r.y] = child->GetComponent<Button>();
    }
    return rows;
  };
  auto text = [](Button* row) { return row->gameObject()->GetComponentInChildren<TextBase>(true)->text; };
  const std::vector<GameObject*> before = content->children();
  Button* third = std::next(shown().begin(), 2)->second;
  const std::string chosen = text(third);
  const Color plain = third->GetComponent<Image>()->color;
  const Vector2 p = third->GetComponent<RectTransform>()->worldRect().center();
  Input::FeedMouseMove(p);
  Input::FeedMouseButton(0, true);
  Input::FeedMouseButton(0, false);
  h.Step();
  EXPECT_EQ(dialog->selectedPaths(), (Paths{big.path() + "/" + chosen}));
  EXPECT_EQ(content->children(), before) << "the click made and destroyed no row";
  const Color marked = third->GetComponent<Image>()->color;
  EXPECT_NE(marked, plain) << "the chosen row is shown as chosen";

  std::set<std::string> seen;
  const float step = 0.9f * view.height / scale / dialog->entryList->scrollableSize().y;
  for (float v = 1.0f;; v -= step) {
    dialog->entryList->SetVerticalNormalizedPosition(std::max(v, 0.0f));
    h.Step();
    const auto rows = shown();
    ASSERT_FALSE(rows.empty());
    for (const auto& [y, row] : rows) {
      seen.insert(text(row));
      EXPECT_EQ(row->GetComponent<Image>()->color == marked, text(row) == chosen) << text(row);
    }
    EXPECT_LE(content->childCount(), allowed);
    if (v <= 0.0f) break;
  }
  std::set<std::string> expected;
  for (const std::string& path : Directory::GetFiles(big.path())) expected.insert(Path::GetFileName(path));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(dialog->selectedPaths(), (Paths{big.path() + "/" + chosen}));
}

}  // namespace
