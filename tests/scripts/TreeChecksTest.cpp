// The tree's checks, run as CI runs them (bash scripts/check-*.sh ROOT) over small trees written
// here: each case is a tree of one or two files, and the check must pass or fail on it and name
// the offending file.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a script left behind. A status of -1 means that the pipe could not be opened or the shell
// did not exit normally; it equals neither 0 nor 1, so a test that compares the status fails then.
struct CheckRun {
  int status = -1;
  std::string output;
};

// A scratch tree of its own, removed at the end.
class Tree {
 public:
  // The process id keeps test processes that run at the same time out of each other's folders, and
  // the name separates the cases within one process. Whatever an earlier run left under the same
  // path is cleared before the tree is built.
  explicit Tree(const std::string& name)
      : root_(fs::temp_directory_path() / ("wordpacks-tree-" + std::to_string(::getpid()) + "-" + name)) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~Tree() { fs::remove_all(root_); }
  // Copying is off because the destructor deletes the folder: a copy going out of scope would
  // remove the tree under the other object.
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  void Write(const std::string& file, const std::string& text) const {
    // The parent folders are made first, since opening a stream does not create them. Writing to a
    // file that exists replaces its text, which is how Land changes Old.cpp.
    const fs::path path = root_ / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  const fs::path& root() const { return root_; }

  // Runs scripts/<script> of this repository over the tree; changed-files.sh runs the tree's own
  // copy (it works on the repository it lies in) with argument as its base.
  CheckRun Check(const std::string& script, const std::string& argument = "") const {
    // The paths stand in single quotes so that spaces survive the shell. The argument stays bare,
    // so an empty one vanishes and changed-files.sh gets no argument at all; for the other scripts
    // it is ignored and the tree's root is passed instead. 2>&1 folds error messages into the
    // output the tests compare.
    const std::string command =
        script == "changed-files.sh"
            ? std::string(WP_BASH) + " '" + (root_ / "scripts" / script).string() + "' " + argument + " 2>&1"
            : std::string(WP_BASH) + " '" + WP_SOURCE_DIR + "/scripts/" + script + "' '" + root_.string() + "' 2>&1";
    CheckRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    // fgets hands over at most 511 characters at a time, so a longer line arrives in pieces that
    // join up again in output. The pipe is read to its end before pclose, which waits for the
    // shell to finish.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not the exit code, so an exit with 1 must be unpacked before it
    // can be compared with 1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

 private:
  fs::path root_;
};

struct LayerCase {
  const char* name;
  const char* file;
  const char* text;
  // Empty when the check must pass; otherwise what it must print ("file:line: includes target").
  const char* reported;
};

const LayerCase kLayerCases[] = {
    {"EngineIncludesContent", "engine/io/Store.cpp", "#include \"engine/io/Log.h\"\n#include \"content/data/Pack.h\"\n",
     "engine/io/Store.cpp:2: includes content/data/Pack.h"},
    {"ContentIncludesEngine", "content/data/Pack.cpp", "#include \"engine/io/Log.h\"\n", ""},
    {"RelativeClimbOutOfTheEngine", "engine/core/Thing.cpp", "#include \"../../screens/learning/Panel.h\"\n",
     "engine/core/Thing.cpp:1: includes screens/learning/Panel.h"},
    {"RelativeIncludeInItsOwnFolder", "screens/learning/Panel.cpp", "#include \"./Panel.h\"\n", ""},
    {"AngleBracketsAcrossScreens", "screens/editors/Editor.h", "#pragma once\n#include <screens/start/Row.h>\n",
     "screens/editors/Editor.h:2: includes screens/start/Row.h"},
    {"ScreensIncludeTheirOwnFolder", "screens/learning/Lookup.cpp", "#include \"screens/learning/Panel.h\"\n", ""},
    {"SamplesRestOnTheEngineOnly", "samples/Gallery.cpp", "#include \"content/data/Pack.h\"\n",
     "samples/Gallery.cpp:1: includes content/data/Pack.h"},
    {"ToolsIncludeContent", "tools/pack/Builder.cpp", "#include \"content/records/Records.h\"\n", ""},
    {"AppIncludesEveryLayer", "app/main.cpp",
     "#include \"screens/editors/Editor.h\"\n#include \"samples/Gallery.h\"\n#include \"tools/pack/Builder.h\"\n", ""},
    {"ApplicationCodeIncludesATestHelper", "content/packs/Install.cpp",
     "#include \"tests/support/content/PackGenerator.h\"\n",
     "content/packs/Install.cpp:1: includes tests/support/content/PackGenerator.h"},
    {"TestHelpersIncludeEachOther", "tests/support/content/PackGenerator.cpp",
     "#include \"tests/support/content/ScratchFolders.h\"\n", ""},
    {"ScreensIncludeTheLayoutAudit", "screens/start/Builder.cpp",
     "#include \"tests/support/engine/ui/LayoutAudit.h\"\n",
     "screens/start/Builder.cpp:1: includes tests/support/engine/ui/LayoutAudit.h"},
    {"RelativeClimbFromTheEngineIntoTheTests", "engine/ui/Canvas.cpp",
     "#include \"../../tests/support/engine/ui/LayoutAudit.h\"\n",
     "engine/ui/Canvas.cpp:1: includes tests/support/engine/ui/LayoutAudit.h"},
    {"TheAppIncludesATest", "app/main.cpp", "#include <tests/support/engine/core/Harness.h>\n",
     "app/main.cpp:1: includes tests/support/engine/core/Harness.h"},
    {"TestsIncludeAnything", "tests/engine/io/StoreTest.cpp",
     "#include \"tests/support/content/PackGenerator.h\"\n#include \"screens/learning/Panel.h\"\n", ""},
    {"CommentedOutInclude", "engine/io/Store.cpp", "// #include \"content/data/Pack.h\"\n", ""},
};

// GoogleTest finds this overload through the type's namespace when it prints a parameter; without
// it a struct like this is shown as raw bytes.
void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class LayerCheckTest : public ::testing::TestWithParam<LayerCase> {};

TEST_P(LayerCheckTest, FailsOnlyOnAnIncludeFromALowerLayerIntoAHigherOne) {
  const LayerCase& c = GetParam();
  Tree tree(std::string("layers-") + c.name);
  tree.Write(c.file, c.text);
  const CheckRun run = tree.Check("check-layers.sh");
  // A passing check must also be silent, so a stray warning fails the case.
  if (*c.reported == '\0') {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
  } else {
    // The status must be exactly 1: a script that breaks off with another code, such as the
    // shell's 127 for a command not found, does not count as a report. The text is searched for,
    // not compared, so the script may print more around it.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.reported), std::string::npos) << run.output;
  }
}

// The case names become test names, so they must be unique in the array and made of letters and
// digits. They also end up in the scratch folder's name.
INSTANTIATE_TEST_SUITE_P(Cases, LayerCheckTest, ::testing::ValuesIn(kLayerCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SourcesCase {
  const char* name;
  // Files of the tree: path and text.
  std::vector<std::pair<std::string, std::string>> files;
  // Empty when the check must pass; otherwise what it must print.
  const char* reported;
};

// A source counts by its path, not its bare name: data/Pack.cpp listed in content does not cover
// content/Pack.cpp. Two cases need the loops followed. In the bench tree, dir takes only the value
// data, so bench/large is never added although its own list names LargeBench.cpp. In the last
// tree, WP_MODULES is set at the root and read in tests; its entry content has no folder there,
// and the check must still pass.
const SourcesCase kSourcesCases[] = {
    {"ListedInItsOwnFolder",
     {{"engine/io/Store.cpp", ""},
      {"engine/io/CMakeLists.txt", "wp_library(wp_engine_io SOURCES Log.cpp Store.cpp)\n"}},
     ""},
    {"ListedFromAFolderAbove",
     {{"content/data/Pack.cpp", ""}, {"content/CMakeLists.txt", "set(SOURCES\n  data/Pack.cpp)\n"}},
     ""},
    {"ListedWithTheFolderVariable",
     {{"tests/app/AppTest.cpp", ""},
      {"tests/app/CMakeLists.txt", "wp_test(t SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AppTest.cpp)\n"}},
     ""},
    {"ListedNowhere",
     {{"screens/start/Row.cpp", ""}, {"screens/start/CMakeLists.txt", "set(SOURCES Other.cpp)\n"}},
     "not listed in any CMakeLists.txt: screens/start/Row.cpp (add it to screens/start/CMakeLists.txt)"},
    {"NamedOnlyInAComment",
     {{"samples/Gallery.cpp", ""}, {"samples/CMakeLists.txt", "# Gallery.cpp waits\nset(SOURCES Other.cpp)\n"}},
     "samples/Gallery.cpp"},
    {"ANameListedForAnotherFolder",
     {{"content/Pack.cpp", ""}, {"content/CMakeLists.txt", "set(SOURCES data/Pack.cpp)\n"}},
     "content/Pack.cpp"},
    {"NoCMakeListsAtAll", {{"tools/pack/main.cpp", ""}}, "tools/pack/main.cpp (add it to a CMakeLists.txt)"},
    {"AFolderNoCMakeListsAdds",
     {{"CMakeLists.txt", "add_subdirectory(bench)\n"},
      {"bench/CMakeLists.txt", "foreach(dir IN ITEMS data)\n  add_subdirectory(${dir})\nendforeach()\n"},
      {"bench/data/CMakeLists.txt", "add_executable(d DataBench.cpp)\n"},
      {"bench/data/DataBench.cpp", ""},
      {"bench/large/CMakeLists.txt", "add_executable(l LargeBench.cpp)\n"},
      {"bench/large/LargeBench.cpp", ""}},
     "not added by any CMakeLists.txt: bench/large/CMakeLists.txt"},
    {"TestFoldersMirrorTheModules",
     {{"CMakeLists.txt", "set(WP_MODULES engine/io content)\nadd_subdirectory(engine/io)\nadd_subdirectory(tests)\n"},
      {"engine/io/CMakeLists.txt", "wp_library(io SOURCES Log.cpp)\n"},
      {"engine/io/Log.cpp", ""},
      {"tests/CMakeLists.txt", "foreach(dir IN LISTS WP_MODULES)\n  add_subdirectory(${dir})\nendforeach()\n"},
      {"tests/engine/io/CMakeLists.txt", "wp_test(t SOURCES LogTest.cpp)\n"},
      {"tests/engine/io/LogTest.cpp", ""}},
     ""},
};

void PrintTo(const SourcesCase& c, std::ostream* out) { *out << c.name; }

class SourcesCheckTest : public ::testing::TestWithParam<SourcesCase> {};

TEST_P(SourcesCheckTest, FailsOnASourceFileThatNoCMakeListsNames) {
  const SourcesCase& c = GetParam();
  Tree tree(std::string("sources-") + c.name);
  // The whole tree must be there before the check runs, since a source and the list that names it
  // are separate files, often in separate folders.
  for (const auto& [file, text] : c.files) tree.Write(file, text);
  const CheckRun run = tree.Check("check-sources.sh");
  if (*c.reported == '\0') {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
  } else {
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.reported), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SourcesCheckTest, ::testing::ValuesIn(kSourcesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What counts as changed for the format and clang-tidy checks, in a small repository of its own:
// a landing merged into the main line, then a commit on it.
class ChangedFilesTest : public ::testing::Test {
 protected:
  // The script is copied in because it works on the repository it lies in. The first commit holds
  // Old.cpp, which Land changes later, and Old.h, which stays untouched and so shows whether
  // unchanged files are left out.
  void SetUp() override {
    fs::create_directories(tree.root() / "scripts");
    fs::copy_file(fs::path(WP_SOURCE_DIR) / "scripts" / "changed-files.sh",
                  tree.root() / "scripts" / "changed-files.sh");
    // The branch is named here because git's default name depends on the user's settings, and Land
    // checks out main by name.
    ASSERT_EQ(Git("init -q -b main"), 0);
    tree.Write("engine/io/Old.cpp", "");
    tree.Write("engine/io/Old.h", "");
    ASSERT_EQ(Git("add -A && git commit -qm old"), 0);
  }
  // Runs git in the repository, with a fixed author.
  int Git(const std::string& arguments) const {
    // The identity is exported, not set for one command, so that it also reaches the later git
    // commands chained inside arguments. Commits and merges then work on a machine without a
    // configured user. The chain is joined with &&, so 0 means that every step succeeded.
    const std::string command = "cd '" + tree.root().string() +
                                "' && export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t GIT_COMMITTER_NAME=t "
                                "GIT_COMMITTER_EMAIL=t@t && git " +
                                arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
  }
  // The landing: a branch that adds a header and changes the old file, merged without fast-forward.
  void Land() const {
    // main does not move while the branch grows, so a plain merge would fast-forward and leave no
    // merge commit to mark the landing; --no-ff forces one.
    ASSERT_EQ(Git("checkout -q -b landing"), 0);
    tree.Write("content/data/New.h", "");
    tree.Write("engine/io/Old.cpp", "// changed\n");
    ASSERT_EQ(Git("add -A && git commit -qm landing && git checkout -q main && git merge -q --no-ff -m merge landing"),
              0);
  }
  // Drops the status and returns the text alone. Errors of the script are part of that text, so
  // they show up as a difference from the expected list.
  std::string Changed(const std::string& base = "") const { return tree.Check("changed-files.sh", base).output; }

  // GoogleTest builds a new fixture for each test, so every test starts from a fresh repository.
  Tree tree{"changed"};
};

TEST_F(ChangedFilesTest, TheLastLandingAndTheCommitsSinceCountNotWhatCameBefore) {
  Land();
  tree.Write("engine/io/Later.cpp", "");
  tree.Write("assets/notes.txt", "");  // neither a source folder nor C++
  ASSERT_EQ(Git("add -A && git commit -qm later"), 0);
  // The landing's two files and the later commit's source, sorted by path. Old.h is missing
  // because nothing changed it after the first commit.
  EXPECT_EQ(Changed(), "content/data/New.h\nengine/io/Later.cpp\nengine/io/Old.cpp\n");

  // Work not yet committed counts too; a file deleted since does not.
  tree.Write("screens/start/Draft.cpp", "");
  // Later.cpp is still in the last commit, but with its file gone there is nothing left to check.
  fs::remove(tree.root() / "engine/io/Later.cpp");
  EXPECT_EQ(Changed(), "content/data/New.h\nengine/io/Old.cpp\nscreens/start/Draft.cpp\n");
}

TEST_F(ChangedFilesTest, AGivenBaseOrAllOrAHistoryWithoutMergesDecides) {
  const std::string all = "engine/io/Old.cpp\nengine/io/Old.h\n";
  EXPECT_EQ(Changed(), all) << "no merge in reach: every file";
  Land();
  EXPECT_EQ(Changed("all"), "content/data/New.h\n" + all);
  // Nothing in the working tree differs from the last commit, so the list is empty.
  EXPECT_EQ(Changed("HEAD"), "");
  // HEAD is the merge and HEAD~1 its first parent, the first commit on main, so exactly the
  // landing's files differ.
  EXPECT_EQ(Changed("HEAD~1"), "content/data/New.h\nengine/io/Old.cpp\n");
}

}  // namespace
