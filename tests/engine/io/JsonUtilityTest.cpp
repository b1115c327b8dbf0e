#include "engine/io/JsonUtility.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace engine {
namespace {

// A pack description as the web service sends it, with fields the application only carries along.
struct PackInfo {
  std::int64_t serial = 0;
  std::optional<std::string> name;
  std::optional<std::string> idText;
  std::vector<std::string> tags;
  std::optional<std::string> versionText;
  int sizeBytes = 0;
  double rating = 0.0;
  float scale = 1.0f;
  bool featured = false;
  DateTime published;
  Blob thumbnail;
  std::string folderCache;  // computed, never in JSON

  static const Schema<PackInfo>& Describe() {
    static const auto schema = Schema<PackInfo>()
                                   .Field("serial", &PackInfo::serial)
                                   .Field("name", &PackInfo::name)
                                   .Field("idText", &PackInfo::idText)
                                   .Field("tags", &PackInfo::tags)
                                   .Field("versionText", &PackInfo::versionText)
                                   .Field("sizeBytes", &PackInfo::sizeBytes)
                                   .Field("rating", &PackInfo::rating)
                                   .Field("scale", &PackInfo::scale)
                                   .Field("featured", &PackInfo::featured)
                                   .Field("published", &PackInfo::published)
                                   .Field("thumbnail", &PackInfo::thumbnail)
                                   .Field("folderCache", &PackInfo::folderCache, NotJson | NotColumn);
    return schema;
  }
  bool operator==(const PackInfo&) const = default;
};

struct PackList {
  std::vector<PackInfo> packs;
  static const Schema<PackList>& Describe() {
    static const auto schema = Schema<PackList>().Field("packs", &PackList::packs);
    return schema;
  }
};

// Shared records, as caches hold them.
struct SharedPacks {
  std::shared_ptr<PackInfo> current;
  std::vector<std::shared_ptr<PackInfo>> packs;
  static const Schema<SharedPacks>& Describe() {
    static const auto schema =
        Schema<SharedPacks>().Field("current", &SharedPacks::current).Field("packs", &SharedPacks::packs);
    return schema;
  }
};

struct Node {
  std::string label;
  PackInfo info;
  std::vector<Node> children;
  static const Schema<Node>& Describe() {
    static const auto schema =
        Schema<Node>().Field("label", &Node::label).Field("info", &Node::info).Field("children", &Node::children);
    return schema;
  }
};

PackInfo FullPack() {
  PackInfo p;
  p.serial = std::numeric_limits<std::int64_t>::min();
  p.name = "D\xC3\xA9mo \"quoted\"\n";
  p.idText = "demo";
  p.tags = {"letters", ""};
  p.versionText = std::nullopt;
  p.sizeBytes = 2147483647;
  p.rating = 0.1;
  p.scale = 0.1f;
  p.featured = true;
  p.published = DateTime::FromParts(2024, 7, 1, 8, 5, 3, 42);
  p.thumbnail = {0, 127, 255};
  return p;
}

TEST(JsonUtilityTest, WritesOneMemberPerFieldInOrder) {
  EXPECT_EQ(JsonUtility::ToJson(FullPack()),
            R"({"serial":-9223372036854775808,"name":"Démo \"quoted\"\n","idText":"demo","tags":["letters",""],)"
            R"("versionText":null,"sizeBytes":2147483647,"rating":0.1,"scale":0.1,"featured":true,)"
            R"("published":"2024-07-01 08:05:03.000042","thumbnail":[0,127,255]})");
}

TEST(JsonUtilityTest, EveryKindRoundTrips) {
  PackInfo max = FullPack();
  max.serial = std::numeric_limits<std::int64_t>::max();
  max.name = std::string();  // empty, not null
  max.rating = 1.0 / 3.0;
  max.scale = 3.4028235e38f;
  PackInfo empty;
  empty.name = std::nullopt;
  for (const PackInfo& p : {FullPack(), max, empty}) {
    for (bool pretty : {false, true}) {
      const std::string text = JsonUtility::ToJson(p, pretty);
      SCOPED_TRACE(text);
      EXPECT_EQ(JsonUtility::FromJson<PackInfo>(text), p);
    }
  }
}

TEST(JsonUtilityTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  const auto p = JsonUtility::FromJson<PackInfo>(
      R"({"idText": "x", "extra": {"deep": [1, {"a": null}]}, "more": [], "folderCache": "not read"})");
  PackInfo want;
  want.idText = "x";
  EXPECT_EQ(p, want);
  EXPECT_EQ(JsonUtility::ToJson(PackInfo{}).find("folderCache"), std::string::npos);
}

TEST(JsonUtilityTest, MembersOfTheWrongTypeAreIgnoredAndNullResets) {
  PackInfo p = FullPack();
  JsonUtility::FromJsonOverwrite(
      R"({"serial": "12", "name": null, "idText": 5, "tags": "a", "sizeBytes": 3.0, "rating": "x",
          "featured": null, "published": "not a date", "thumbnail": [1, 256]})",
      p);
  PackInfo want = FullPack();
  want.name = std::nullopt;  // null text stays null
  want.sizeBytes = 3;        // a whole number written as a float is accepted
  want.featured = false;     // null is the default
  EXPECT_EQ(p, want);
  // An integer beyond 64 bits is not silently wrapped.
  EXPECT_EQ(JsonUtility::FromJson<PackInfo>(R"({"serial": 18446744073709551615})").serial, 0);
}

