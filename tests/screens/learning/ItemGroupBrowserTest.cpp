// The item-group page of the pack scene against a real generated pack, with extra groups written
// into its database before it is installed: the group buttons, stepping through the members, the
// two views of the detail panel, and the hider of the groups tab.

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/screens/learning/LearningFixture.h"
#include "tests/support/content/DemoManifest.h"

namespace wp::learning_test {
namespace {

using engine::LogLevel;

// The browser's title is the demo pack's text: a key that the browser looks up and the demo pack
// names otherwise shows as the key itself.
const std::string& DemoTitle() {
  // The manifest is read once, on the first call, and the returned reference stays valid for the
  // rest of the run. A manifest without this key makes at() throw.
  static const std::string title =
      testdata::ManifestTexts(testdata::DemoManifestPath(WP_ASSETS_DIR)).at("defaultTitle");
  return title;
}

// Group 4 has no members; group 5 ("Animals") has a member with only a picture and one with only
// a name. Group rows are loaded in row order, so the buttons read Group 1, Group 2, Animals.
constexpr const char* kExtraGroups = R"sql(
INSERT INTO ItemGroups (id, name, extraNumber, extraText, extraNumber2, createdAt, updatedAt)
  SELECT 4, 'Empty group', 0, NULL, 0, createdAt, updatedAt FROM ItemGroups WHERE id = 1;
INSERT INTO ItemGroups (id, name, extraNumber, extraText, extraNumber2, createdAt, updatedAt)
  SELECT 5, 'Animals', 0, NULL, 0, createdAt, updatedAt FROM ItemGroups WHERE id = 1;
INSERT INTO GroupMembers (id, extraNumber, name, pictureFile, videoFile, extraNumber2, extraNumber3, extraText,
                          createdAt, updatedAt, extraNumber4)
  SELECT 100, 5, NULL, pictureFile, NULL, extraNumber2, extraNumber3, extraText, createdAt, updatedAt, extraNumber4
  FROM GroupMembers WHERE id = 1;
INSERT INTO GroupMembers (id, extraNumber, name, pictureFile, videoFile, extraNumber2, extraNumber3, extraText,
                          createdAt, updatedAt, extraNumber4)
  SELECT 101, 5, 'Only a name', NULL, '', extraNumber2, extraNumber3, extraText, createdAt, updatedAt, extraNumber4
  FROM GroupMembers WHERE id = 1;
)sql";

class ItemGroupBrowserTest : public LearningTest {
 protected:
  // Each group gets three members, named like "Group 2 member 1", and zero groups gives the pack
  // that hides the tab. The manifest's texts are put into the pack so that the browser's title can
  // be compared with DemoTitle.
  static testdata::PackSpec GroupSpec(int groups) {
    testdata::PackSpec spec = PlainSpec({"a", "b", "c"}, 6);
    spec.itemGroups = groups;
    spec.membersPerGroup = 3;
    spec.videoSource = Fixture("clip_mpeg4.mp4");
    testdata::UseManifestTexts(spec, testdata::ManifestTexts(testdata::DemoManifestPath(WP_ASSETS_DIR)));
    return spec;
  }
  // Generates the pack, runs extraSql on its database, installs it and builds the pack scene.
  void LoadWith(const testdata::PackSpec& spec, const char* extraSql) {
    Boot();
    pack = testdata::GeneratePack(folders.dataPath(), spec);
    // The rows go straight into the generated file, so the connection must be closed again before
    // the database is installed from it.
    if (extraSql) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(pack.databasePath.c_str(), &db), SQLITE_OK);
      char* error = nullptr;
      const int rc = sqlite3_exec(db, extraSql, nullptr, nullptr, &error);
      // The message is copied because SQLite owns the buffer, which is freed on the next line.
      // Freeing and closing come before the assertion, since a failing ASSERT returns at once and
      // would skip them.
      const std::string message = error ? error : "";
      sqlite3_free(error);
      sqlite3_close(db);
      ASSERT_EQ(rc, SQLITE_OK) << message;
    }
    PackPaths::Instance()->activePackFolder = pack.folderName;
    data().InstallDatabase(pack.databasePath);
    ASSERT_TRUE(data().IsReady()) << h.log.Dump();
    h.LoadScene("Pack");
    h.Step();
  }
  void OpenGroups() {
    screens.tabs[PackScreens::kGroupsTab]->SetIsOn(true);
    h.Step();
  }
  GroupBrowser& browser() { return *screens.groups.browser; }
  ItemDetailPanel& detail() { return *screens.groups.detail; }
  // Reads each label through the group's index, as a user would see it. It suits short lists only,
  // because the list makes buttons just for the rows its view needs.
  std::vector<std::string> ButtonLabels() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < browser().shownGroups.size(); ++i)
      out.push_back(browser().GroupButton(i)->GetComponentInChildren<engine::TextBase>(true)->text);
    return out;
  }
  // Gives -1 when no toggle is on. If several were on it would give the last, so an expected index
  // of 0 also proves that no later toggle is on.
  int OnToggle() {
    int on = -1;
    for (size_t i = 0; i < browser().itemToggles.size(); ++i) {
      if (browser().itemToggles[i]->isOn()) on = static_cast<int>(i);
    }
    return on;
  }
  bool DetailShown() { return detail().panelRoot->activeSelf(); }
  std::string Title() { return browser().titleLabel->text; }
  std::string Name() { return detail().nameLabel->text; }
};

