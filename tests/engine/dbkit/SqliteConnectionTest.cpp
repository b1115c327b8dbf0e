/*
 * Exercises a SQLite connection that maps rows to C++ records through the schema each record type
 * describes. Each fixture test opens a new file in its own scratch folder, creates a table from a
 * record type or by SQL, writes, and reads back as records or as untyped rows. The tests cover how
 * values change between C++ and SQLite types, what the returned row counts mean, how transactions
 * nest, and which inputs raise DbError. The closing part does the same for the text forms of
 * date-times.
 */
#include "engine/dbkit/SqliteConnection.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/engine/dbkit/TestSupport.h"

namespace {

using dbkit_test::Note;
using dbkit_test::Pair;
using dbkit_test::ScratchFolder;
using dbkit_test::Tag;
using engine::Blob;
using engine::DateTime;
using engine::DbError;
using engine::DbValue;
using engine::Params;
using engine::SqliteConnection;

class SqliteConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { db.Open(folder.File("test.db")); }

  ScratchFolder folder;
  SqliteConnection db;
};

TEST_F(SqliteConnectionTest, NullColumnsLoadAsDefaultsAndNullTextStaysNull) {
  db.CreateTable<Note>();
  // Only id and body are given, so the other stored columns hold NULL. The body has to be supplied
  // because its column refuses NULL.
  ASSERT_EQ(db.Execute("INSERT INTO Notes (id, body) VALUES (7, '')"), 1);
  // Selects a NULL under the name preview as well, so the result has a column named after a field
  // that is not stored.
  auto rows =
      db.Query<Note>("SELECT id, title, body, score, ratio, createdAt, picture, pinned, NULL AS preview FROM Notes");
  ASSERT_EQ(rows.size(), 1u);
  const Note& n = *rows[0];
  EXPECT_EQ(n.id, 7);
  // An optional field can tell NULL from a value and stays empty; plain fields fall back to zero,
  // false, empty or the zero time.
  EXPECT_FALSE(n.title.has_value());
  EXPECT_EQ(n.body, "");
  EXPECT_EQ(n.score, 0.0);
  EXPECT_TRUE(n.createdAt.IsZero());
  EXPECT_TRUE(n.picture.empty());
  EXPECT_FALSE(n.pinned);
}

TEST_F(SqliteConnectionTest, ExtraColumnsAreIgnoredAndMissingFieldsKeepDefaults) {
  // Made by hand, not from the schema: the key is spelt ID, several Note columns are absent, and
  // two names do not belong to stored fields.
  ASSERT_EQ(db.Execute("CREATE TABLE Notes (ID INTEGER PRIMARY KEY, body TEXT, unrelated TEXT, preview TEXT)"), 0);
  db.Execute("INSERT INTO Notes VALUES (3, 'kept', 'ignored', 'not a column')");
  auto rows = db.Query<Note>("SELECT * FROM Notes");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->id, 3);  // the column differs only in case
  EXPECT_EQ(rows[0]->body, "kept");
  EXPECT_FALSE(rows[0]->title.has_value());
  EXPECT_EQ(rows[0]->score, 0.0);
  EXPECT_EQ(rows[0]->preview, "");  // a NotColumn field is never read
}

TEST_F(SqliteConnectionTest, CreateTableLeavesOutNotColumnFieldsAndKeepsFlags) {
  db.CreateTable<Note>();
  db.CreateTable<Note>();  // IF NOT EXISTS
  auto info = db.QueryRows("PRAGMA table_info(Notes)");
  std::vector<std::string> names;
  for (const auto& row : info) names.push_back(row.Value("name")->ToText());
  // Eight columns and no preview: a field marked as not a column is left out of the table as well
  // as out of reads.
  EXPECT_EQ(names,
            (std::vector<std::string>{"id", "title", "body", "score", "ratio", "createdAt", "picture", "pinned"}));
  // Rows of table_info follow column order, so row 2 is body and row 0 is id.
  EXPECT_EQ(info.At(2)->Value("notnull")->ToInt64(), 1);
  EXPECT_EQ(info.At(0)->Value("pk")->ToInt64(), 1);
  EXPECT_THROW(db.Execute("INSERT INTO Notes (body) VALUES (NULL)"), DbError);
}

