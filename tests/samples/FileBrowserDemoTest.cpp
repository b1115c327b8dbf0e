/*
 * Runs a FileBrowserDemo component through its folder dialog at start and its import on the space
 * key, with FileBrowserTestHook answering the dialogs in place of a person. SetUp steps one frame,
 * so a test begins with the folder dialog open, and the import tests cancel it before asking for
 * their own. What happened is read from the captured log and from the data folder, while the files
 * to pick lie in a separate folder beside it. The browser's settings are static and outlive a
 * test, so they are reset both before and after.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SampleTestSupport.h"
#include "engine/core/Input.h"
#include "engine/filebrowser/FileBrowser.h"
#include "engine/filebrowser/FileBrowserDialog.h"
#include "engine/io/Files.h"
#include "engine/ui/Canvas.h"
#include "samples/FileBrowserDemo.h"

using namespace wp;
using samples_test::SampleTest;
using Paths = std::vector<std::string>;

namespace {

class FileBrowserDemoTest : public SampleTest {
 protected:
  void SetUp() override {
    engine::Screen::SetSize(1280, 800);
    engine::FileBrowser::ResetSettings();
    std::filesystem::create_directories(dir / "picked");
    // Each file holds its own name as content, so a copy read back later shows which file it came
    // from.
    for (const char* name : {"first.png", "second.mp4", "third.txt"}) Write("picked/" + std::string(name), name);
    demo = Add<FileBrowserDemo>(Root());
    h.Step();  // Start: the folder dialog opens
  }
  void TearDown() override { engine::FileBrowser::ResetSettings(); }
  // The temporary stream closes at the end of its statement, so the content is on disk before the
  // path is returned. The target folder must exist, because a stream creates files but no folders.
  std::string Write(const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
    return dir / name;
  }
  std::string Picked(const std::string& name) { return dir / ("picked/" + name); }
  std::string InData(const std::string& name) { return dir / ("data/" + name); }
  // Presses space and waits until the import dialog is open.
  void StartImport() {
    h.Press(engine::KeyCode::Space);
    h.Step();
    // A failed ASSERT leaves only this helper; the calling test goes on from its next line.
    ASSERT_TRUE(engine::FileBrowser::IsOpen());
    ASSERT_EQ(engine::FileBrowser::openDialog()->request().title, FileBrowserDemo::kImportDialogTitle);
  }

  FileBrowserDemo* demo = nullptr;
};

TEST_F(FileBrowserDemoTest, StartConfiguresTheKitAndOpensAFolderDialog) {
  const engine::FilterChoices choices = engine::FileBrowser::filterChoices();
  // A wrong count must end the test here, since the next lines index into the list.
  ASSERT_EQ(choices.filters.size(), 3u);
  EXPECT_TRUE(choices.filters[0].admitsEverything()) << "the all-files entry comes first";
  EXPECT_EQ(choices.filters[1].extensions, (std::vector<std::string>{"png", "jpg"}));
  EXPECT_EQ(choices.filters[2].extensions, (std::vector<std::string>{"mp4"}));
  // Index 1 is the png and jpg entry, so the default is not the all-files entry at 0.
  EXPECT_EQ(choices.defaultIndex, 1);
  EXPECT_EQ(choices.excluded.size(), 5u);
  ASSERT_EQ(engine::FileBrowser::quickLinks().size(), 1u);
  EXPECT_EQ(engine::FileBrowser::quickLinks()[0].folder, FileBrowserDemo::kQuickLinkFolder);

  ASSERT_TRUE(engine::FileBrowser::IsOpen());
  const auto& request = engine::FileBrowser::openDialog()->request();
  EXPECT_EQ(request.pickMode, engine::PickMode::Folders);
  EXPECT_EQ(request.selection, engine::Selection::Single);
  EXPECT_EQ(request.title, FileBrowserDemo::kFolderDialogTitle);

  ASSERT_TRUE(engine::FileBrowserTestHook::Choose({dir / "picked"}));
  h.Step();
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, std::string(FileBrowserDemo::kPickedPrefix) + (dir / "picked")), 1)
      << h.log.Dump();
}

TEST_F(FileBrowserDemoTest, ACancelledDialogIsOnlyLogged) {
  ASSERT_TRUE(engine::FileBrowserTestHook::Cancel());
  h.Step();
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, FileBrowserDemo::kCancelledLine), 1);
  EXPECT_FALSE(engine::FileBrowser::IsOpen());
}

TEST_F(FileBrowserDemoTest, ThreePickedFilesAreLoggedAndOnlyTheFirstIsCopiedOverAnOldOne) {
  ASSERT_TRUE(engine::FileBrowserTestHook::Cancel());
  h.Step();
  // The old text differs from the picked file's content, so the read-back below can tell a
  // replaced file from one left alone.
  Write("data/first.png", "an older file of the same name");

  StartImport();
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, FileBrowserDemo::kImportStartLine), 1);
  ASSERT_TRUE(engine::FileBrowserTestHook::Choose({Picked("first.png"), Picked("second.mp4"), Picked("third.txt")}));
  h.Step(2);

  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, std::string(FileBrowserDemo::kSuccessPrefix) + "true"), 1);
  for (const char* name : {"first.png", "second.mp4", "third.txt"}) {
    EXPECT_EQ(h.log.Count(engine::LogLevel::Info, std::string(FileBrowserDemo::kImportedPathPrefix) + Picked(name)), 1)
        << name;
  }
  EXPECT_EQ(engine::File::ReadAllText(InData("first.png")), "first.png") << "replaced by the picked file";
  EXPECT_FALSE(engine::File::Exists(InData("second.mp4")));
  EXPECT_FALSE(engine::File::Exists(InData("third.txt")));
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(FileBrowserDemoTest, ACancelledImportCopiesNothingAndASecondRequestIsTheKitsToRefuse) {
  ASSERT_TRUE(engine::FileBrowserTestHook::Cancel());
  h.Step();
  StartImport();
  h.Press(engine::KeyCode::Space);  // while the import dialog is open
  h.Step(2);
  // Both key presses log the start line, the refused one too. Only one result is in so far,
  // because the first dialog is still waiting for its answer.
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, FileBrowserDemo::kImportStartLine), 2);
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, std::string(FileBrowserDemo::kSuccessPrefix) + "false"), 1)
      << "the second request is refused by the kit";
  ASSERT_TRUE(engine::FileBrowser::IsOpen()) << "the first dialog stays";

  ASSERT_TRUE(engine::FileBrowserTestHook::Cancel());
  h.Step(2);
  // The cancelled first dialog reports its own failure on top of the refused request's: 1 + 1 = 2.
  EXPECT_EQ(h.log.Count(engine::LogLevel::Info, std::string(FileBrowserDemo::kSuccessPrefix) + "false"), 2);
  EXPECT_TRUE(std::filesystem::is_empty(dir / "data"));
}

TEST_F(FileBrowserDemoTest, TheSuccessStepsAlsoRunOnTheirOwn) {
  // The handler is called directly, without a dialog's answer. With third.txt in front, that file
  // is copied and first.png is not, so position decides and not the name.
  demo->OnFilesSelected({Picked("third.txt"), Picked("first.png")});
  EXPECT_EQ(engine::File::ReadAllText(InData("third.txt")), "third.txt");
  EXPECT_FALSE(engine::File::Exists(InData("first.png")));
  // An empty selection must pass without an error in the log.
  demo->OnFilesSelected({});
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error), 0);
}

}  // namespace