TEST_F(ItemGroupBrowserTest, ButtonsFollowTheLoadingOrderAndSkipGroupsWithoutMembers) {
  LoadWith(GroupSpec(2), kExtraGroups);
  OpenGroups();
  EXPECT_EQ(ButtonLabels(), (std::vector<std::string>{"Group 1", "Group 2", "Animals"}));
  // The warning must appear exactly once and name the group, so a skipped group can be told from
  // one that was lost.
  EXPECT_EQ(h.log.Count(LogLevel::Warning, "Empty group"), 1) << h.log.Dump();
  EXPECT_EQ(Title(), DemoTitle());
  // Opening the page selects no group, so the default title shows and the detail panel stays
  // hidden until a button is pressed.
  EXPECT_FALSE(DetailShown());
  EXPECT_TRUE(screens.tabs[PackScreens::kGroupsTab]->gameObject()->activeSelf());
}

TEST_F(ItemGroupBrowserTest, AGroupShowsItsMembersOneAtATimeWithNextPreviousBackAndTheToggles) {
  LoadWith(GroupSpec(2), nullptr);
  OpenGroups();
  // Indexes count from 0 and the generated names from 1, so button 1 is "Group 2" and its item 0
  // is "Group 2 member 1".
  browser().GroupButton(1)->Press();
  EXPECT_EQ(Title(), "Group 2");
  ASSERT_EQ(browser().itemToggles.size(), 3u);
  EXPECT_EQ(OnToggle(), 0);
  EXPECT_TRUE(DetailShown());
  EXPECT_TRUE(detail().mediaRoot->activeSelf());
  EXPECT_FALSE(detail().fullPicture->gameObject()->activeSelf());
  EXPECT_EQ(Name(), "Group 2 member 1");
  // A reference into the browser's current list, good only until another group is chosen; it is
  // used before that happens.
  const GroupMemberPtr& first = browser().currentItems[0];
  EXPECT_EQ(detail().videoPanel->videoPlayer->url, ItemDetailPanel::MemberVideoPath(*first->videoFile));
  EXPECT_NE(detail().picture->sprite, nullptr);

  screens.groups.previousButton->Press();  // at the first member: nothing
  EXPECT_EQ(browser().currentIndex, 0);
  EXPECT_EQ(Name(), "Group 2 member 1");

  // Two presses lead from index 0 to index 2, the last of three members.
  screens.groups.nextButton->Press();
  screens.groups.nextButton->Press();
  EXPECT_EQ(Name(), "Group 2 member 3");
  EXPECT_EQ(OnToggle(), 2);
  // At the last member next is greyed and does nothing: the member and its page dot stay.
  EXPECT_FALSE(screens.groups.nextButton->interactable());
  EXPECT_TRUE(screens.groups.previousButton->interactable());
  screens.groups.nextButton->Press();
  EXPECT_TRUE(DetailShown());
  EXPECT_EQ(Name(), "Group 2 member 3");
  EXPECT_EQ(Title(), "Group 2");
  EXPECT_EQ(OnToggle(), 2);
  screens.groups.previousButton->Press();
  EXPECT_TRUE(DetailShown());
  EXPECT_EQ(Name(), "Group 2 member 2");
  EXPECT_EQ(OnToggle(), 1);
  EXPECT_TRUE(screens.groups.nextButton->interactable());

  // After back, previous shows a member under its group's title again, not the default one.
  screens.groups.backButton->Press();
  EXPECT_EQ(Title(), DemoTitle());
  // Back was pressed at member 2, index 1, and previous now shows member 1, index 0. So back hides
  // the panel but keeps the position.
  screens.groups.previousButton->Press();
  EXPECT_EQ(Name(), "Group 2 member 1");
  EXPECT_EQ(Title(), "Group 2");
  EXPECT_FALSE(screens.groups.previousButton->interactable()) << "at the first member";

  // A member toggle jumps to its member; back keeps the group and its toggles.
  browser().itemToggles[0]->SetIsOn(true);
  EXPECT_EQ(Name(), "Group 2 member 1");
  EXPECT_EQ(browser().currentIndex, 0);
  screens.groups.backButton->Press();
  EXPECT_FALSE(DetailShown());
  EXPECT_EQ(browser().itemToggles.size(), 3u);
  // The toggle works while the detail panel is hidden: index 2 opens the panel again at member 3.
  browser().itemToggles[2]->SetIsOn(true);
  EXPECT_EQ(Name(), "Group 2 member 3");

  // Another group replaces the toggles.
  browser().GroupButton(0)->Press();
  h.Step();
  EXPECT_EQ(browser().itemToggles.size(), 3u);
  // The container is counted apart from the browser's own list. Toggles left over from Group 2
  // would make six children here even though the list held just three.
  EXPECT_EQ(browser().itemToggleContainer->children().size(), 3u);
  EXPECT_EQ(Name(), "Group 1 member 1");
  EXPECT_EQ(h.log.Count(LogLevel::Error), 0) << h.log.Dump();
}