TEST_F(SqliteConnectionTest, RecordRoundTripKeepsEveryKind) {
  db.CreateTable<Note>();
  Note n;
  n.title = "it's \"quoted\"";
  // The length is needed: 3 letters, the zero byte and 6 more letters make 10. Without it the
  // string would stop at the zero byte and hold just "nul".
  n.body = std::string("nul\0inside", 10);
  // The sum is 0.30000000000000004, not the double nearest 0.3, so any rounding on the way to the
  // file and back would fail the exact comparison.
  n.score = 0.1 + 0.2;
  n.ratio = 1.25f;
  n.createdAt = DateTime::FromParts(2024, 2, 29, 23, 59, 58, 123456);
  // Zero bytes in the middle and at the end would be lost if the blob were handled as a terminated
  // string.
  n.picture = {0x89, 'P', 0x00, 0xFF, 0x00};
  n.pinned = true;
  n.preview = "computed";
  ASSERT_EQ(db.Insert(n), 1);
  // The key in n.id was filled in by the insert above.
  auto back = db.QueryFirst<Note>("SELECT * FROM Notes WHERE id = ?", n.id);
  ASSERT_TRUE(back.has_value());
  const Note& b = **back;
  EXPECT_EQ(b.title, n.title);
  EXPECT_EQ(b.body, n.body);
  EXPECT_EQ(b.score, n.score);
  EXPECT_EQ(b.ratio, n.ratio);
  EXPECT_EQ(b.createdAt, n.createdAt);
  EXPECT_EQ(b.picture, n.picture);
  EXPECT_TRUE(b.pinned);
  EXPECT_EQ(b.preview, "");
  // Date-times are stored in the fixed text form; an empty blob stays a blob, not NULL.
  EXPECT_EQ(db.QueryRows("SELECT createdAt FROM Notes").At(0)->Value(0)->ToText(), "2024-02-29 23:59:58.123456");
  // An empty vector may have a null data pointer, and SQLite binds a blob with a null pointer as
  // NULL, so the empty case needs separate handling to stay a blob.
  db.Execute("UPDATE Notes SET picture = ?", Blob{});
  EXPECT_EQ(db.QueryRows("SELECT typeof(picture) FROM Notes").At(0)->Value(0)->ToText(), "blob");
}

TEST_F(SqliteConnectionTest, ParametersBindByValue) {
  struct Case {
    const char* name;
    DbValue value;
    const char* type;
    const char* text;
  };
  // Each row gives a C++ value, the SQLite storage type it must arrive as, and its text. NULL
  // reads back as empty text, so the type column is what tells a null from an empty string. The
  // cast on the null C string picks the const char* conversion, apart from the plain nullptr row.
  const Case cases[] = {
      {"int", 42, "integer", "42"},
      {"int64", std::numeric_limits<std::int64_t>::max(), "integer", "9223372036854775807"},
      {"float", 1.5f, "real", "1.5"},
      {"double", -0.25, "real", "-0.25"},
      {"text", std::string("a'b"), "text", "a'b"},
      {"c string", "x", "text", "x"},
      {"null c string", static_cast<const char*>(nullptr), "null", ""},
      {"null text", std::optional<std::string>{}, "null", ""},
      {"nullptr", nullptr, "null", ""},
      {"date-time", DateTime::FromParts(2001, 2, 3, 4, 5, 6, 7), "text", "2001-02-03 04:05:06.000007"},
      {"blob", Blob{'h', 'i'}, "blob", "hi"},
  };
  for (const auto& c : cases) {
    // ?1 appears twice but is one parameter, so a single bound value supplies both its type and
    // its content.
    auto row = db.QueryRows("SELECT typeof(?1), ?1", Params{c.value}).At(0);
    ASSERT_TRUE(row.has_value()) << c.name;
    EXPECT_EQ(row->Value(0)->ToText(), c.type) << c.name;
    EXPECT_EQ(row->Value(1)->ToText(), c.text) << c.name;
  }
}

