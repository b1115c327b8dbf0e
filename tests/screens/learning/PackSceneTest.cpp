/*
 * Drives the loaded pack scene through typed letters, buttons and toggles, and checks the widgets
 * against independent sources: the pack database, the files in the pack tree, the manifest texts
 * and the saved preferences. Each test loads its own pack first and then acts through the shared
 * screens and harness. Video panels appear only after some steps, so those checks wait for them.
 * Three of the four tests end by requiring that no error was logged.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "content/media/MediaFiles.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/media/AudioOutput.h"
#include "screens/learning/SoundToggle.h"
#include "tests/screens/learning/LearningFixture.h"
#include "tests/support/content/DemoManifest.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

// The whole road on a generated pack: loaded as the pack manager loads it, a letter typed in the
// pack scene, and what the scene shows compared with the pack database itself.
class PackSceneTest : public LearningTest {};

TEST_F(PackSceneTest, ATypedLetterShowsAWordWithThePictureVideoAndMediaItemsOfTheDatabase) {
  testdata::PackSpec spec;
  spec.words = 60;
  spec.mediaItemsPerWord = 2;
  spec.videoSource = Fixture("clip_h264.mp4");
  LoadPackScene(spec);
  WordLookupScreen& lookup = *screens.lookup;
  // Drops what loading logged, so the error count at the end covers only the lookup, the stage and
  // the pager.
  h.log.Clear();

  h.Type("c");
  ASSERT_NE(lookup.currentEntry, nullptr) << h.log.Dump();
  // A reference into the lookup's current entry, not a copy: no further letter may be typed while
  // it is in use.
  const WordEntry& shown = *lookup.currentEntry;

  engine::SqliteConnection db;
  // A second connection reads the file directly, so the expected values do not pass through the
  // scene's own queries.
  db.Open(pack.databasePath, engine::OpenMode::MustExist);
  const auto row = db.QueryFirst<WordEntry>("SELECT * FROM Words WHERE id = ?1", shown.id);
  ASSERT_TRUE(row.has_value());
  // The first star opens the optional, the second the entry it holds, hence the check on the row
  // before it.
  const WordEntry& stored = **row;
  EXPECT_EQ(shown.text, stored.text);
  EXPECT_EQ(stored.text->front(), 'c');
  EXPECT_EQ(lookup.wordLabel->text, *stored.text);

  // The picture on screen is the stored picture file's.
  PackPaths& paths = *PackPaths::Instance();
  const auto picturePath = paths.GetWordMediaPath(stored.pictureFile);
  const auto expected = MediaFiles::LoadSprite(picturePath);
  // Had the file failed to load, both sides could be the default sprite and the pixel comparison
  // would pass for nothing; so the default is ruled out on both sides.
  ASSERT_NE(expected, MediaFiles::DefaultSprite());
  ASSERT_NE(lookup.pictureImage->sprite, nullptr);
  EXPECT_NE(lookup.pictureImage->sprite, MediaFiles::DefaultSprite());
  // Pixels are compared, not pointers, because the test loads its own sprite.
  EXPECT_EQ(lookup.pictureImage->sprite->texture()->pixels(), expected->texture()->pixels());

  // The linked media items are the stored links'.
  std::vector<std::string> storedItems;
  for (const auto& item : db.Query<MediaItem>(
           "SELECT m.* FROM MediaItems m JOIN WordMediaItemLinks l ON l.mediaItemId = m.id WHERE l.wordId = ?1",
           shown.id)) {
    storedItems.push_back(*item->name);
  }
  std::vector<std::string> shownItems;
  for (const MediaItemPtr& item : *lookup.linkedMediaItems) shownItems.push_back(*item->name);
  // The query has no ORDER BY, so both lists are sorted before they are compared. The expected
  // size of 2 is the spec's mediaItemsPerWord.
  std::sort(storedItems.begin(), storedItems.end());
  std::sort(shownItems.begin(), shownItems.end());
  EXPECT_EQ(shownItems.size(), 2u);
  EXPECT_EQ(shownItems, storedItems);
  EXPECT_TRUE(lookup.relatedItemsButton->gameObject()->activeSelf());

  // The stage plays the word's first video.
  h.StepUntil([&] { return screens.stageVideo->isShown(); });
  EXPECT_TRUE(screens.stageVideo->isShown());
  EXPECT_EQ(screens.stageVideo->videoPlayer->url, *paths.GetWordMediaPath(stored.videoFile));

  // The pager pages those items with their videos from the pack tree.
  lookup.OpenMediaItemPager();
  MediaItemPager& pager = *screens.pager;
  // The pager opens on the first linked item, and Next moves it to index 1, in the lookup's own
  // order and not the sorted one.
  EXPECT_EQ(pager.nameLabel->text, *lookup.linkedMediaItems->front()->name);
  h.StepUntil([&] { return pager.videoPanel->isShown(); });
  EXPECT_TRUE(pager.videoPanel->isShown());
  EXPECT_EQ(pager.videoPanel->videoPlayer->url, *paths.GetMediaItemPath(lookup.linkedMediaItems->front()->videoFile));
  pager.Next();
  EXPECT_EQ(pager.nameLabel->text, *(*lookup.linkedMediaItems)[1]->name);
  screens.pagerCloseButton->Press();
  EXPECT_FALSE(pager.pagerRoot->activeSelf());
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(PackSceneTest, PractiseOpensTheExerciseOnTheShownWordAndKeepsTheLookupBusyUntilClosed) {
  LoadPackScene(PlainSpec({"c", "d"}, 6));
  h.Type("c");
  ASSERT_NE(screens.lookup->currentEntry, nullptr);
  // A copy, so it still holds the original word if the lookup moves on to another.
  const std::string word = *screens.lookup->currentEntry->text;
  MissingLetterExercise& exercise = *screens.exercise.exercise;
  EXPECT_FALSE(exercise.gameObject()->activeInHierarchy());

  screens.practiseButton->Press();
  h.Step();
  ASSERT_TRUE(exercise.gameObject()->activeInHierarchy());
  EXPECT_TRUE(screens.lookup->isBusy);
  EXPECT_EQ(exercise.word, word);
  // With the blank at index 0 and a word beginning with c, the single letter C completes the
  // exercise.
  EXPECT_EQ(exercise.hiddenIndex, 0);
  // The answer fills the blank and fetches no new word.
  h.Type("C");
  EXPECT_TRUE(exercise.IsComplete());
  // Had the typed letter also reached the lookup, a new word could have replaced this one.
  EXPECT_EQ(screens.lookup->currentEntry->text, word);

  screens.exercise.closeButton->Press();
  h.Step();
  EXPECT_FALSE(exercise.gameObject()->activeInHierarchy());
  EXPECT_FALSE(screens.lookup->isBusy);
  // Once the exercise is closed, letters go to the lookup again: d now brings a word beginning
  // with d.
  h.Type("d");
  ASSERT_NE(screens.lookup->currentEntry, nullptr);
  EXPECT_EQ(screens.lookup->currentEntry->text->front(), 'd');
}

TEST_F(PackSceneTest, TheTabsSwitchOnePageAtATimeAndTheEditPageIsLeftEmptyForTheEditors) {
  LoadPackScene(PlainSpec({"a", "b"}, 4));
  ASSERT_EQ(screens.tabs.size(), static_cast<size_t>(PackScreens::kTabCount));
  ASSERT_EQ(screens.pages.size(), static_cast<size_t>(PackScreens::kTabCount));
  engine::GameObject* edit = screens.pages[PackScreens::kEditTab];
  EXPECT_EQ(edit, screens.editorsPage);
  EXPECT_EQ(edit->name(), "EditorsPage");
  EXPECT_TRUE(edit->children().empty());
  // Together with the empty child list this pins the page as a bare container, without behaviours
  // of its own.
  EXPECT_TRUE(edit->GetComponents<engine::Behaviour>().empty());
  for (int tab = 0; tab < PackScreens::kTabCount; ++tab) {
    SCOPED_TRACE(tab);
    screens.tabs[static_cast<size_t>(tab)]->SetIsOn(true);
    h.Step();
    for (int page = 0; page < PackScreens::kTabCount; ++page) {
      // With tab 1 on, for example, only pages[1] may be active; every page is checked for every
      // tab, so one left open by the previous tab is caught.
      EXPECT_EQ(screens.pages[static_cast<size_t>(page)]->activeSelf(), page == tab) << page;
    }
    // Each page must match the lookup page in width, height and y, so that switching tabs does not
    // shift or resize the content.
    const engine::ScreenRect rect = engine::RectTransform::WorldRectOf(screens.pages[static_cast<size_t>(tab)]);
    const engine::ScreenRect lookupRect = engine::RectTransform::WorldRectOf(screens.pages[PackScreens::kLookupTab]);
    EXPECT_FLOAT_EQ(rect.width, lookupRect.width);
    EXPECT_FLOAT_EQ(rect.height, lookupRect.height);
    EXPECT_FLOAT_EQ(rect.y, lookupRect.y);
  }
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

// The sound toggle at the right of the tab bar: labelled with the pack's text, off mutes the whole
// application and is remembered; a start applies the remembered choice and the volume setting.
TEST_F(PackSceneTest, TheSoundToggleMutesTheApplicationAndTheChoiceIsKept) {
  const auto texts = testdata::ManifestTexts(testdata::DemoManifestPath(WP_ASSETS_DIR));
  testdata::PackSpec spec = PlainSpec({"a", "b"}, 4);
  testdata::UseManifestTexts(spec, texts);
  LoadPackScene(spec);
  engine::Toggle* sound = screens.soundToggle;
  ASSERT_NE(sound, nullptr);
  auto* label = sound->GetComponentInChildren<engine::TextLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, texts.at("soundToggle"));
  EXPECT_TRUE(sound->isOn());
  EXPECT_FALSE(engine::AudioOutput::muted());

  sound->SetIsOn(false);
  EXPECT_TRUE(engine::AudioOutput::muted());
  // The preference stores muted, the opposite of the toggle: sound off is saved as 1, sound on as
  // 0.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(std::string(SoundToggle::kMutedPreference)), 1);

  // The next start: the saved choice and the volume setting (clamped to 0..1) are applied.
  struct Case {
    const char* volume;
    float applied;
  };
  for (const Case& c : {Case{"0.25", 0.25f}, Case{"3", 1.0f}, Case{"-1", 0.0f}}) {
    // Unmutes the output directly, leaving the saved choice alone, so the mute seen after
    // ApplySavedSound can only come from the preference. For the volume, "0.25" passes unchanged,
    // "3" becomes 1 and "-1" becomes 0.
    engine::AudioOutput::SetMuted(false);
    engine::Settings::SetForTests(std::string(SoundToggle::kVolumeSetting), c.volume);
    SoundToggle::ApplySavedSound();
    EXPECT_TRUE(engine::AudioOutput::muted()) << c.volume;
    EXPECT_FLOAT_EQ(engine::AudioOutput::volume(), c.applied) << c.volume;
  }
  sound->SetIsOn(true);
  EXPECT_FALSE(engine::AudioOutput::muted());
  // The default passed here is 1, so reading 0 proves that the value was really stored and is not
  // merely absent.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(std::string(SoundToggle::kMutedPreference), 1), 0);
  // The override and the volume are static state that outlives this scene, so both are put back
  // for the tests that follow in the same process.
  engine::Settings::ClearOverrides();
  engine::AudioOutput::SetVolume(1.0f);
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

}  // namespace
}  // namespace wp::learning_test
