// Draws the open dialog offscreen and writes it as PNG under the build's screenshots folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/filebrowser/FileBrowser.h"
#include "engine/filebrowser/FileBrowserDialog.h"
#include "engine/render/Run.h"
#include "engine/ui/Builders.h"
#include "tests/engine/io/TestFolder.h"
#include "tests/support/engine/core/Harness.h"

using namespace engine;

TEST(FileBrowserScreenshot, TheOpenDialog) {
  testkit::Harness h;
  Screen::SetSize(1280, 800);
  FileBrowser::ResetSettings();
  engine::testing::ScratchFolder dir;
  dir.Folder("Holidays");
  dir.Folder("Videos");
  for (const char* name : {"beach.png", "cat.jpg", "dog.PNG", "lesson.mp4", "notes.txt", "cache.tmp"}) dir.Write(name);
  {
    BuildScope scope;
    Canvas* screen = ui::MakeCanvas("Screen");
    ui::MakeLabel(screen->gameObject(), "Behind", "The screen behind the dialog", 40, TextAnchor::UpperCenter);
  }
  FileBrowser::SetFilters(AllFilesEntry::Yes, {FileFilter("Pictures", {"jpg", "png"}), FileFilter("Videos", "mp4")});
  FileBrowser::SetDefaultFilter("jpg");
  FileBrowser::SetExcludedExtensions({"tmp"});
  ASSERT_TRUE(FileBrowser::AddQuickLink("Scratch", dir.path()));
  ASSERT_TRUE(FileBrowser::ShowLoadDialog([](const std::vector<std::string>&) {}, nullptr, PickMode::Files,
                                          Selection::Multiple, dir.path(), std::nullopt, "Choose pictures", "Load"));
  FileBrowser::openDialog()->ClickEntry("cat.jpg");
  h.Step(2);

  const std::filesystem::path folder(WP_SCREENSHOT_DIR);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "file-dialog.png").string();
  ASSERT_TRUE(Offscreen::RenderScreenshot(1280, 800, path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  World::Get().Reset();
  FileBrowser::ResetSettings();
}
