/*
 * Builds a content pack on disk from a PackSpec: its folders, a SQLite database and the media
 * files the rows name. GeneratePack creates the schema through engine::SqliteConnection, then
 * fills the tables through a plain sqlite3 handle in one transaction. Rows go in through an
 * Inserter, which derives its INSERT from the record type, while one MediaWriter hands out file
 * names and writes the files behind them. Letter names and word texts are also collected in the
 * returned GeneratedPack. Errors end in exceptions.
 */
#include "tests/support/content/PackGenerator.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>

#include "content/data/PackPaths.h"
#include "content/records/ContentRecords.h"
#include "content/records/PackSchema.h"
#include "content/text/PackTextKeys.h"
#include "engine/dbkit/SqliteConnection.h"
#include "engine/io/Files.h"
#include "tests/support/content/TestPictures.h"

namespace wp::testdata {

namespace {

namespace fs = std::filesystem;

// SQLITE_DONE and SQLITE_ROW are good results of sqlite3_step, so one check serves prepare, bind,
// step and exec. It must run right after the call, as sqlite3_errmsg describes the handle's latest
// error.
void Check(sqlite3* db, int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    throw std::runtime_error(std::string("pack generator: ") + what + ": " + sqlite3_errmsg(db));
  }
}

// One prepared INSERT of every column of a record's table, bound from the record's fields.
template <engine::Described R>
class Inserter {
 public:
  // Column names, placeholders and fields_ grow in the same pass, so the field at position i
  // belongs to placeholder i + 1. Fields that are not columns are left out of all three. fields_
  // points into the schema from R::Describe(), which must therefore outlive the inserter.
  explicit Inserter(sqlite3* db) : db_(db) {
    const auto& schema = R::Describe();
    std::string columns, values;
    for (const engine::FieldInfo& field : schema.fields()) {
      if (!field.IsColumn()) continue;
      columns += (columns.empty() ? "" : ", ") + engine::SqliteConnection::QuoteIdentifier(field.name);
      values += (values.empty() ? "?" : ", ?");
      fields_.push_back(&field);
    }
    const std::string sql = "INSERT INTO " + engine::SqliteConnection::QuoteIdentifier(schema.table()) + " (" +
                            columns + ") VALUES (" + values + ")";
    Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement_, nullptr), "prepare");
  }
  // The statement has to be finalized before the database closes, since sqlite3_close refuses
  // while statements are open. The Write functions ensure this by keeping their inserters as
  // locals.
  ~Inserter() { sqlite3_finalize(statement_); }
  Inserter(const Inserter&) = delete;
  Inserter& operator=(const Inserter&) = delete;

  void Insert(const R& record) {
    // SQLite counts parameters from 1, fields_ from 0.
    for (std::size_t i = 0; i < fields_.size(); ++i) Bind(static_cast<int>(i) + 1, fields_[i]->get(&record));
    Check(db_, sqlite3_step(statement_), "insert");
    // The reset makes the statement ready for the next row but keeps the bound values, so those
    // are cleared separately.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  // The type held by the value picks the bind call; a value of none of the listed types becomes
  // NULL. SQLITE_TRANSIENT makes SQLite copy the bytes at once. The copy is needed because the
  // value is a temporary that is gone before the step, and because a second time in the same row
  // may overwrite lastTimeText_.
  void Bind(int index, const engine::FieldValue& value) {
    int rc = SQLITE_OK;
    if (const auto* n = std::get_if<std::int64_t>(&value))
      rc = sqlite3_bind_int64(statement_, index, *n);
    else if (const auto* d = std::get_if<double>(&value))
      rc = sqlite3_bind_double(statement_, index, *d);
    else if (const auto* s = std::get_if<std::string>(&value))
      rc = sqlite3_bind_text(statement_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    else if (const auto* t = std::get_if<engine::DateTime>(&value)) {
      // Formatting a time costs more than the insert; generated rows share a few times.
      if (*t != lastTime_ || lastTimeText_.empty()) {
        lastTime_ = *t;
        lastTimeText_ = t->ToString();
      }
      rc = sqlite3_bind_text(statement_, index, lastTimeText_.data(), static_cast<int>(lastTimeText_.size()),
                             SQLITE_TRANSIENT);
    } else if (const auto* b = std::get_if<engine::Blob>(&value))
      rc = sqlite3_bind_blob(statement_, index, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
    else
      rc = sqlite3_bind_null(statement_, index);
    Check(db_, rc, "bind");
  }

  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  std::vector<const engine::FieldInfo*> fields_;
  // The last time bound and its text, kept across rows. The text is empty until the first time is
  // formatted, so that one is not skipped even if it equals the initial lastTime_.
  engine::DateTime lastTime_;
  std::string lastTimeText_;
};

struct Database {
  explicit Database(const std::string& path) {
    // Without SQLITE_OPEN_CREATE a missing file is an error, so the schema must have been written
    // before.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
      // A failed open can still leave a handle, and the destructor does not run when the
      // constructor throws, so it is closed here. The message is copied first because its text
      // belongs to the handle.
      sqlite3_close(db);
      throw std::runtime_error("pack generator: open " + path + ": " + message);
    }
  }
  ~Database() { sqlite3_close(db); }
  void Exec(const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); }
  sqlite3* db = nullptr;
};