TEST_F(ItemGroupBrowserTest, IndexesOutOfRangeAreReportedAndChangeNothing) {
  LoadWith(GroupSpec(1), nullptr);
  OpenGroups();
  browser().GroupButton(0)->Press();
  // Moves to index 1 first, so that a rejected index which reset the position to 0 would be
  // noticed.
  browser().SelectItem(1);
  h.log.Clear();
  // With three members the valid indexes are 0 to 2, so -1 and 3 are the nearest values outside on
  // either side.
  for (int index : {-1, 3}) browser().SelectItem(index);
  EXPECT_EQ(h.log.Count(LogLevel::Error, "no member at that index"), 2) << h.log.Dump();
  EXPECT_EQ(browser().currentIndex, 1);
  EXPECT_EQ(Name(), "Group 1 member 2");
  // Sets the field directly, past the check in SelectItem, to reach the separate range check in
  // ShowCurrentItem. The panel must keep the member it showed before.
  browser().currentIndex = 7;
  browser().ShowCurrentItem();
  EXPECT_EQ(h.log.Count(LogLevel::Error, "out of range"), 1);
  EXPECT_EQ(Name(), "Group 1 member 2");
  browser().NextItem();  // beyond the members: nothing
  EXPECT_TRUE(DetailShown());
  EXPECT_EQ(Name(), "Group 1 member 2");
}

