#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "content/text/PackTextKeys.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(WP_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Every key the screens look up has a text in both demo revisions, so no raw key ever shows.
TEST(PackTextKeysTest, BothDemoManifestsDefineEveryKeyTheScreensLookUp) {
  for (const char* manifest : {"assets/demo/manifest-r1.json", "assets/demo/manifest-r2.json"}) {
    const std::string text = ReadSource(manifest);
    ASSERT_FALSE(text.empty()) << manifest;
    const nlohmann::json texts = nlohmann::json::parse(text).at("texts");
    for (const wp::PackTextKey& key : wp::kPackTextKeys) {
      const auto it = texts.find(key.key);
      ASSERT_NE(it, texts.end()) << manifest << " has no text for \"" << key.key << "\" (" << key.shownAt << ")";
      ASSERT_TRUE(it->is_string()) << manifest << ": " << key.key;
      EXPECT_FALSE(it->get<std::string>().empty()) << manifest << ": " << key.key;
    }
  }
}

// The pack authors' list names each key once, and the code's list has no key twice.
TEST(PackTextKeysTest, TheAuthorsDocumentListsEveryKeyAndNoKeyIsListedTwice) {
  const std::string doc = ReadSource("docs/pack-texts.md");
  ASSERT_FALSE(doc.empty());
  std::set<std::string> seen;
  for (const wp::PackTextKey& key : wp::kPackTextKeys) {
    EXPECT_TRUE(seen.insert(key.key).second) << key.key << " is listed twice";
    EXPECT_NE(doc.find(std::string("`") + key.key + "`"), std::string::npos) << "docs/pack-texts.md lacks " << key.key;
    EXPECT_NE(std::string(key.shownAt), "") << key.key;
  }
}

}  // namespace