// The pack's media folders and the files written into them.
class MediaWriter {
 public:
  // Keeps references to spec and out, so both must outlive the writer.
  MediaWriter(const std::string& packFolder, const PackSpec& spec, GeneratedPack& out)
      : spec_(spec), out_(out), mediaFolder_(engine::Path::Combine(packFolder, PackPaths::MediaFolderName())) {
    // Videos are copies of one source file and keep its extension. Without a source, records still
    // get .mp4 names, but no video is written.
    videoExtension_ = spec.videoSource.empty() ? ".mp4" : engine::Path::GetExtension(spec.videoSource);
  }

  // The file name a record of the kind stores; the file itself is written unless names only.
  std::string Picture(const std::string& kindFolder, const std::string& stem, int number) {
    return Name(kindFolder, stem, number, ".png", spec_.pictures, true);
  }
  std::string Video(const std::string& kindFolder, const std::string& stem, int number) {
    return Name(kindFolder, stem, number, videoExtension_, spec_.videos, false);
  }
  void RootPicture(const std::string& packFolder, const std::string& name) {
    WritePicture(engine::Path::Combine(packFolder, name));
  }

 private:
  std::string Name(const std::string& kindFolder, const std::string& stem, int number, const std::string& extension,
                   FileMode mode, bool picture) {
    const bool shared = mode == FileMode::Shared;
    // In shared mode the numbers run round: 1 to kSharedFiles stay as they are and kSharedFiles +
    // 1 becomes 1 again, giving a name like word_shared_1.png. In the other modes record 7 gets
    // word_7.png.
    const int n = shared ? (number - 1) % kSharedFiles + 1 : number;
    const std::string name = stem + (shared ? "_shared_" : "_") + std::to_string(n) + extension;
    if (mode == FileMode::NamesOnly || (!picture && spec_.videoSource.empty())) return name;
    const std::string folder = engine::Path::Combine(mediaFolder_, kindFolder);
    const std::string path = engine::Path::Combine(folder, name);
    // Shared names come up again and again; the set lets the file be written and counted the first
    // time only, so filesWritten counts files, not records.
    if (!written_.insert(path).second) return name;
    if (picture)
      WritePicture(path);
    else if (!engine::File::Copy(spec_.videoSource, path, engine::Overwrite::Yes))
      throw std::runtime_error("pack generator: cannot copy the video to " + path);
    else
      ++out_.filesWritten;
    return name;
  }

  void WritePicture(const std::string& path) {
    // A colour of its own per file name, so that pictures can be told apart.
    std::uint32_t hash = 2166136261u;
    // This is the FNV-1a hash, run over the whole path and not just the name. Only its low 24 bits
    // are passed on as the colour.
    for (const unsigned char c : path) hash = (hash ^ c) * 16777619u;
    if (!WriteSolidPng(path, spec_.pictureSize, spec_.pictureSize, hash & 0xFFFFFFu))
      throw std::runtime_error("pack generator: cannot write " + path);
    ++out_.filesWritten;
  }

