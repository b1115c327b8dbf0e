/*
 * Runs the manifest check, the pack build and the published JSON Schema over the minimal example,
 * two demo manifests and edited copies of the example. Edits happen in scratch folders or in
 * memory, so the sources stay as they are. In the fault table a copy goes through
 * CheckManifestFile and then BuildPack, which must name the same place; a good build is read back
 * through SQLite and compared with its manifest. ManifestSchema loads the schema and turns
 * validation errors into text. With WP_PACK_TOOL defined, the program runs through the shell and
 * is judged by exit status and output.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/records/ContentRecords.h"
#include "content/records/PackSchema.h"
#include "engine/dbkit/SqliteConnection.h"
#include "tests/tools/TestServers.h"
#include "tools/pack/PackBuilder.h"
#include "tools/pack/PackCheck.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using testing_servers::ReadFile;
using testing_servers::ScratchFolder;
using testing_servers::WriteFile;

// The paths below are built from this one at program start. Constants of one file are initialised
// in the order they are written, so this has to stay above them.
const fs::path kSource = WP_SOURCE_DIR;
const fs::path kExample = kSource / "docs" / "examples" / "minimal";
// The tests for valid manifests name these two by index, so a third entry is not tested until it
// is added to their lists as well.
const fs::path kDemoManifests[] = {kSource / "assets" / "demo" / "manifest-r1.json",
                                   kSource / "assets" / "demo" / "manifest-r2.json"};

// Parses into the ordered type, which keeps the members in file order when a copy is written back.
// Text that is not JSON throws, and gtest reports that as a failure of the running test.
Json ReadJson(const fs::path& file) { return Json::parse(ReadFile(file)); }

// The minimal example copied into a scratch folder, its manifest changed by edit.
fs::path ExampleCopy(const fs::path& root, const std::function<void(Json&, const fs::path&)>& edit) {
  // The whole folder is copied and not the manifest alone, so that relative paths such as
  // media/words/dog.mp4 still lead to a file beside the copy.
  const fs::path source = root / "src";
  fs::copy(kExample, source, fs::copy_options::recursive);
  Json manifest = ReadJson(source / "manifest.json");
  // The edit also gets the folder, so it can put files there that the manifest is to name. It must
  // change the manifest through the JSON value, because manifest.json is overwritten right after.
  edit(manifest, source);
  WriteFile(source / "manifest.json", manifest.dump(2));
  return source / "manifest.json";
}

// The name is relative to the manifest's folder, the same form in which a manifest member refers
// to the file. Without overwrite_existing, copy_file would fail on a name that is already taken.
void CopyInto(const fs::path& source, const fs::path& fixture, const std::string& name) {
  fs::copy_file(fixture, source / name, fs::copy_options::overwrite_existing);
}

// Gives one line per fault, and an empty string for no faults. It serves the failure messages; the
// tests compare the faults themselves.
std::string Joined(const std::vector<tools::PackFault>& faults) {
  std::string out;
  for (const auto& fault : faults) out += fault.place + ": " + fault.message + "\n";
  return out;
}

// This also supports the fault table below: its copies start from the same example, so a fault
// found there comes from the edit.
TEST(PackCheck, TheMinimalExampleAndTheDemoManifestsHaveNoFault) {
  for (const fs::path& manifest : {kExample / "manifest.json", kDemoManifests[0], kDemoManifests[1]}) {
    SCOPED_TRACE(manifest.string());
    const auto faults = tools::CheckManifestFile(manifest);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
  }
}

// Each fault a user would meet is found at its place; the build refuses the pack with a line that
// names the manifest file and that place, and writes nothing.
TEST(PackCheck, EachFaultIsFoundAtItsPlaceAndRefusesTheBuild) {
  const fs::path fixtures = WP_FIXTURES_DIR;
  const fs::path ownFixtures = kSource / "tests" / "tools" / "fixtures";
  // An edit may cause more faults than its row names. The row passes when one fault has exactly
  // this place and a message that contains this part.
  const struct {
    const char* fault;
    std::function<void(Json&, const fs::path&)> edit;
    // A path into the manifest with indices from zero. The example has three words, so words[3] is
    // the one that an edit appended.
    std::string place;
    std::string message;  // a part of the message
  } cases[] = {
      {"a text the application shows is missing", [](Json& m, const fs::path&) { m["texts"].erase("tabHome"); },
       "texts.tabHome", "missing"},
      {"a text is empty", [](Json& m, const fs::path&) { m["texts"]["searchHint"] = ""; }, "texts.searchHint", "empty"},
      {"a misspelt text key",
       [](Json& m, const fs::path&) {
         // The text is copied to the misspelt key before the right key is erased, since the erase
         // removes the value.
         m["texts"]["randomButon"] = m["texts"]["randomButton"];
         m["texts"].erase("randomButton");
       },
       "texts.randomButton", "\"randomButon\""},
      {"a GIF picture",
       [&](Json& m, const fs::path& src) {
         CopyInto(src, ownFixtures / "two_pixels.gif", "cat.gif");
         m["words"][0]["picture"] = "cat.gif";
       },
       "words[0].picture", "is a GIF picture"},
      {"a text file named .png",
       [](Json& m, const fs::path& src) {
         // The name says PNG and the bytes are plain text, so the row passes only if the check
         // looks at the content and not at the extension.
         WriteFile(src / "notes.png", "not a picture at all");
         m["categories"][1]["picture"] = "notes.png";
       },
       "categories[1].picture", "is not a PNG or JPEG"},
      {"a picture wider than the decoder takes",
       [&](Json& m, const fs::path& src) {
         // This picture has just 9000 pixels in all, so it has to be a limit on one side that
         // refuses it, not a limit on the area.
         CopyInto(src, fixtures / "hostile" / "wide.png", "wide.png");
         m["letters"][2]["picture"] = "wide.png";
       },
       "letters[2].picture", "9000 x 1 pixels"},
      {"a picture of more pixels than the decoder takes",
       [&](Json& m, const fs::path& src) {
         // 8192 x 8000 makes 65,536,000 pixels, while both sides are shorter than the 9000 of the
         // row above. This row therefore aims at the area.
         CopyInto(src, fixtures / "hostile" / "many_pixels.png", "many.png");
         m["homePictures"][1] = "many.png";
       },
       "homePictures[1]", "8192 x 8000 pixels"},
      {"a damaged picture",
       [&](Json& m, const fs::path& src) {
         CopyInto(src, fixtures / "media" / "damaged.png", "damaged.png");
         m["listPicture"] = "damaged.png";
       },
       "listPicture", "damaged PNG"},
      {"a video that is not one",
       [](Json& m, const fs::path& src) {
         WriteFile(src / "clip.mp4", "not a video at all");
         // Assigning to index 1 replaces the second video, or appends one if the list holds a
         // single video.
         m["words"][0]["videos"][1] = "clip.mp4";
       },
       "words[0].videos[1]", "does not play"},
      {"a damaged video",
       [&](Json& m, const fs::path& src) {
         CopyInto(src, fixtures / "media" / "damaged.mp4", "damaged.mp4");
         m["mediaItems"][0]["video"] = "damaged.mp4";
       },
       "mediaItems[0].video", "does not play"},
      {"a video without a picture",
       [&](Json& m, const fs::path& src) {
         // The expected message is the same "does not play" as for a damaged video: sound alone is
         // not enough for a video member.
         CopyInto(src, ownFixtures / "sound_only.mp4", "sound.mp4");
         m["itemGroups"][0]["members"][0]["video"] = "sound.mp4";
       },
       "itemGroups[0].members[0].video", "does not play"},
      {"a misspelt member of a word",
       [](Json& m, const fs::path&) {
         m["words"][1]["vidoes"] = m["words"][1]["videos"];
         m["words"][1].erase("videos");
       },
       "words[1].vidoes", "unknown member; did you mean \"videos\"?"},
      {"a misspelt top-level member",
       [](Json& m, const fs::path&) {
         m["wrods"] = m["words"];
         // The real list keeps one word, so that the row is about the unknown member and not about
         // a pack without words, which has a row of its own.
         m["words"] = Json::array({m["wrods"][0]});
       },
       "wrods", "unknown member; did you mean \"words\"?"},
      {"a member of the pack set by the builder", [](Json& m, const fs::path&) { m["pack"]["sizeBytes"] = 10; },
       "pack.sizeBytes", "set by the builder"},
      {"the same word twice", [](Json& m, const fs::path&) { m["words"].push_back(m["words"][0]); }, "words[3].text",
       "listed twice"},
      {"the same word twice, in another case",
       [](Json& m, const fs::path&) {
         // The copy of words[2] lands at index 3 and then differs from it by the capital letter
         // alone. The message has to point back to words[2].text, so the comparison must ignore
         // case.
         m["words"].push_back(m["words"][2]);
         m["words"][3]["text"] = "Sun";
       },
       "words[3].text", "listed twice (first at words[2].text)"},
      {"a word with a character that is not a letter of the pack",
       [](Json& m, const fs::path&) { m["words"][2]["text"] = "sunny"; }, "words[2].text", "\"y\""},
      {"a category that does not exist", [](Json& m, const fs::path&) { m["words"][0]["categories"][0] = "animal"; },
       "words[0].categories[0]", "no category named \"animal\" in categories; did you mean \"animals\"?"},
      {"a media item that does not exist", [](Json& m, const fs::path&) { m["words"][1]["mediaItems"][0] = "dogs"; },
       "words[1].mediaItems[0]", "no media item named \"dogs\""},
      {"a base letter that does not exist", [](Json& m, const fs::path&) { m["letters"][0]["baseLetter"] = "x"; },
       "letters[0].baseLetter", "no letter named \"x\""},
      {"the same category twice", [](Json& m, const fs::path&) { m["categories"][1]["name"] = "animals"; },
       "categories[1].name", "listed twice"},
      {"a group member without its video",
       [](Json& m, const fs::path&) { m["itemGroups"][0]["members"][0].erase("video"); }, "itemGroups[0].members[0]",
       "missing \"video\""},
      {"a pack without words", [](Json& m, const fs::path&) { m["words"] = Json::array(); }, "words",
       "at least one word"},
      {"an identifier that is not a plain file name",
       [](Json& m, const fs::path&) { m["pack"]["idText"] = "en/first"; }, "pack.idText", "plain file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // A folder for each row: fs::copy in ExampleCopy fails on files that already exist, and a file
    // left by one edit must not reach the next.
    ScratchFolder scratch;
    const fs::path manifest = ExampleCopy(scratch.path(), c.edit);
    const auto faults = tools::CheckManifestFile(manifest);
    const bool found = std::any_of(faults.begin(), faults.end(), [&](const tools::PackFault& fault) {
      return fault.place == c.place && fault.message.find(c.message) != std::string::npos;
    });
    EXPECT_TRUE(found) << Joined(faults);

    tools::PackBuildOptions options;
    options.manifest = manifest;
    options.outputFolder = scratch.path() / "out";
    // The builder gets the very manifest that was just checked. Its single error string has to
    // hold the path, the place and a message, as in "<scratch>/src/manifest.json: texts.tabHome:
    // ...".
    const auto result = tools::BuildPack(options);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(manifest.string() + ": " + c.place + ": "), std::string::npos) << result.error;
    // No output folder and an empty one both count as nothing written. The test for existence
    // comes first because is_empty throws on a path that does not exist.
    EXPECT_TRUE(!fs::exists(options.outputFolder) || fs::is_empty(options.outputFolder));
  }
}

// A file named by a media member is named in its message; every fault is listed, not the first.
TEST(PackCheck, MessagesNameTheMediaFileAndEveryFaultIsListed) {
  ScratchFolder scratch;
  const fs::path manifest = ExampleCopy(scratch.path(), [](Json& m, const fs::path& src) {
    // The file is broken while the manifest entry that names it, words[1].videos[0], stays
    // untouched. The fault must still be reported at that entry.
    WriteFile(src / "media" / "words" / "dog.mp4", "broken");
    m["texts"].erase("title");
    m["words"][2]["picture"] = "media/words/missing.png";
  });
  const auto faults = tools::CheckManifestFile(manifest);
  // A fatal check, because the lines below index three faults and would read past the end of a
  // shorter list.
  ASSERT_EQ(faults.size(), 3u) << Joined(faults);
  EXPECT_EQ(faults[0].place, "texts.title");
  EXPECT_EQ(faults[1].place, "words[1].videos[0]");  // manifest order, though videos are opened last
  EXPECT_NE(faults[1].message.find((scratch.path() / "src" / "media" / "words" / "dog.mp4").string()),
            std::string::npos)
      << faults[1].message;
  EXPECT_EQ(faults[2].place, "words[2].picture");
  EXPECT_NE(faults[2].message.find("media/words/missing.png"), std::string::npos) << faults[2].message;
}

// A draft may lack texts (they show as their keys); every other fault still refuses it.
TEST(PackCheck, ADraftMayLackTextsButNothingElse) {
  ScratchFolder scratch;
  const fs::path manifest = ExampleCopy(scratch.path(), [](Json& m, const fs::path&) {
    m["texts"] = Json::object({{"title", "Draft"}});
  });
  tools::PackBuildOptions options;
  options.manifest = manifest;
  options.outputFolder = scratch.path() / "out";
  // Only the flag differs between this build and the next, so the pair shows that missing texts
  // refuse a pack by default and that the flag alone lets them pass.
  EXPECT_FALSE(tools::BuildPack(options).ok);
  options.allowMissingTexts = true;
  const auto built = tools::BuildPack(options);
  ASSERT_TRUE(built.ok) << built.error;

  Json manifestJson = ReadJson(manifest);
  // The flag is still set and the same manifest has just been built, so the changed word is the
  // one thing left that can refuse this build.
  manifestJson["words"][0]["text"] = "cab";
  WriteFile(manifest, manifestJson.dump());
  const auto refused = tools::BuildPack(options);
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("words[0].text"), std::string::npos) << refused.error;
}

// What CI builds: the example is a complete pack whose database holds what its manifest lists.
TEST(PackCheck, TheMinimalExampleBuildsIntoAPackThatHoldsItsManifest) {
  ScratchFolder scratch;
  tools::PackBuildOptions options;
  options.manifest = kExample / "manifest.json";
  options.outputFolder = scratch.path() / "out";
  const auto result = tools::BuildPack(options);
  ASSERT_TRUE(result.ok) << result.error;
  const Json manifest = ReadJson(options.manifest);
  // The folder's name is also the name of the database file: <folder>/database/<folder>.db.
  const std::string folder = result.packFolder.filename().string();

  engine::SqliteConnection db;
  db.Open((result.packFolder / "database" / (folder + ".db")).string(), engine::OpenMode::MustExist);
  std::vector<std::string> words;
  for (const auto& word : db.Query<wp::WordEntry>(wp::sql::kAllWords)) words.push_back(*word->text);
  std::vector<std::string> listed;
  for (const auto& word : manifest.at("words")) listed.push_back(word.at("text").get<std::string>());
  // The vectors are compared in order, so the query has to return the words in the order in which
  // the manifest lists them.
  EXPECT_EQ(words, listed);
  // Two empty lists would also be equal; the fixed count rules that out. It has to change when the
  // example gains or loses a word.
  EXPECT_EQ(words.size(), 3u);
  EXPECT_EQ(db.Query<wp::TextEntry>(wp::sql::kAllTexts).size(), manifest.at("texts").size());
  EXPECT_EQ(db.Query<wp::LetterInfo>(wp::sql::kAllLetters).size(), manifest.at("letters").size());
  EXPECT_EQ(db.Query<wp::ItemGroup>(wp::sql::kAllItemGroups).size(), manifest.at("itemGroups").size());
}

// ---- the JSON Schema beside the format reference ----

class ManifestSchema {
 public:
  ManifestSchema() {
    // The adapter works on plain nlohmann::json, not on the ordered type used above. That is why
    // the schema tests parse the manifests themselves instead of calling ReadJson.
    document_ = nlohmann::json::parse(ReadFile(kSource / "docs" / "pack-manifest.schema.json"));
    valijson::SchemaParser parser;
    // The adapter refers to document_ and does not copy it, so the value has to outlive the
    // adapter. A malformed schema throws from the parse above or from populateSchema, before
    // anything is validated.
    valijson::adapters::NlohmannJsonAdapter adapter(document_);
    parser.populateSchema(adapter, schema_);
  }

  // Empty when the document is valid, else what the validator said.
  std::string Errors(const nlohmann::json& document) const {
    valijson::Validator validator;
    valijson::ValidationResults results;
    valijson::adapters::NlohmannJsonAdapter adapter(document);
    if (validator.validate(schema_, adapter, &results)) return "";
    std::string out;
    valijson::ValidationResults::Error error;
    // popError takes one error out of the results at a time, so the loop ends when all are used
    // up. The context is the path to the refused value, in pieces.
    while (results.popError(error)) {
      for (const auto& part : error.context) out += part;
      out += ": " + error.description + "\n";
    }
    // An empty string means valid, so a refusal that recorded no error must still return some
    // text.
    return out.empty() ? "invalid" : out;
  }

 private:
  nlohmann::json document_;
  valijson::Schema schema_;
};

TEST(PackManifestSchema, TheDemoManifestsAndTheExampleAreValid) {
  const ManifestSchema schema;
  // These are the three files that CheckManifestFile must accept too, which keeps the schema and
  // the check in agreement on what is valid.
  for (const fs::path& manifest : {kExample / "manifest.json", kDemoManifests[0], kDemoManifests[1]}) {
    EXPECT_EQ(schema.Errors(nlohmann::json::parse(ReadFile(manifest))), "") << manifest;
  }
}

// The schema refuses what the check refuses by the manifest's shape alone.
TEST(PackManifestSchema, RefusesUnknownMembersAndMissingRequiredOnes) {
  const ManifestSchema schema;
  const nlohmann::json example = nlohmann::json::parse(ReadFile(kExample / "manifest.json"));
  // A row here must be refusable from the document alone: the validator opens no media file and
  // does not look up a name in another list.
  const std::function<void(nlohmann::json&)> edits[] = {
      [](nlohmann::json& m) { m["wrods"] = m["words"]; },
      [](nlohmann::json& m) { m["words"][1]["vidoes"] = m["words"][1]["videos"]; },
      [](nlohmann::json& m) { m["pack"].erase("versionText"); },
      [](nlohmann::json& m) { m["words"][0]["videos"].push_back("media/words/dog.mp4"); },
      [](nlohmann::json& m) { m["itemGroups"][0]["members"][0].erase("picture"); },
      [](nlohmann::json& m) { m["pack"]["idText"] = "en/first"; },
      [](nlohmann::json& m) { m["texts"]["title"] = 3; },
  };
  // The rows carry no label, so a failure names its edit by index, counted from zero. Each edit
  // works on a fresh copy of the example.
  for (std::size_t i = 0; i < std::size(edits); ++i) {
    nlohmann::json manifest = example;
    edits[i](manifest);
    EXPECT_NE(schema.Errors(manifest), "") << "edit " << i;
  }
}

#ifdef WP_PACK_TOOL
// The program: --check lists the faults and fails, --help and --version answer.
TEST(PackTool, CheckHelpAndVersionAnswerOnTheCommandLine) {
  ScratchFolder scratch;
  const fs::path manifest = ExampleCopy(scratch.path(), [](Json& m, const fs::path&) {
    m["words"][1]["vidoes"] = m["words"][1]["videos"];
    m["words"][1].erase("videos");
  });
  // Runs the program through the shell and returns its exit status with what it printed. Paths
  // stand in single quotes, so they may hold spaces but no single quote. The output file is
  // overwritten by each run and is therefore read at once.
  const auto run = [&](const std::string& arguments) {
    const fs::path output = scratch.path() / "output.txt";
    const std::string command = "'" WP_PACK_TOOL "' " + arguments + " >'" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, from which the exit code has to be extracted. A run that
    // did not exit normally becomes -1, which matches neither of the expected codes 0 and 1.
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(output));
  };
  const auto [faulty, faultyOutput] = run("--check --manifest '" + manifest.string() + "'");
  EXPECT_EQ(faulty, 1);
  EXPECT_NE(faultyOutput.find(manifest.string() + ": words[1].vidoes: unknown member; did you mean \"videos\"?"),
            std::string::npos)
      << faultyOutput;
  EXPECT_FALSE(fs::exists(scratch.path() / "out"));

  // --check stands last here and first in the run above, so its position among the arguments must
  // not matter.
  const auto [clean, cleanOutput] = run("--manifest '" + (kExample / "manifest.json").string() + "' --check");
  EXPECT_EQ(clean, 0) << cleanOutput;
  const auto [help, helpOutput] = run("--help");
  EXPECT_EQ(help, 0);
  EXPECT_NE(helpOutput.find("--check"), std::string::npos);
  const auto [version, versionOutput] = run("--version");
  EXPECT_EQ(version, 0);
  // Only the text before the version number is compared, so a new version does not break the test.
  EXPECT_TRUE(versionOutput.starts_with("wordpacks-pack ")) << versionOutput;
}
#endif

}  // namespace