TEST_F(ItemGroupBrowserTest, APictureOnlyMemberFillsThePanelAndANameOnlyMemberShowsJustItsName) {
  LoadWith(GroupSpec(2), kExtraGroups);
  OpenGroups();
  // Animals has id 5 but button index 2, because the group with id 4 has no members and gets no
  // button.
  browser().GroupButton(2)->Press();  // Animals
  EXPECT_EQ(Title(), "Animals");
  // The first member has a picture but neither a name nor a video, so the large picture takes the
  // place of the view that holds name, picture and video.
  EXPECT_TRUE(detail().fullPicture->gameObject()->activeSelf());
  EXPECT_NE(detail().fullPicture->sprite, nullptr);
  EXPECT_FALSE(detail().mediaRoot->activeSelf());

  screens.groups.nextButton->Press();
  EXPECT_FALSE(detail().fullPicture->gameObject()->activeSelf());
  EXPECT_TRUE(detail().mediaRoot->activeSelf());
  EXPECT_EQ(Name(), "Only a name");
  // This member's video is an empty string while the other member's is NULL; both have to count as
  // no video.
  EXPECT_FALSE(detail().videoPanel->gameObject()->activeSelf());
  EXPECT_FALSE(detail().pictureRoot->activeSelf());
}

TEST_F(ItemGroupBrowserTest, APackWithoutGroupsHidesTheTabAndThePageAndTheBrowserBuildsNothing) {
  LoadWith(GroupSpec(0), nullptr);
  EXPECT_FALSE(screens.tabs[PackScreens::kGroupsTab]->gameObject()->activeSelf());
  EXPECT_FALSE(screens.pages[PackScreens::kGroupsTab]->activeSelf());
  // The other tabs stay.
  EXPECT_TRUE(screens.tabs[PackScreens::kBrowseTab]->gameObject()->activeSelf());
  EXPECT_TRUE(screens.tabs[PackScreens::kEditTab]->gameObject()->activeSelf());
  // Cleared so that the single error counted below comes from the direct call, not from the
  // scene's start.
  h.log.Clear();
  browser().BuildGroupButtons();
  EXPECT_EQ(h.log.Count(LogLevel::Error, "no item groups"), 1) << h.log.Dump();
  EXPECT_TRUE(browser().shownGroups.empty());
  EXPECT_TRUE(browser().groupButtonContainer->children().empty());
}

TEST_F(ItemGroupBrowserTest, TheHiderWaitsForTheDataWhenTheSceneComesFirst) {
  Boot();
  h.LoadScene("Pack");
  h.Step();
  ASSERT_FALSE(data().IsReady());
  // While no data is loaded the tab stays visible, since it isn't yet known whether the pack has
  // groups.
  EXPECT_TRUE(screens.tabs[PackScreens::kGroupsTab]->gameObject()->activeSelf());
  pack = testdata::GeneratePack(folders.dataPath(), GroupSpec(0));
  PackPaths::Instance()->activePackFolder = pack.folderName;
  data().InstallDatabase(pack.databasePath);
  ASSERT_TRUE(data().IsReady());
  // The hider acts only after the data has arrived, so a step is given before the tab is checked.
  // LoadWith covers the opposite order, data first and scene second.
  h.Step();
  EXPECT_FALSE(screens.tabs[PackScreens::kGroupsTab]->gameObject()->activeSelf());
  EXPECT_FALSE(screens.pages[PackScreens::kGroupsTab]->activeSelf());
}