  const PackSpec& spec_;
  GeneratedPack& out_;
  std::string mediaFolder_;
  std::string videoExtension_;
  std::set<std::string> written_;
};

// Rows of a kind are stamped a second apart per table row in small packs; large packs repeat the
// times so that the inserts stay cheap.
engine::DateTime Stamp(int index) { return engine::DateTime::FromParts(2024, 1, 1, 8, 0, 0).AddSeconds(index % 60); }

int LetterCount(const PackSpec& spec) { return static_cast<int>(spec.baseLetters.size() + spec.variants.size()); }

// Base letters come first, then the variants. With 3 base letters and 2 variants, index 2 is the
// last base letter and index 3 is variants[0]. The index must lie below LetterCount.
std::string LetterName(const PackSpec& spec, int index) {
  const auto bases = static_cast<int>(spec.baseLetters.size());
  return index < bases ? spec.baseLetters[static_cast<std::size_t>(index)]
                       : spec.variants[static_cast<std::size_t>(index - bases)].first;
}

}  // namespace

// Depends on nothing but the spec and the index, so a test can work out a word's text without
// reading the database. Texts given in the spec are used in turn and repeat once the index passes
// their number.
std::string GeneratedWordText(const PackSpec& spec, int index) {
  if (!spec.wordTexts.empty()) return spec.wordTexts[static_cast<std::size_t>(index) % spec.wordTexts.size()];
  // At least 1, so that a spec without letters does not divide by zero below; the words then have
  // no letter in front.
  const int letters = std::max(1, LetterCount(spec));
  std::string text = LetterCount(spec) > 0 ? LetterName(spec, index % letters) : std::string();
  int rest = index / letters;
  int digits = 0;
  // Writes the rest in base 26 with the lowest digit first, padded to two digits. With 3 letters,
  // index 7 takes the second letter and a rest of 2: 'c', then 'a' as padding, so the letter is
  // followed by "ca". A rest of 28 gives "cb".
  do {
    text += static_cast<char>('a' + rest % 26);
    rest /= 26;
    ++digits;
  } while (rest > 0 || digits < 2);
  return text;
}

// Index 0 gives "Category 1", so the number in the name equals the row's id.
std::string GeneratedCategoryName(int index) { return "Category " + std::to_string(index + 1); }
std::string GeneratedMediaItemName(int index) { return "Media item " + std::to_string(index + 1); }
std::string GeneratedPackText(std::string_view key) { return "Text of " + std::string(key); }

std::string GeneratedGroupName(int index) { return "Group " + std::to_string(index + 1); }

