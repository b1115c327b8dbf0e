/*
 * Drives ZipWriter and ZipArchive against real files: round trips, hostile names and links,
 * damaged data, failed writes, size limits and stops. Archives come from ZipWriter, or from libzip
 * directly where the writer would refuse the entry. The rule behind most tests is that an
 * extraction either succeeds or removes whatever it wrote, leaving files that were there before.
 * Listing compares the exact set of paths, so a forgotten temporary file would fail a test as
 * well.
 */
#include "engine/archive/ZipArchive.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using engine::ZipArchive;
using engine::ZipCompression;
using engine::ZipWriter;

// A folder for one test, removed with all its contents when the object goes. The process id keeps
// parallel test processes apart, and the counter keeps apart the folders of one process.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ =
        fs::temp_directory_path() / ("wordpacks-zip-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder behind, so it is emptied first.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Makes missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of the statement, so the bytes are in the file before the function returns.
void WriteFile(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fixed seed gives the same bytes on every run. Such bytes hardly compress, so their size in
// an archive stays close to their real size.
std::string RandomBytes(std::size_t size) {
  std::mt19937 generator(11);
  std::string bytes(size, '\0');
  for (auto& c : bytes) c = static_cast<char>(generator() & 0xff);
  return bytes;
}

// Repeats a 44-byte phrase and cuts it to the exact size: for 100 bytes, three repeats make 132
// and the last 32 are dropped.
std::string Compressible(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "the quick brown fox jumps over the lazy dog ";
  text.resize(size);
  return text;
}

// Every path below folder, relative, sorted: shows exactly what an extraction left behind.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> paths;
  // A missing folder lists as empty, so a failure message can call this whether or not the target
  // exists.
  if (!fs::exists(folder)) return paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    paths.push_back(fs::relative(entry.path(), folder).generic_string());
  }
  // Directory iteration has no fixed order, so only the sorted lists can be compared.
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Archives the writer refuses to make, written with libzip directly.
struct RawEntry {
  std::string name;
  std::string bytes;
  bool symlink = false;
};

// Returns void because the ASSERT macros leave the function with a plain return.
void WriteRawArchive(const fs::path& file, const std::vector<RawEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& entry : entries) {
    // The final 0 tells libzip not to free the buffer. It does not copy it either, so the entries'
    // bytes must stay alive until zip_close has read them.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
    ASSERT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
    if (entry.symlink) {
      // Unix keeps the file mode in the upper 16 bits of the external attributes: S_IFLNK | 0777
      // is 0xA1FF, stored as 0xA1FF0000. The entry's bytes then are the link's target.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
  }
  // The archive is written here, not when the entries are added.
  ASSERT_EQ(zip_close(archive), 0);
}

zip_int32_t CompressionOf(const fs::path& file, const char* entry) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
  zip_stat_t stat;
  zip_stat(archive, entry, 0, &stat);
  // Closes the archive without writing anything back.
  zip_discard(archive);
  return stat.comp_method;
}