TEST(JsonUtilityTest, APackListHoldsAnArrayOfPacks) {
  const std::string serviceArray =
      R"([{"name": "Demo", "idText": "demo", "sizeBytes": 1024, "serial": 9007199254740993, "unknown": 1},
          {"name": "Second", "idText": "b", "tags": ["x"]}])";
  const auto list = JsonUtility::FromJson<PackList>("{\"packs\":" + serviceArray + "}");
  ASSERT_EQ(list.packs.size(), 2u);
  EXPECT_EQ(list.packs[0].name, "Demo");
  EXPECT_EQ(list.packs[0].serial, 9007199254740993) << "64-bit exact, beyond a double's integers";
  EXPECT_EQ(list.packs[1].tags, std::vector<std::string>{"x"});
  EXPECT_EQ(list.packs[1].versionText, std::nullopt);

  const auto again = JsonUtility::FromJson<PackList>(JsonUtility::ToJson(list));
  EXPECT_EQ(again.packs, list.packs);
  EXPECT_EQ(JsonUtility::ToJson(PackList{}), R"({"packs":[]})");
  EXPECT_TRUE(JsonUtility::FromJson<PackList>("{}").packs.empty());
}

TEST(JsonUtilityTest, ReadingAListReplacesIt) {
  PackList list;
  list.packs.resize(3);
  JsonUtility::FromJsonOverwrite(R"({"packs": [{"idText": "only"}, 7]})", list);
  ASSERT_EQ(list.packs.size(), 1u) << "elements that are not objects are skipped";
  EXPECT_EQ(list.packs[0].idText, "only");
}

TEST(JsonUtilityTest, SharedRecordsAndNulls) {
  SharedPacks shared;
  shared.packs = {std::make_shared<PackInfo>(FullPack()), nullptr};
  const std::string text = JsonUtility::ToJson(shared);
  EXPECT_EQ(text.rfind(R"({"current":null,"packs":[{)", 0), 0u) << text;
  const auto back = JsonUtility::FromJson<SharedPacks>(text);
  EXPECT_EQ(back.current, nullptr);
  ASSERT_EQ(back.packs.size(), 2u);
  ASSERT_NE(back.packs[0], nullptr);
  EXPECT_EQ(*back.packs[0], FullPack());
  EXPECT_EQ(back.packs[1], nullptr);

  SharedPacks withCurrent;
  JsonUtility::FromJsonOverwrite(R"({"current": {"idText": "c"}})", withCurrent);
  ASSERT_NE(withCurrent.current, nullptr);
  EXPECT_EQ(withCurrent.current->idText, "c");
  JsonUtility::FromJsonOverwrite(R"({"current": null})", withCurrent);
  EXPECT_EQ(withCurrent.current, nullptr);
}

TEST(JsonUtilityTest, NestedRecordsAndARecordHoldingItsOwnType) {
  Node tree{"root", FullPack(), {{"leaf", {}, {}}, {"branch", {}, {{"deep", {}, {}}}}}};
  const auto back = JsonUtility::FromJson<Node>(JsonUtility::ToJson(tree, true));
  EXPECT_EQ(back.label, "root");
  EXPECT_EQ(back.info, FullPack());
  ASSERT_EQ(back.children.size(), 2u);
  ASSERT_EQ(back.children[1].children.size(), 1u);
  EXPECT_EQ(back.children[1].children[0].label, "deep");
}

TEST(JsonUtilityTest, TextThatIsNotAJsonObjectThrowsAndLeavesTheRecord) {
  for (const char* bad : {"", "   ", "nul", "{\"name\": \"secret-ish", "[1,2]", "5", "null", "{} trailing"}) {
    SCOPED_TRACE(bad);
    PackInfo p = FullPack();
    EXPECT_THROW(JsonUtility::FromJsonOverwrite(bad, p), JsonError);
    EXPECT_EQ(p, FullPack());
  }
  try {
    (void)JsonUtility::FromJson<PackList>("{\"name\": \"secret-ish");
    FAIL() << "no error";
  } catch (const JsonError& e) {
    EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
  }
}

TEST(JsonUtilityTest, InvalidUtf8IsWrittenWithoutThrowing) {
  PackInfo p;
  p.name = std::string("bad \xC3 byte");
  const std::string text = JsonUtility::ToJson(p);
  EXPECT_NO_THROW((void)JsonUtility::FromJson<PackInfo>(text));
}

TEST(JsonUtilityTest, NestedFieldsAreNotColumns) {
  for (const char* name : {"tags", "thumbnail", "published"}) {
    const FieldInfo* f = PackInfo::Describe().Find(name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->IsColumn(), std::string(name) != "tags") << name;
  }
  const FieldInfo* packs = PackList::Describe().Find("packs");
  ASSERT_NE(packs, nullptr);
  EXPECT_EQ(packs->kind, FieldKind::Records);
  EXPECT_FALSE(packs->IsColumn());
  const PackList list;
  EXPECT_TRUE(std::holds_alternative<std::monostate>(packs->get(&list)));
}

}  // namespace
}  // namespace engine
