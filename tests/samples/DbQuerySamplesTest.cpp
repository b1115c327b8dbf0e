/*
 * Starts each query screen on a prepared sample database and compares the whole text it writes
 * with the expected listing. Run wires a panel and a label, steps once so that the panel's start
 * does its queries, and returns the label's text. Tests that need other data therefore change the
 * tables before they call Run.
 */
#include <gtest/gtest.h>

#include <string>

#include "SampleTestSupport.h"
#include "samples/DbQueryPanels.h"
#include "samples/DbSampleSupport.h"

using namespace wp;
using samples_test::SampleTest;

namespace {

class DbQuerySamplesTest : public SampleTest {
 protected:
  void SetUp() override {
    db = MakeManager();
    dbsamples::PrepareSampleDatabase(*db);
    root = Root();
  }
  // Builds the screen, runs its start and returns what it wrote.
  template <class Panel>
  std::string Run() {
    // Each call adds another panel and label under the same root, so a test can run several
    // screens one after the other on one manager.
    auto* panel = Add<Panel>(root);
    engine::Text* output = Label(root, "Output");
    panel->dbManager = db;
    panel->outputText = output;
    h.Step();
    return output->text;
  }

  engine::DbManager* db = nullptr;
  engine::GameObject* root = nullptr;
};

TEST_F(DbQuerySamplesTest, ParentsListTheirChildrenWithSeparatorsOnlyBetweenThem) {
  EXPECT_EQ(Run<DbOneToManyPanel>(), std::string(dbquery::kParentsHeader) +
                                         "- Fruit: apple, pear, plum\n"
                                         "- Vegetables: carrot, leek\n"
                                         "- Spices\n");
}

// Noon has the largest value1 (4.5), while value2 peaks at Evening and value3 at Morning, so the
// last line also shows which column decides the top reading.
TEST_F(DbQuerySamplesTest, TheUntypedAndTheTypedReadingsAgree) {
  const std::string raw = Run<DbRawQueryPanel>();
  EXPECT_EQ(raw, std::string(dbquery::kReadingsHeader) +
                     "* Morning (value2 2.25, value1 1.5, value3 3) clear sky\n"
                     "* Noon (value2 0.5, value1 4.5, value3 1) \n"  // an empty note prints nothing
                     "* Evening (value2 6.75, value1 2, value3 0.25) light rain\n"
                     "Top reading (untyped): Noon\n");
  const std::string summary = Run<DatabaseSummaryText>();
  EXPECT_EQ(summary, std::string(dbquery::kReadingsHeader) +
                         "> Morning = 1.5 / 2.25 / 3 - clear sky\n"
                         "> Noon = 4.5 / 0.5 / 1 - \n"
                         "> Evening = 2 / 6.75 / 0.25 - light rain\n"
                         "Top reading: Noon\n");
}

TEST_F(DbQuerySamplesTest, WithoutReadingsBothScreensShowTheFallback) {
  db->Execute("DELETE FROM Readings");
  EXPECT_EQ(Run<DbRawQueryPanel>(),
            std::string(dbquery::kReadingsHeader) + "Top reading (untyped): " + std::string(dbquery::kFallback));
  EXPECT_EQ(Run<DatabaseSummaryText>(),
            std::string(dbquery::kReadingsHeader) + "Top reading: " + std::string(dbquery::kFallback));
}

TEST_F(DbQuerySamplesTest, AFailingListingLeavesTheOutputAsFarAsItGot) {
  db->Execute("DROP TABLE Readings");
  engine::LogCapture log;
  // Not even the header appears when the table is gone.
  EXPECT_EQ(Run<DbRawQueryPanel>(), "");
  EXPECT_GE(log.Count(engine::LogLevel::Error, "Readings"), 1) << log.Dump();
}

TEST_F(DbQuerySamplesTest, ThePreparedTableIsReadAsPairsAndCanBePreparedAgain) {
  const std::string expected =
      std::string(dbquery::kPairsHeader) + "  apple -> red\n  banana -> yellow\n  plum -> purple\n";
  EXPECT_EQ(Run<DbTempTablePanel>(), expected);
  // Nothing releases the connection between the two runs, so the second start meets what the first
  // one left there. Pairs inserted twice would show as six lines instead of three.
  EXPECT_EQ(Run<DbTempTablePanel>(), expected) << "a second start on the same connection lists the same pairs";
}

}  // namespace