TEST(ZipArchiveTest, StoredAndDeflatedEntriesExtractWithTheirFolders) {
  ScratchFolder scratch;
  const std::string database = Compressible(200 * 1024);
  const std::string picture = RandomBytes(50 * 1024);
  ZipWriter writer;
  ASSERT_TRUE(writer.AddFile("pack.db", database));
  ASSERT_TRUE(writer.AddFile("media/pictures/a.png", std::vector<std::uint8_t>(picture.begin(), picture.end()),
                             ZipCompression::Store));
  // An empty file and an empty folder have no data to write, yet both must appear after
  // extraction.
  ASSERT_TRUE(writer.AddFile("media/empty.txt", std::string_view{}));
  ASSERT_TRUE(writer.AddFolder("media/videos"));
  const fs::path archive = scratch.path() / "pack.zip";
  ASSERT_TRUE(writer.Save(archive));
  ASSERT_EQ(CompressionOf(archive, "pack.db"), ZIP_CM_DEFLATE);
  ASSERT_EQ(CompressionOf(archive, "media/pictures/a.png"), ZIP_CM_STORE);
  // The random picture takes up its full 51200 bytes, so the archive can only be smaller than the
  // 204800-byte database if that was deflated well.
  EXPECT_LT(fs::file_size(archive), database.size());

  const fs::path target = scratch.path() / "packs" / "pack-animals";
  // The target exists and already holds a file of the same name, which extraction has to replace.
  WriteFile(target / "pack.db", "older content that is longer than nothing");
  const auto result = ZipArchive::ExtractToDirectory(archive, target);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(ReadFile(target / "pack.db"), database);
  EXPECT_EQ(ReadFile(target / "media/pictures/a.png"), picture);
  EXPECT_EQ(Listing(target), (std::vector<std::string>{"media", "media/empty.txt", "media/pictures",
                                                       "media/pictures/a.png", "media/videos", "pack.db"}));
}

TEST(ZipArchiveTest, FolderTreeRoundTrip) {
  ScratchFolder scratch;
  const fs::path source = scratch.path() / "source";
  WriteFile(source / "words.db", Compressible(5000));
  WriteFile(source / "media" / "b.mp4", RandomBytes(3000));
  // No file's path implies this folder, so it survives the round trip only if it gets an entry of
  // its own.
  fs::create_directories(source / "media" / "empty");
  ZipWriter writer;
  ASSERT_TRUE(writer.AddFolderTree(source, "", ZipCompression::Store));
  ASSERT_TRUE(writer.Save(scratch.path() / "tree.zip"));

  const fs::path target = scratch.path() / "target";
  ASSERT_TRUE(ZipArchive::ExtractToDirectory(scratch.path() / "tree.zip", target));
  EXPECT_EQ(Listing(target), Listing(source));
  EXPECT_EQ(ReadFile(target / "media" / "b.mp4"), ReadFile(source / "media" / "b.mp4"));

  // A link anywhere in the source makes adding the tree fail, rather than being followed or
  // skipped.
  fs::create_symlink("/etc", source / "link");
  ZipWriter refusing;
  EXPECT_FALSE(refusing.AddFolderTree(source));
}