TEST_F(SqliteConnectionTest, FloatParameterMatchesStoredFloatField) {
  db.CreateTable<Note>();
  Note n;
  n.ratio = 0.1f;  // not exact in binary: the float must reach SQLite as the same double the field stores
  ASSERT_EQ(db.Insert(n), 1);
  // 0.1f widened to double is about 0.100000001490, not 0.1. The row is found only if the stored
  // field and the parameter are widened the same way.
  EXPECT_EQ(db.Query<Note>("SELECT * FROM Notes WHERE ratio = ?", 0.1f).size(), 1u);
}

TEST_F(SqliteConnectionTest, InsertWithZeroKeyGetsNewKeyWrittenBack) {
  db.CreateTable<Tag>();
  auto a = std::make_shared<Tag>(Tag{0, "a"});
  auto b = std::make_shared<Tag>(Tag{0, "b"});
  Tag fixed{40, "fixed"};
  EXPECT_EQ(db.Insert(a), 1);
  EXPECT_EQ(db.Insert(fixed), 1);
  EXPECT_EQ(db.Insert(b), 1);
  EXPECT_EQ(a->id, 1);
  EXPECT_EQ(fixed.id, 40);
  // SQLite continues from the largest key in the table: 1 for the first row, 40 given explicitly,
  // then 41.
  EXPECT_EQ(b->id, 41);
  EXPECT_EQ(db.LastInsertRowId(), 41);
  // A null pointer is no record to write: the call reports 0 rows and does not throw.
  EXPECT_EQ(db.Insert(std::shared_ptr<Tag>{}), 0);
}

TEST_F(SqliteConnectionTest, InsertAllWritesAllOrNothing) {
  db.CreateTable<Tag>();
  std::vector<std::shared_ptr<Tag>> tags{std::make_shared<Tag>(Tag{0, "x"}), nullptr,
                                         std::make_shared<Tag>(Tag{0, "y"})};
  EXPECT_EQ(db.InsertAll(tags), 2);
  // The null entry between them is skipped and uses up no key, so "y" gets 2.
  EXPECT_EQ(tags[2]->id, 2);
  EXPECT_FALSE(db.IsInTransaction());

  // The repeated name "x" comes second, so "z" has already been written when the insert fails. The
  // row count then shows whether "z" was undone.
  std::vector<std::shared_ptr<Tag>> clash{std::make_shared<Tag>(Tag{0, "z"}), std::make_shared<Tag>(Tag{0, "x"})};
  EXPECT_THROW((void)db.InsertAll(clash), DbError);
  EXPECT_EQ(db.QueryRows("SELECT * FROM Tags").size(), 2u);
  EXPECT_FALSE(db.IsInTransaction());

  // Inside the caller's transaction a failure undoes only the list and leaves the transaction open.
  db.BeginTransaction();
  db.Execute("INSERT INTO Tags (name) VALUES ('kept')");
  EXPECT_THROW((void)db.InsertAll(clash), DbError);
  EXPECT_TRUE(db.IsInTransaction());
  db.Commit();
  // Holds x, y and "kept": the row written earlier in the caller's own transaction survives the
  // failed list.
  EXPECT_EQ(db.QueryRows("SELECT * FROM Tags").size(), 3u);
}

TEST_F(SqliteConnectionTest, UpdateAndDeleteByKey) {
  db.CreateTable<Tag>();
  Tag a{0, "a"};
  Tag b{0, "b"};
  (void)db.Insert(a);
  (void)db.Insert(b);
  a.name = "renamed";
  EXPECT_EQ(db.Update(a), 1);
  EXPECT_EQ(db.Delete(b), 1);
  // The row is already gone, so the count is 0; a key that matches nothing is not an error, for
  // Delete or for Update.
  EXPECT_EQ(db.Delete(b), 0);
  EXPECT_EQ(db.Update(Tag{99, "none"}), 0);
  auto all = db.Table<Tag>().ToList();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->name, "renamed");
  // Without a primary key there is nothing to say which row to change, so the call is refused.
  EXPECT_THROW((void)db.Update(Pair{}), DbError);  // no primary key
}