namespace {

void WriteLettersAndTexts(sqlite3* db, const PackSpec& spec, MediaWriter& media, GeneratedPack& out) {
  Inserter<LetterInfo> letters(db);
  for (int i = 0; i < LetterCount(spec); ++i) {
    LetterInfo letter;
    letter.id = i + 1;
    letter.name = LetterName(spec, i);
    const auto bases = static_cast<int>(spec.baseLetters.size());
    // A variant is a pair of its own name and its base letter's name. Base letters leave the field
    // unset.
    if (i >= bases) letter.baseLetter = spec.variants[static_cast<std::size_t>(i - bases)].second;
    letter.pictureFile = media.Picture(PackPaths::LetterPictureFolderName(), "letter", letter.id);
    letter.firstMergeFlag = 1;
    letter.createdAt = letter.updatedAt = Stamp(i);
    letters.Insert(letter);
    out.letterNames.push_back(*letter.name);
  }
  Inserter<TextEntry> texts(db);
  // A copy, because the spec is const and the missing keys are added to the list. A key that the
  // spec names keeps its text; the generated one only fills gaps.
  std::vector<std::pair<std::string, std::string>> all = spec.texts;
  if (spec.textForEveryKey) {
    for (const PackTextKey& k : kPackTextKeys) {
      const bool named = std::any_of(all.begin(), all.end(), [&](const auto& kv) { return kv.first == k.key; });
      if (!named) all.emplace_back(k.key, GeneratedPackText(k.key));
    }
  }
  int id = 0;
  for (const auto& [key, text] : all) {
    TextEntry entry;
    entry.id = ++id;
    entry.key = key;
    entry.text = text;
    entry.createdAt = entry.updatedAt = Stamp(id);
    texts.Insert(entry);
  }
}

// Ids run from 1 without gaps in both tables. WriteWords computes the ids it links to from the
// counts alone, so it depends on that numbering.
void WriteCategoriesAndItems(sqlite3* db, const PackSpec& spec, MediaWriter& media) {
  Inserter<Category> categories(db);
  for (int i = 0; i < spec.categories; ++i) {
    Category category;
    category.id = i + 1;
    category.name = GeneratedCategoryName(i);
    category.pictureFile = media.Picture(PackPaths::CategoryPictureFolderName(), "category", category.id);
    category.firstMergeFlag = 1;
    category.createdAt = category.updatedAt = Stamp(i);
    categories.Insert(category);
  }
  Inserter<MediaItem> items(db);
  for (int i = 0; i < spec.mediaItems; ++i) {
    MediaItem item;
    item.id = i + 1;
    item.name = GeneratedMediaItemName(i);
    item.videoFile = media.Video(PackPaths::MediaItemFolderName(), "item", item.id);
    item.firstMergeFlag = 1;
    item.createdAt = item.updatedAt = Stamp(i);
    items.Insert(item);
  }
}

void WriteWords(sqlite3* db, const PackSpec& spec, MediaWriter& media, GeneratedPack& out) {
  Inserter<WordEntry> words(db);
  Inserter<WordCategoryLink> categoryLinks(db);
  Inserter<WordMediaItemLink> itemLinks(db);
  const std::string folder = PackPaths::WordMediaFolderName();
  // A word cannot have more links than there are targets. The limit keeps it from linking to the
  // same category twice, and with no categories the link loop does not run, so its modulo never
  // divides by zero.
  const int perCategory = std::min(spec.categoriesPerWord, spec.categories);
  const int perItem = std::min(spec.mediaItemsPerWord, spec.mediaItems);
  int categoryLinkId = 0, itemLinkId = 0;
  // A negative count would turn into a huge size in the cast, so it is raised to 0 first.
  out.wordTexts.reserve(static_cast<std::size_t>(std::max(0, spec.words)));
  for (int i = 0; i < spec.words; ++i) {
    WordEntry word;
    word.id = i + 1;
    word.text = GeneratedWordText(spec, i);
    word.pictureFile = media.Picture(folder, "word", word.id);
    word.videoFile = media.Video(folder, "word", word.id);
    // With a value of 3, the indexes 0, 3 and 6 get a second video, that is the words with ids 1,
    // 4 and 7. A value of 0 turns second videos off.
    if (spec.secondVideoEvery > 0 && i % spec.secondVideoEvery == 0) {
      word.secondVideoFile = media.Video(folder, "word_second", word.id);
    }
    word.firstMergeFlag = 1;
    word.createdAt = word.updatedAt = Stamp(i);
    words.Insert(word);
    out.wordTexts.push_back(*word.text);

    for (int k = 0; k < perCategory; ++k) {
      WordCategoryLink link;
      link.id = ++categoryLinkId;
      link.wordId = word.id;
      // Spreads the links evenly by starting one category further for each word. With 3 categories
      // and 2 per word, index 2 links to category 3 and then wraps round to 1.
      link.categoryId = (i + k) % spec.categories + 1;
      link.firstMergeFlag = 1;
      link.createdAt = link.updatedAt = word.createdAt;
      categoryLinks.Insert(link);
    }
    for (int k = 0; k < perItem; ++k) {
      WordMediaItemLink link;
      link.id = ++itemLinkId;
      link.wordId = word.id;
      link.mediaItemId = (i + k) % spec.mediaItems + 1;
      link.firstMergeFlag = 1;
      link.createdAt = link.updatedAt = word.createdAt;
      itemLinks.Insert(link);
    }
  }
}

void WriteGroups(sqlite3* db, const PackSpec& spec, MediaWriter& media) {
  Inserter<ItemGroup> groups(db);
  Inserter<GroupMember> members(db);
  const std::string folder = PackPaths::GroupMediaFolderName();
  // Counts on across the groups, so ids and file names stay unique in the table. With 3 members
  // per group, the first member of the second group has id 4 and is named "Group 2 member 1".
  int memberId = 0;
  for (int g = 0; g < spec.itemGroups; ++g) {
    ItemGroup group;
    group.id = g + 1;
    group.name = GeneratedGroupName(g);
    group.createdAt = group.updatedAt = Stamp(g);
    groups.Insert(group);
    for (int m = 0; m < spec.membersPerGroup; ++m) {
      GroupMember member;
      member.id = ++memberId;
      member.extraNumber = group.id;  // the member's group
      member.name = group.name.value() + " member " + std::to_string(m + 1);
      member.pictureFile = media.Picture(folder, "member", member.id);
      member.videoFile = media.Video(folder, "member", member.id);
      member.createdAt = member.updatedAt = Stamp(memberId);
      members.Insert(member);
    }
  }
}

}  // namespace

