#include "engine/text/Culture.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/Log.h"

namespace engine {
namespace {

TEST(Culture, NamesAreCanonicalTags) {
  struct Case {
    const char* given;
    const char* name;
    const char* language;
  };
  const Case cases[] = {
      {"tr-TR", "tr-TR", "tr"},
      {"tr_TR.UTF-8", "tr-TR", "tr"},
      {"de_DE@euro", "de-DE", "de"},
      {"EN-us", "en-US", "en"},
      {"es", "es", "es"},
      {"sr_RS.UTF-8@latin", "sr-RS", "sr"},
      {"C", "", ""},
      {"POSIX", "", ""},
      {"C.UTF-8", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const Culture culture(c.given);
    EXPECT_EQ(culture.name(), c.name) << c.given;
    EXPECT_EQ(culture.language(), c.language) << c.given;
    EXPECT_EQ(culture.IsInvariant(), std::string(c.name).empty()) << c.given;
  }
}

TEST(Culture, MalformedNameIsInvariantWithWarning) {
  LogCapture log;
  EXPECT_TRUE(Culture("not a tag!").IsInvariant());
  EXPECT_EQ(log.Count(LogLevel::Warning, "not a tag!"), 1);
}

// Sets environment variables for one test and restores them afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }
  static constexpr const char* kNames[] = {"WORDPACKS_CULTURE", "LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(Culture, EnvironmentChoiceFollowsPrecedence) {
  struct Row {
    const char* own;
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  };
  const Row rows[] = {
      {"tr-TR", "de_DE.UTF-8", "es_ES.UTF-8", "en_US.UTF-8", "tr-TR"},
      {nullptr, "de_DE.UTF-8", "es_ES.UTF-8", "en_US.UTF-8", "de-DE"},
      {"", "", "es_ES.UTF-8", "en_US.UTF-8", "es-ES"},
      {nullptr, nullptr, nullptr, "tr_TR.UTF-8", "tr-TR"},
      {nullptr, "C", nullptr, "tr_TR.UTF-8", ""},
      {nullptr, nullptr, nullptr, nullptr, ""},
  };
  for (const Row& row : rows) {
    ScopedEnvironment environment;
    const char* values[] = {row.own, row.all, row.messages, row.lang};
    for (int i = 0; i < 4; ++i) {
      if (values[i] != nullptr) setenv(ScopedEnvironment::kNames[i], values[i], 1);
    }
    EXPECT_EQ(Culture::FromEnvironment().name(), row.expected) << row.expected;
  }
}

TEST(Culture, SetCurrentReplacesTheEnvironmentChoice) {
  const Culture before = Culture::Current();
  Culture::SetCurrent("tr_TR.UTF-8");
  EXPECT_EQ(Culture::Current(), Culture("tr-TR"));
  Culture::SetCurrent(Culture::Invariant());
  EXPECT_TRUE(Culture::Current().IsInvariant());
  Culture::SetCurrent(before);
}

}  // namespace
}  // namespace engine