// Ten thousand groups: the list makes only the buttons its view needs, scrolling shows every group
// once in the database's order, and a button deep in the list shows its own group.
TEST_F(ItemGroupBrowserTest, TenThousandGroupsMakeOnlyTheButtonsInViewAndEachShowsItsOwnGroup) {
  testdata::PackSpec spec = GroupSpec(10000);
  // One member per group is enough here, as a group without members would get no button.
  spec.membersPerGroup = 1;
  spec.pictures = testdata::FileMode::NamesOnly;
  LoadWith(spec, nullptr);
  OpenGroups();
  h.Step();
  std::vector<std::string> expected;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(pack.databasePath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // The expected names are read from the database file and not from the browser, so both sides
    // of the final comparison have separate sources.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM ItemGroups ORDER BY id", -1, &statement, nullptr), SQLITE_OK);
    // The text pointer is valid only until the next step of the statement, so emplace_back copies
    // it into a string at once.
    while (sqlite3_step(statement) == SQLITE_ROW)
      expected.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  ASSERT_EQ(expected.size(), 10000u);
  engine::VirtualList& list = *browser().groupList;
  const engine::ScreenRect view = list.scrollRect->viewport->worldRect();
  const float scale = list.scrollRect->viewport->scaleFactor();
  // The view is measured in screen pixels and the rows in the list's own units, hence the scale.
  // With a view of 600, a row and its spacing of 50, a scale of 1 and a margin of 2, this gives 12
  // + 1 + 4 = 17 rows. The extra one is for a view that cuts a row at both its top and its bottom.
  const auto allowed = static_cast<std::size_t>(std::ceil(view.height / ((list.rowHeight + list.spacing) * scale))) +
                       1 + 2 * list.margin;
  EXPECT_LE(list.rowCount(), allowed);

  std::map<std::size_t, std::string> seen;
  // Each move covers nine tenths of the view, as a share of the scrollable height, so neighbouring
  // positions overlap and no row is skipped. A view of 600 at scale 1 over a scrollable 5400 gives
  // 540 / 5400 = 0.1.
  const float step = 0.9f * view.height / scale / list.scrollRect->scrollableSize().y;
  engine::Button* deep = nullptr;
  // Runs from 1 at the top to 0 at the bottom. The step seldom lands on 0 exactly, so the position
  // is clamped and the loop ends only after the bottom itself has been checked.
  for (float v = 1.0f;; v -= step) {
    list.scrollRect->SetVerticalNormalizedPosition(std::max(v, 0.0f));
    h.Step();
    std::map<float, std::size_t> inView;  // top to bottom
    for (engine::GameObject* row : list.scrollRect->content->gameObject()->children()) {
      const auto record = list.RecordOf(row);
      const engine::ScreenRect r = row->GetComponent<engine::RectTransform>()->worldRect();
      // Rows without a record, inactive rows and rows kept in the margin beyond the view are left
      // out, so only what can be seen is compared.
      if (record && row->activeSelf() && r.Intersect(view).height > 0) inView[r.y] = *record;
    }
    ASSERT_FALSE(inView.empty());
    std::size_t next = inView.begin()->second;
    for (const auto& [y, record] : inView) {
      // Counting up from the topmost record finds gaps, repeats and wrong order alike: after
      // record 40 the next row must hold 41.
      ASSERT_EQ(record, next++) << "consecutive groups, each once";
      deep = browser().GroupButton(record);
      // Overlapping positions meet some records twice, and keying by record stores them once. A
      // group that was never in view would be absent from the final list.
      seen[record] = deep->GetComponentInChildren<engine::TextBase>(true)->text;
    }
    // Checked at every position, so that rows piling up while scrolling are caught and not just a
    // wrong number at the start.
    EXPECT_LE(list.rowCount(), allowed);
    if (v <= 0.0f) break;
  }
  std::vector<std::string> shown;
  // The map yields its records in ascending order, so the texts line up with the names that were
  // sorted by id.
  for (const auto& [record, text] : seen) shown.push_back(text);
  EXPECT_EQ(shown, expected);
  // After the last position deep is the lowest button in view, which at the bottom is the last
  // group, so pressing it must show the last expected name.
  deep->Press();
  EXPECT_EQ(Title(), expected.back());
}

}  // namespace
}  // namespace wp::learning_test