TEST_F(SqliteConnectionTest, ExecuteCountsOnlyRowsTheStatementChanged) {
  db.CreateTable<Tag>();
  db.Execute("INSERT INTO Tags (name) VALUES ('a'), ('b'), ('c')");
  // The three rows have ids 1 to 3, so id > 1 matches two of them.
  EXPECT_EQ(db.Execute("UPDATE Tags SET name = name || '!' WHERE id > ?", 1), 2);
  // A statement that changes no row reports 0, not the count of the statement before it.
  EXPECT_EQ(db.Execute("CREATE TABLE Other (x)"), 0);
  EXPECT_EQ(db.Execute("SELECT * FROM Tags"), 0);
  EXPECT_EQ(db.Execute("DELETE FROM Tags WHERE name = ?", "nothing"), 0);
}

TEST_F(SqliteConnectionTest, TransactionsIgnoreRepeatsAndStrayEnds) {
  db.CreateTable<Tag>();
  EXPECT_NO_THROW(db.Commit());
  EXPECT_NO_THROW(db.Rollback());
  db.BeginTransaction();
  // SQLite itself raises an error for a BEGIN inside a transaction, so the connection has to skip
  // the repeat. Calls are not counted either: the single Rollback below ends the transaction.
  db.BeginTransaction();  // does nothing: still one transaction
  EXPECT_TRUE(db.IsInTransaction());
  db.Execute("INSERT INTO Tags (name) VALUES ('gone')");
  db.Rollback();
  EXPECT_FALSE(db.IsInTransaction());
  EXPECT_TRUE(db.QueryRows("SELECT * FROM Tags").empty());

  db.BeginTransaction();
  db.Execute("INSERT INTO Tags (name) VALUES ('kept')");
  db.Commit();
  db.Rollback();  // nothing left to roll back
  db.Close();
  // Reopening shows that the committed row reached the file. MustExist matters here, since an
  // ordinary open would create an empty database if the file were missing.
  db.Open(folder.File("test.db"), engine::OpenMode::MustExist);
  EXPECT_EQ(db.QueryRows("SELECT name FROM Tags").size(), 1u);
}

TEST_F(SqliteConnectionTest, FailuresRaiseWithSqliteMessage) {
  try {
    db.Execute("SELECT * FROM Missing");
    // Reached only if Execute did not throw; without it the test would pass with no error raised.
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_STREQ(e.what(), "no such table: Missing");
    EXPECT_NE(e.code(), 0);
  }
  EXPECT_THROW(db.Execute("SELEC 1"), DbError);
  EXPECT_THROW(db.Execute("SELECT ?, ?", 1), DbError);                    // too few parameters
  EXPECT_THROW(db.Execute("SELECT ?", 1, 2), DbError);                    // too many
  EXPECT_THROW(db.Execute("CREATE TABLE A (x); DROP TABLE A"), DbError);  // a second statement is not dropped silently
  // Text after the semicolon is refused only if it holds another statement; a comment is accepted.
  EXPECT_NO_THROW(db.Execute("CREATE TABLE A (x); -- trailing comment"));
  EXPECT_THROW(db.Execute("   "), DbError);

  SqliteConnection other;
  EXPECT_THROW(other.Open(folder.File("absent.db"), engine::OpenMode::MustExist), DbError);
  // The failed Open above leaves the connection unopened, so using it raises instead of doing
  // nothing.
  EXPECT_THROW(other.Execute("SELECT 1"), DbError);  // nothing open
}