GeneratedPack GeneratePack(const std::string& dataFolder, const PackSpec& spec) {
  // The name becomes both a folder and the start of the database's file name, so a separator in it
  // would put the pack somewhere else than directly below dataFolder.
  if (!engine::Path::IsPlainFileName(spec.folderName)) {
    throw std::invalid_argument("pack generator: the folder name must be one path component");
  }
  GeneratedPack out;
  out.folderName = spec.folderName;
  out.packFolder = engine::Path::Combine(dataFolder, spec.folderName);
  const std::string databaseFolder = engine::Path::Combine(out.packFolder, PackPaths::DatabaseFolderName());
  out.databasePath = engine::Path::Combine(databaseFolder, spec.folderName + PackPaths::PackDatabaseSuffix());
  std::error_code ec;
  fs::create_directories(databaseFolder, ec);
  if (ec) throw std::runtime_error("pack generator: cannot create " + databaseFolder + ": " + ec.message());
  // Starts from an empty database; it is no error if there was none. Media files of an earlier
  // pack with the same name stay in place unless they are overwritten.
  fs::remove(out.databasePath, ec);

  {
    // The block ends this connection before the second one opens the same file.
    engine::SqliteConnection schema;
    schema.Open(out.databasePath);
    CreatePackSchema(schema);
  }
  for (const std::string& kind :
       {PackPaths::CategoryPictureFolderName(), PackPaths::LetterPictureFolderName(), PackPaths::MediaItemFolderName(),
        PackPaths::WordMediaFolderName(), PackPaths::GroupMediaFolderName()}) {
    // All media folders are made up front, even those that stay empty, because MediaWriter::Name
    // creates none before it writes.
    const std::string folder = engine::Path::Combine(out.packFolder, PackPaths::MediaFolderName(), kind);
    if (!engine::Directory::CreateDirectory(folder))
      throw std::runtime_error("pack generator: cannot create " + folder);
  }
  MediaWriter media(out.packFolder, spec, out);
  for (const std::string& name : spec.rootPictures) media.RootPicture(out.packFolder, name);

  Database database(out.databasePath);
  // A generated pack that fails half-way is thrown away, so the journal can stay in memory.
  database.Exec("PRAGMA journal_mode = MEMORY");
  // SQLite does not wait for the disk here, which is faster but can cost the file in a power
  // failure; the pack can simply be generated again.
  database.Exec("PRAGMA synchronous = OFF");
  // One transaction around all rows, as otherwise each insert would be committed by itself. If a
  // writer throws, COMMIT is not reached and closing the handle rolls the rows back; media files
  // already written remain.
  database.Exec("BEGIN");
  WriteLettersAndTexts(database.db, spec, media, out);
  WriteCategoriesAndItems(database.db, spec, media);
  WriteWords(database.db, spec, media, out);
  WriteGroups(database.db, spec, media);
  database.Exec("COMMIT");
  return out;
}

}  // namespace wp::testdata
