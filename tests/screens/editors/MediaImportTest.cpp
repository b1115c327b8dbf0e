// The shared import mechanism: imported file names, the result check and the copy into the
// user-data tree that never overwrites and never leaves it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/filebrowser/FileBrowserDialog.h"
#include "engine/io/Files.h"
#include "screens/editors/MediaImport.h"
#include "tests/screens/editors/EditorsFixture.h"

namespace wp::editors_test {
namespace {

namespace fs = std::filesystem;

// Covers the way a picked file becomes a stored one: a name is built from base text, time, tag and
// extension, CopyInto writes the file under that name, and a load dialog supplies the path. The
// name tests run without a fixture, while the tests that copy or open a dialog call LoadEditors
// first. Refusals are mostly read from the log, so it is cleared before a step whose messages are
// counted. At fixes everything but the second, which lets expected stamps be written out
// literally.
engine::DateTime At(int second) { return engine::DateTime::FromParts(2026, 3, 7, 9, 5, second); }

// At(4) gives the stamp 20260307_090504, each part padded with zeros. FileName swaps slashes and
// backslashes for the separator but keeps blanks, as the "a b " row shows; turning blanks into
// separators is the separate job of ReplaceNameText.
TEST(MediaImportNames, BaseSeparatorStampTagAndTheExtensionAsPicked) {
  struct Case {
    const char* base;
    const char* tag;
    const char* picked;
    const char* expected;
  } cases[] = {
      {"casa", "_picture", "/tmp/in/photo.PNG", "casa_20260307_090504_picture.PNG"},
      {"casa", "_video", "/tmp/in/clip", "casa_20260307_090504_video"},        // no extension: ends with the tag
      {"casa", "_video", "/tmp/in/clip.", "casa_20260307_090504_video"},       // a trailing dot is no extension
      {"casa", "_video", "/tmp/in.d/clip", "casa_20260307_090504_video"},      // the folder's dot does not count
      {"a b ", "_item", "/x/v.tar.mp4", "a b _20260307_090504_item.mp4"},      // from the last dot
      {"", "_picture", "/x/p.jpg", "_20260307_090504_picture.jpg"},            // an empty base
      {"../up", "_picture", "/x/p.png", ".._up_20260307_090504_picture.png"},  // one plain component
      {"a\\b", "_picture", "/x/p.png", "a_b_20260307_090504_picture.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MediaImport::FileName(c.base, At(4), c.tag, c.picked), c.expected) << c.base << " " << c.picked;
  }
}

// Each blank is replaced on its own, so two in a row give two underscores and runs are not
// collapsed.
TEST(MediaImportNames, TheReplacedNameTextBecomesTheSeparatorEverywhere) {
  EXPECT_EQ(MediaImport::ReplaceNameText("mi  casa grande"), "mi__casa_grande");
  EXPECT_EQ(MediaImport::ReplaceNameText("sol"), "sol");
  EXPECT_EQ(MediaImport::ReplaceNameText(""), "");
}

class MediaImportTest : public EditorsTest {};

TEST_F(MediaImportTest, ALongNameIsShortenedToAUniqueNameThatImports) {
  LoadEditors();
  std::string accented;
  // "é" takes two bytes in UTF-8, so 150 of them make 300 bytes, the same length as longX.
  for (int i = 0; i < 150; ++i) accented += "é";
  const std::string longX(300, 'x');
  struct Case {
    std::string base;
    std::string tag;
  } cases[] = {{longX, MediaImport::PictureTag()},
               {longX + "y", MediaImport::PictureTag()},  // the same first 300 bytes
               {accented, MediaImport::PictureTag()},
               {"a" + accented, MediaImport::PictureTag()},  // cut positions fall inside a character
               {std::string(300, '/'), MediaImport::VideoTag()}};
  // All bases share one time stamp, and the first two differ only after byte 300. Cutting alone
  // would give both the same name, so the set proves that the shortened part still depends on the
  // whole base.
  std::set<std::string> names;
  for (const Case& c : cases) {
    const std::string name = MediaImport::FileName(c.base, At(2), c.tag, "/in/photo.jpg");
    SCOPED_TRACE(name);
    EXPECT_LE(name.size(), MediaImport::MaxFileNameBytes());
    EXPECT_TRUE(name.ends_with("_20260307_090502" + c.tag + ".jpg"));
    EXPECT_TRUE(engine::Path::IsPlainFileName(name));
    // The kept start of the base ends at the first '~'. Without that mark find returns npos, head
    // equals the whole name, and the assertion below stops the test.
    const std::string head = name.substr(0, name.find('~'));
    ASSERT_NE(head, name);
    // Both bytes of "é" are 0x80 or above, so an odd count means a character was cut in half. The
    // extra "a" in the fourth case shifts every "é" by one byte, so a cut at a fixed byte would
    // split one of the two accented bases.
    EXPECT_EQ(std::count_if(head.begin(), head.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; }) % 2,
              0)
        << "whole two-byte characters only";
    // The comparison uses the cleaned base because the last case is all slashes, which do not
    // survive into a name. Byte 20 may fall inside an "é", but both sides are cut at the same
    // place.
    EXPECT_EQ(name.substr(0, 20), MediaImport::CleanComponent(c.base).substr(0, 20));
    names.insert(name);
    h.log.Clear();
    const auto copied = MediaImport::CopyInto(ImportDestination::WordMedia, kJpeg, name);
    ASSERT_TRUE(copied) << h.log.Dump();
    EXPECT_EQ(fs::file_size(*copied), fs::file_size(kJpeg));
    EXPECT_EQ(h.log.Count(engine::LogLevel::Warning, "outside"), 0);
  }
  EXPECT_EQ(names.size(), std::size(cases));
  // Every case copies the same source, so one file per case shows that no name collided with an
  // earlier one.
  EXPECT_EQ(FilesIn(paths().GetUserWordMediaFolder()).size(), std::size(cases));

  // A name that is still too long is refused for what it is.
  h.log.Clear();
  // This name skips FileName and reaches CopyInto at 304 bytes, so CopyInto has to check the
  // length itself and not rely on names having been shortened before.
  EXPECT_FALSE(MediaImport::CopyInto(ImportDestination::WordMedia, kJpeg, longX + ".jpg"));
  EXPECT_EQ(h.log.Count(engine::LogLevel::Warning, "too long"), 1) << h.log.Dump();
  EXPECT_EQ(h.log.Count(engine::LogLevel::Warning, "outside"), 0);
}

// An empty list, or a first path that does not exist, gives an empty result without a log line. A
// later path that does exist is not used as a fallback.
TEST_F(MediaImportTest, OnlyAFirstPathNamingAnExistingFileIsTaken) {
  EXPECT_FALSE(MediaImport::FirstExistingPath({}));
  EXPECT_FALSE(MediaImport::FirstExistingPath({Fixture("gone.png"), kPicture})) << "only the first path is looked at";
  EXPECT_EQ(MediaImport::FirstExistingPath({kPicture, Fixture("gone.png")}), kPicture);
  EXPECT_EQ(h.log.Count(engine::LogLevel::Warning) + h.log.Count(engine::LogLevel::Error), 0);
}

TEST_F(MediaImportTest, CopiesIntoTheKindsUserFolderWithoutOverwriting) {
  LoadEditors();
  const std::string name = MediaImport::FileName("casa", At(1), MediaImport::PictureTag(), kPicture);
  const auto copied = MediaImport::CopyInto(ImportDestination::WordMedia, kPicture, name);
  ASSERT_TRUE(copied) << h.log.Dump();
  EXPECT_EQ(*copied, paths().GetUserWordMediaPath(name));
  EXPECT_EQ(fs::file_size(*copied), fs::file_size(kPicture));

  // The same base, kind and extension within one second: the same name, and the second copy fails.
  h.log.Clear();
  // The second copy brings a different picture under the taken name, so the size check below
  // compares the stored file with the first source, not with the one just refused.
  EXPECT_FALSE(MediaImport::CopyInto(ImportDestination::WordMedia, kJpeg, name));
  EXPECT_EQ(h.log.Count(engine::LogLevel::Error), 1);
  EXPECT_EQ(fs::file_size(*copied), fs::file_size(kPicture)) << "never overwritten";

  // A source that has gone since it was picked.
  h.log.Clear();
  EXPECT_FALSE(MediaImport::CopyInto(ImportDestination::MediaItemVideo, Fixture("gone.mp4"), "x_item.mp4"));
  EXPECT_GE(h.log.Count(engine::LogLevel::Error), 1);
  // A failed copy must not leave an empty or partial file under the target name, since that name
  // would then count as taken.
  EXPECT_TRUE(FilesIn(paths().GetUserMediaItemFolder()).empty());

  // Category pictures go to their own folder.
  const auto category = MediaImport::CopyInto(ImportDestination::CategoryPicture, kJpeg, "Frutas_x.jpg");
  ASSERT_TRUE(category);
  EXPECT_EQ(*category, paths().GetUserCategoryPicturePath(std::string("Frutas_x.jpg")));
}

// The three names break the rule in different ways: one climbs out of the folder, one names a
// subfolder and one is empty.
TEST_F(MediaImportTest, ANameThatIsNotOnePlainComponentIsRefused) {
  LoadEditors();
  for (const char* name : {"../escape.png", "sub/inner.png", ""}) {
    EXPECT_FALSE(MediaImport::CopyInto(ImportDestination::WordMedia, kPicture, name)) << name;
  }
  EXPECT_FALSE(fs::exists(fs::path(pack.packFolder).parent_path() / "escape.png"));
}

// There are three outcomes: a decoded file gives a sprite of the picture's own size, here 4 by 3,
// a damaged one still gives a sprite, and a missing one gives none. A sprite therefore shows that
// the file was there, not that it decoded.
TEST_F(MediaImportTest, ThePreviewDecodesThePickedFileAndToleratesABrokenOne) {
  auto sprite = MediaImport::PreviewPicture(kJpeg);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture()->width(), 4);
  EXPECT_EQ(sprite->texture()->height(), 3);
  auto broken = MediaImport::PreviewPicture(Fixture("damaged.png"));
  ASSERT_TRUE(broken) << "a picture that does not decode still previews";
  EXPECT_FALSE(MediaImport::PreviewPicture(Fixture("gone.png")));
}

TEST_F(MediaImportTest, TheDialogOpensWithOneFilterAndTheTextsOfTheKeys) {
  LoadEditors();
  int chosen = 0;
  int cancelled = 0;
  MediaImport::OpenLoadDialog(
      page, MediaImport::PictureFilter(), [&](const std::vector<std::string>&) { ++chosen; }, [&] { ++cancelled; },
      MediaImport::kPictureDialogTitleKey);
  ASSERT_TRUE(engine::FileBrowser::IsOpen());
  const engine::FilterChoices choices = engine::FileBrowser::filterChoices();
  // An assertion, not an expectation, because the next line reads filters[0].
  ASSERT_EQ(choices.filters.size(), 1u) << "no all-files entry";
  EXPECT_EQ(choices.filters[0].name, DemoText("picturesFilter"));
  EXPECT_EQ(engine::FileBrowser::dialogTexts().cancelButton, DemoText("cancelButton"));
  EXPECT_EQ(engine::FileBrowser::dialogTexts().placesHeading, DemoText("filePlacesHeading"));
  EXPECT_EQ(engine::FileBrowser::openDialog()->request().title, DemoText("pictureDialogTitle"));
  EXPECT_EQ(engine::FileBrowser::openDialog()->request().loadButtonText, DemoText("loadButton"));
  // Cancelling must run the second callback once and leave the first alone; the counters tell the
  // two apart.
  CancelDialog();
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(chosen, 0);
}

// What the dialog says about a folder, through its own controls, is the pack's text: the demo
// pack's Spanish, never the kit's English.
TEST_F(MediaImportTest, TheFileDialogsStatusLinesComeFromThePacksTexts) {
  LoadEditors();
  const fs::path root = fs::path(folders.dataPath()) / "dialog";
  fs::create_directories(root / "empty");
  // The only file here starts with a dot, so the folder is not empty yet shows nothing. The braces
  // close the stream at once, which puts the file on disk before the dialog lists the folder.
  fs::create_directories(root / "hidden");
  { std::ofstream(root / "hidden" / ".secret.png") << "x"; }
  fs::create_directories(root / "others");
  { std::ofstream(root / "others" / "notes.txt") << "x"; }
  // Puts the value in place of the first "{0}". A text without that mark makes replace throw, so a
  // pack text that lost its placeholder fails the test.
  const auto filled = [](const std::string& text, const std::string& named) {
    std::string out = text;
    out.replace(out.find("{0}"), 3, named);
    return out;
  };
  const std::string pictures = MediaImport::PictureFilter().Caption();

  // The dialog is opened through the new-word pop-up's own button, with a step after each press,
  // so the texts are checked as the screen passes them on.
  screens.newWordButton->Press();
  h.Step();
  engine::World::Get().Find("Choose picture")->GetComponent<engine::Button>()->Press();
  h.Step();
  engine::FileBrowserDialog* dialog = engine::FileBrowser::openDialog();
  ASSERT_NE(dialog, nullptr);
  struct Case {
    std::string folder;
    std::string expected;
  };
  for (const Case& c :
       {Case{(root / "nowhere").string(), filled(DemoText("fileNoSuchFolder"), (root / "nowhere").string())},
        Case{(root / "empty").string(), DemoText("fileEmptyFolder")},
        Case{(root / "hidden").string(), DemoText("fileOnlyHidden")},
        Case{(root / "others").string(), filled(DemoText("fileNoMatch"), pictures)}}) {
    SCOPED_TRACE(c.folder);
    // Return arrives as a key press and not as a call on the field, so the field is selected
    // before its text is set.
    dialog->pathField->Select();
    dialog->pathField->SetText(c.folder);
    h.Press(engine::KeyCode::Return);
    EXPECT_EQ(dialog->status(), c.expected);
  }
  // The loop ended in the "others" folder, and the remaining checks depend on that: gone.png is
  // absent there, while notes.txt exists but is no picture, so the two names get different
  // messages.
  dialog->loadButton->Press();
  h.Step();
  EXPECT_EQ(dialog->status(), DemoText("fileChooseFirst"));
  dialog->nameField->SetText("gone.png");
  dialog->loadButton->Press();
  h.Step();
  EXPECT_EQ(dialog->status(), filled(DemoText("fileNotFound"), "gone.png"));
  dialog->nameField->SetText("notes.txt");
  dialog->loadButton->Press();
  h.Step();
  EXPECT_EQ(dialog->status(), filled(DemoText("fileNotAccepted"), "notes.txt"));
  CancelDialog();
}

}  // namespace
}  // namespace wp::editors_test