TEST_F(SqliteConnectionTest, UntypedRowsByIndexAndName) {
  // Column b is NULL in one row and 2.5 in the other: an untyped value has its own type in each
  // row, not one per column.
  auto rows = db.QueryRows("SELECT 1 AS a, NULL AS b, 'x' AS c UNION ALL SELECT 2, 2.5, 'y'");
  EXPECT_EQ(rows.columns(), (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(rows.size(), 2u);
  // A row or column that does not exist gives an empty optional, while an SQL NULL gives a value
  // that is present and whose IsNull is true. The checks below keep the two apart.
  EXPECT_FALSE(rows.At(2).has_value());
  auto first = *rows.At(0);
  EXPECT_EQ(first.Value("a")->ToInt64(), 1);
  ASSERT_TRUE(first.Value(1).has_value());
  EXPECT_TRUE(first.Value(1)->IsNull());
  EXPECT_FALSE(first.Value(3).has_value());
  EXPECT_FALSE(first.Value("missing").has_value());
  EXPECT_EQ(rows.At(1)->Value("b")->ToDouble(), 2.5);
  EXPECT_EQ(rows.At(1)->Value(2)->ToText(), "y");

  auto none = db.QueryRows("SELECT 1 AS only WHERE 0");
  EXPECT_TRUE(none.empty());
  // Column names come from the statement, so they are known even when it returns no rows.
  EXPECT_EQ(none.columns(), std::vector<std::string>{"only"});
}

TEST_F(SqliteConnectionTest, QueryFirstSaysAbsentApartFromFound) {
  EXPECT_FALSE(db.QueryFirst<Pair>("SELECT 'a' AS first WHERE 0").has_value());
  auto found = db.QueryFirst<Pair>("SELECT 'a' AS first UNION ALL SELECT 'b'");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ((*found)->first, "a");
  // The query has no column named second, so that field keeps its empty default.
  EXPECT_FALSE((*found)->second.has_value());
}

// Each row gets a record of its own: a null after a value is null again, not the row before's.
// A failure at a later row raises after the rows before it were visited.
TEST_F(SqliteConnectionTest, QueryEachVisitsEveryRowInOrderWithAFreshRecord) {
  db.CreateTable<Note>();
  db.Execute(
      "INSERT INTO Notes (id, title, body, score) VALUES (1, 'a', 'x', 2.5), (2, NULL, 'y', 0), (3, 'c', 'z', 1)");
  std::vector<std::pair<int, std::optional<std::string>>> seen;
  std::vector<double> scores;
  // The visitor may change the record it gets: it moves the title out and overwrites the body.
  // Neither shows in the next row, because that row has a record of its own.
  db.QueryEach<Note>("SELECT id, title, score FROM Notes ORDER BY id", Params{}, [&](Note& note) {
    seen.emplace_back(note.id, std::move(note.title));
    scores.push_back(note.score);
    EXPECT_EQ(note.body, "");  // not selected: the default, never a row before's
    note.body = "changed by the visit";
  });
  using Seen = std::vector<std::pair<int, std::optional<std::string>>>;
  EXPECT_EQ(seen, (Seen{{1, "a"}, {2, std::nullopt}, {3, "c"}}));
  EXPECT_EQ(scores, (std::vector<double>{2.5, 0, 1}));

  std::vector<int> before;
  // The inner expression is the smallest 64-bit integer, whose absolute value does not fit, so
  // SQLite's abs raises an overflow error at row 3. Sorting by rowid matters: id here would mean
  // the computed column, and sorting by that would evaluate row 3 before any row was visited.
  const char* failsAtThree =
      "SELECT CASE WHEN id = 3 THEN abs(-9223372036854775807 - 1) ELSE id END AS id FROM Notes ORDER BY rowid";
  EXPECT_THROW(db.QueryEach<Note>(failsAtThree, Params{}, [&](Note& note) { before.push_back(note.id); }), DbError);
  EXPECT_EQ(before, (std::vector<int>{1, 2}));
}

TEST_F(SqliteConnectionTest, TableQueryFiltersAndSorts) {
  db.CreateTable<Tag>();
  db.Execute("INSERT INTO Tags (name) VALUES ('b'), ('c'), ('a')");
  auto inOrder = db.Table<Tag>().ToList();
  ASSERT_EQ(inOrder.size(), 3u);
  EXPECT_EQ(inOrder[0]->name, "b");
  // Both conditions must hold: the first drops "c", and the second keeps the rest, whose ids are 1
  // and 3. Descending order then puts "b" before "a", and each parameter stays with its own
  // condition.
  auto some = db.Table<Tag>()
                  .Where("name <> ?", "c")
                  .Where("id < ?", 10)
                  .OrderBy("name", engine::SortOrder::Descending)
                  .ToList();
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some[0]->name, "b");
  EXPECT_EQ(some[1]->name, "a");
}

TEST_F(SqliteConnectionTest, AttachBindsThePathAndChecksTheName) {
  // Both kinds of quote in the path would break a statement built by pasting it in; bound as a
  // parameter it needs no escaping.
  const std::string path = folder.File("it's \"odd\" name.db");
  {
    SqliteConnection other;
    other.Open(path);
    other.Execute("CREATE TABLE Pairs (first TEXT, second TEXT)");
    other.Execute("INSERT INTO Pairs VALUES (?, ?)", "left", "right");
  }
  db.Attach(path, "extra");
  auto pairs = db.Query<Pair>("SELECT * FROM extra.Pairs");
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0]->second, "right");
  // The schema name has to be a plain identifier. This one carries extra SQL after its first
  // letter, and the next starts with a digit; both are refused.
  EXPECT_THROW(db.Attach(path, "x; DROP TABLE Pairs"), DbError);
  EXPECT_THROW(db.Attach(path, "1abc"), DbError);
}

}  // namespace