TEST(ZipArchiveTest, EntriesThatWouldLeaveTheFolderFailTheWholeExtraction) {
  struct Case {
    const char* label;
    RawEntry hostile;
  };
  // "media/../../escaped.txt" goes down one level and up two, ending beside the target. The link
  // "media" to ".." is dangerous through the entry after it: media/after.txt would land in the
  // parent of the target.
  const Case cases[] = {
      {"parent", {"../escaped.txt", "x"}},
      {"parent inside", {"media/../../escaped.txt", "x"}},
      {"parent with backslashes", {"..\\escaped.txt", "x"}},
      {"absolute", {"/tmp/wordpacks-absolute-entry.txt", "x"}},
      {"symbolic link", {"media", "..", true}},
      {"symbolic link to a file", {"escaped.txt", "/etc/passwd", true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder scratch;
    const fs::path archive = scratch.path() / "hostile.zip";
    // The good entry comes first: nothing of it may be written either.
    WriteRawArchive(archive, {{"good.txt", "fine"}, c.hostile, {"media/after.txt", "late"}});
    const fs::path target = scratch.path() / "target";

    const auto result = ZipArchive::ExtractToDirectory(archive, target);
    EXPECT_FALSE(result.ok);
    // The message must carry the name as the archive spells it, backslashes included.
    EXPECT_NE(result.error.find(c.hostile.name), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(Listing(scratch.path()), std::vector<std::string>{"hostile.zip"});
    // The absolute path lies outside the scratch folder, so the listing above could not show it.
    EXPECT_FALSE(fs::exists("/tmp/wordpacks-absolute-entry.txt"));
  }
}

TEST(ZipArchiveTest, LinksAlreadyInTheTargetAreNotFollowed) {
  ScratchFolder scratch;
  const fs::path outside = scratch.path() / "outside";
  WriteFile(outside / "kept.txt", "original");
  const fs::path target = scratch.path() / "target";
  fs::create_directories(target);
  // One link stands in for a folder on the entry's path, the other for the file itself; writing
  // through either would change the outside folder.
  fs::create_directory_symlink(outside, target / "media");
  fs::create_symlink(outside / "kept.txt", target / "pack.db");

  for (const char* entry : {"media/new.txt", "pack.db"}) {
    SCOPED_TRACE(entry);
    WriteRawArchive(scratch.path() / "a.zip", {{entry, "replacement"}});
    EXPECT_FALSE(ZipArchive::ExtractToDirectory(scratch.path() / "a.zip", target).ok);
    EXPECT_EQ(Listing(outside), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(ReadFile(outside / "kept.txt"), "original");
  }
}

TEST(ZipArchiveTest, DamagedArchivesFailAndLeaveNothing) {
  ScratchFolder scratch;
  ZipWriter writer;
  ASSERT_TRUE(writer.AddFile("first.txt", Compressible(1000)));
  ASSERT_TRUE(writer.AddFile("second.db", Compressible(100 * 1024)));
  ASSERT_TRUE(writer.Save(scratch.path() / "good.zip"));
  const std::string good = ReadFile(scratch.path() / "good.zip");

  std::string flipped = good;  // a byte inside the deflated data of second.db: a CRC or inflate error
  // The first match is the name in the entry's local header, which comes before its data. Adding 9
  // skips the name, and 200 goes further in.
  const auto position = flipped.find("second.db") + 9 + 200;
  // XOR with a non-zero value changes the byte whatever it was.
  flipped[position] = static_cast<char>(flipped[position] ^ 0x5a);

  struct Case {
    const char* label;
    std::string bytes;
  };
  const Case cases[] = {
      {"cut in half", good.substr(0, good.size() / 2)},
      {"not an archive", "this is a web page, not a pack"},
      {"empty file", ""},
      {"damaged entry data", flipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteFile(scratch.path() / "damaged.zip", c.bytes);
    const fs::path target = scratch.path() / "target";
    const auto result = ZipArchive::ExtractToDirectory(scratch.path() / "damaged.zip", target);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(fs::exists(target)) << "left behind: " << ::testing::PrintToString(Listing(target));
  }
  EXPECT_FALSE(ZipArchive::ExtractToDirectory(scratch.path() / "missing.zip", scratch.path() / "target").ok);
}

TEST(ZipArchiveTest, WriteFailureFailsCleanly) {
  ScratchFolder scratch;
  ZipWriter writer;
  ASSERT_TRUE(writer.AddFile("small.txt", "small"));
  ASSERT_TRUE(writer.AddFile("media/large.bin", RandomBytes(512 * 1024), ZipCompression::Store));
  ASSERT_TRUE(writer.Save(scratch.path() / "pack.zip"));
  const fs::path target = scratch.path() / "existing";
  // A file the extraction did not write: the clean-up has to leave it and the folder in place.
  WriteFile(target / "user.txt", "belongs to someone else");

  // A file size limit makes the write fail part-way, as a full disk does.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the limit fail
  // with an error the extractor can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // The 102400-byte limit lets small.txt through and stops the 524288-byte large.bin, so there is
  // a finished file to remove too. Lowering just the soft limit allows it to be raised again
  // afterwards.
  limited.rlim_cur = 100 * 1024;
  setrlimit(RLIMIT_FSIZE, &limited);
  const auto result = ZipArchive::ExtractToDirectory(scratch.path() / "pack.zip", target);
  // The limit holds for the whole process, so it is restored before any check runs. The signal
  // handler follows, once the limit can no longer be hit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("large.bin"), std::string::npos) << result.error;
  EXPECT_EQ(Listing(target), std::vector<std::string>{"user.txt"});
}

TEST(ZipArchiveTest, EntryNameRule) {
  // An empty result means refused. ".." is refused as a component even where the path would stay
  // inside, as in "a/../b", while dots within a longer name, as in "a..b/c..", are kept. Empty and
  // "." components drop out, so "a//./b/" becomes "a/b".
  const std::pair<const char*, const char*> cases[] = {
      {"pack.db", "pack.db"},
      {"media/a.png", "media/a.png"},
      {"a//./b/", "a/b"},
      {"media\\a.png", "media/a.png"},
      {"../x", ""},
      {"a/../b", ""},
      {"/etc/passwd", ""},
      {"\\abs", ""},
      {"", ""},
      {"./", ""},
      {"..", ""},
      {"a..b/c..", "a..b/c.."},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(ZipArchive::SafeEntryPath(name).generic_string(), expected) << name;
  }
  ZipWriter writer;
  EXPECT_FALSE(writer.AddFile("../x", "x"));
  EXPECT_TRUE(writer.AddFile("a/b", "x"));
  // Duplicates are found by the cleaned name: "a//b" is "a/b", which is already there. Refused
  // entries do not add to the count.
  EXPECT_FALSE(writer.AddFile("a//b", "again"));
  EXPECT_EQ(writer.entryCount(), 1u);
  EXPECT_FALSE(ZipWriter{}.Save(fs::temp_directory_path() / "wordpacks-never-written.zip"));
}

}  // namespace

namespace {

// Sets the declared (uncompressed) size of the archive's first entry in both of its headers.
std::string WithDeclaredSize(std::string archive, std::uint32_t size) {
  // Writes four bytes, lowest first, as zip headers store numbers: 1000 is 0x3E8 and becomes E8 03
  // 00 00.
  const auto put = [&](std::size_t at) {
    for (int i = 0; i < 4; ++i) archive[at + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xff);
  };
  // The size field lies 22 bytes into a local header, and the first one starts at offset 0. In a
  // central directory header it lies 24 bytes in, and the first signature found belongs to the
  // first entry. Both are set so that the headers agree.
  put(22);                                               // local header
  put(archive.find(std::string("PK\x01\x02", 4)) + 24);  // central directory
  return archive;
}

}  // namespace

// An archive is refused by what its entries declare before anything is written: above the limit,
// or above the target's free space less the room to keep. An entry holding more than it declares
// is refused while it is written. Nothing is left behind either way.
TEST(ZipArchiveTest, ExpansionBeyondTheLimitsIsRefused) {
  ScratchFolder scratch;
  ZipWriter writer;
  ASSERT_TRUE(writer.AddFile("a.txt", Compressible(300 * 1024)));
  ASSERT_TRUE(writer.AddFile("b.txt", Compressible(200 * 1024)));
  ASSERT_TRUE(writer.Save(scratch.path() / "small.zip"));
  // The two entries together: 307200 + 204800 = 512000 bytes.
  const std::uint64_t expanded = 500 * 1024;
  // The archive is less than a tenth of that, so a limit applied to the archive's own size would
  // not refuse it.
  ASSERT_LT(fs::file_size(scratch.path() / "small.zip"), expanded / 10);
  // More than is free, with slack for other processes freeing space meanwhile.
  const std::uint64_t available = fs::space(scratch.path()).available + (1ull << 30);
  const std::string small = ReadFile(scratch.path() / "small.zip");
  WriteFile(scratch.path() / "lying.zip", WithDeclaredSize(small, 1000));

  struct Case {
    const char* label;
    const char* archive;
    engine::ZipExtractLimits limits;
    const char* message;  // empty: extracts
  };
  // The limits are the most bytes to expand, whether to ask for free space, and the room to keep.
  // 512000 passes a limit of 512000 and fails one of 511999; 0 sets no limit. The margin exceeds
  // all free space, so it refuses the archive when space is asked for and has no effect when it is
  // not.
  const Case cases[] = {
      {"at the limit", "small.zip", {expanded, true, 0}, ""},
      {"one byte above the limit", "small.zip", {expanded - 1, true, 0}, "more than the limit"},
      {"no room left once the margin is kept", "small.zip", {0, true, available}, "of disk space can be used"},
      {"free space not asked", "small.zip", {0, false, available}, ""},
      {"entry larger than declared", "lying.zip", {}, "holds more than the 1000 bytes it declares"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path target = scratch.path() / "target";
    // The cases share one target and some extract into it, so it is cleared before each.
    fs::remove_all(target);
    const auto result = ZipArchive::ExtractToDirectory(scratch.path() / c.archive, target, c.limits);
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(result.ok) << result.error;
      // b.txt is the second entry, so its full content shows that extraction reached the end.
      EXPECT_EQ(ReadFile(target / "b.txt"), Compressible(200 * 1024));
    } else {
      EXPECT_FALSE(result.ok);
      EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
      EXPECT_FALSE(fs::exists(target)) << ::testing::PrintToString(Listing(target));
    }
  }
}

namespace {

// The progress receiver hears the bytes written so far against the entries' declared total, and a
// receiver that asks to stop (at the start, or after the first block) stops the extraction: a
// failure marked stopped that leaves nothing it wrote behind.
TEST(ZipArchiveTest, ProgressCountsTheDeclaredBytesAndAStopLeavesNothing) {
  ScratchFolder scratch;
  const std::string database = Compressible(300 * 1024);
  const std::string picture = RandomBytes(150 * 1024);
  ZipWriter writer;
  ASSERT_TRUE(writer.AddFile("database/pack.db", database));
  ASSERT_TRUE(
      writer.AddFile("media/a.png", std::vector<std::uint8_t>(picture.begin(), picture.end()), ZipCompression::Store));
  const fs::path archive = scratch.path() / "pack.zip";
  ASSERT_TRUE(writer.Save(archive));
  // 307200 + 153600 = 460800, the total that every report should carry.
  const std::uint64_t expanded = database.size() + picture.size();

  std::vector<std::pair<std::uint64_t, std::uint64_t>> heard;
  const fs::path whole = scratch.path() / "whole";
  const auto done = ZipArchive::ExtractToDirectory(archive, whole, {}, [&](std::uint64_t written, std::uint64_t total) {
    heard.emplace_back(written, total);
    return true;
  });
  ASSERT_TRUE(done.ok) << done.error;
  EXPECT_FALSE(done.stopped);
  ASSERT_GE(heard.size(), 3u);  // the start, then every block of both entries
  EXPECT_EQ(heard.front(), std::make_pair(std::uint64_t{0}, expanded));
  EXPECT_EQ(heard.back(), std::make_pair(expanded, expanded));
  // Pairs compare by their first member first, so this shows that the written count never goes
  // down.
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));

  struct Case {
    const char* label;
    std::size_t stopAtCall;  // the receiver's call that answers "stop"
  };
  // The last call is number size - 1, counted from 0, and reports the full total. Stopping at size
  // - 2 therefore stops one report before the end, when the first entry is already complete and
  // must be removed as well.
  for (const Case& c : {Case{"before the first block", 0}, Case{"after the first block", 1},
                        Case{"in the second entry", heard.size() - 2}}) {
    SCOPED_TRACE(c.label);
    const fs::path target = scratch.path() / c.label;
    std::size_t calls = 0;
    const auto stopped = ZipArchive::ExtractToDirectory(
        archive, target, {}, [&](std::uint64_t, std::uint64_t) { return calls++ < c.stopAtCall; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.stopped);
    // A stop has its own mark and must not look like a refusal for size.
    EXPECT_FALSE(stopped.tooLarge);
    // The receiver is not called again once it has asked to stop.
    EXPECT_EQ(calls, c.stopAtCall + 1);
    EXPECT_FALSE(fs::exists(target)) << Listing(target).size() << " paths left";
  }
}

}  // namespace