namespace {

struct Stamp {
  int id = 0;
  engine::DateTime at;

  static const engine::Schema<Stamp>& Describe() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const auto schema = engine::Schema<Stamp>("Stamps")
                                   .Field("id", &Stamp::id, engine::PrimaryKey | engine::AutoIncrement)
                                   .Field("at", &Stamp::at);
    return schema;
  }
};

// Date-time fields read the kit's own form, the other forms the general parser reads, and give the
// zero time for a text that is no valid date.
TEST(SqliteConnectionDateTimeTest, DateTimeColumnsReadEveryFormAndRefuseInvalidDates) {
  dbkit_test::ScratchFolder folder;
  engine::SqliteConnection db;
  db.Open(folder.File("stamps.db"));
  db.CreateTable<Stamp>();
  using engine::DateTime;
  struct Case {
    const char* text;
    DateTime expected;
  };
  // Covers four groups: the full form with six fraction digits, shorter forms, dates that do not
  // exist, and text that is no date. A fraction of .25 means 250000 microseconds. The 29th of
  // February is valid in 2000, which divides by 400, but not in 1900, which divides only by 100.
  // The entry for year 1 is a valid date and equals the zero time.
  const Case cases[] = {
      {"2024-02-29 23:59:59.999999", DateTime::FromParts(2024, 2, 29, 23, 59, 59, 999999)},
      {"2000-02-29 00:00:00.000001", DateTime::FromParts(2000, 2, 29, 0, 0, 0, 1)},
      {"2025-12-31 12:30:45.500000", DateTime::FromParts(2025, 12, 31, 12, 30, 45, 500000)},
      {"0001-01-01 00:00:00.000000", DateTime()},
      {"2025-06-01 08:00:00", DateTime::FromParts(2025, 6, 1, 8)},
      {"2025-06-01T08:00:00.25", DateTime::FromParts(2025, 6, 1, 8, 0, 0, 250000)},
      {"2025-06-01", DateTime::FromParts(2025, 6, 1)},
      {"2023-02-29 00:00:00.000000", DateTime()},
      {"1900-02-29 00:00:00.000000", DateTime()},
      {"2025-04-31 00:00:00.000000", DateTime()},
      {"2025-13-01 00:00:00.000000", DateTime()},
      {"2025-01-01 24:00:00.000000", DateTime()},
      {"2025-01-01 00:00:00.00000x", DateTime()},
      {"not a date", DateTime()},
  };
  // Keys are handed out in insertion order, so sorting by id lines up stamps[i] with cases[i]
  // below.
  for (const Case& c : cases) db.Execute("INSERT INTO Stamps (at) VALUES (?1)", std::string(c.text));
  db.Execute("INSERT INTO Stamps (at) VALUES (NULL)", engine::Params{});
  const auto stamps = db.Query<Stamp>("SELECT * FROM Stamps ORDER BY id", engine::Params{});
  // The extra row is the NULL one, inserted last and checked through back(); it too gives the zero
  // time.
  ASSERT_EQ(stamps.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(stamps[i]->at, cases[i].expected) << cases[i].text;
  EXPECT_EQ(stamps.back()->at, DateTime());
  // What the kit writes it reads back.
  Stamp now{0, DateTime::Now()};
  db.Insert(now);
  // The text form keeps six fraction digits, and the value read back must still equal the original
  // exactly. If no row were found, value() would throw.
  EXPECT_EQ(db.QueryFirst<Stamp>("SELECT * FROM Stamps WHERE id = ?1", now.id).value()->at, now.at);
}

}  // namespace
