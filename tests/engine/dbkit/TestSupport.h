#pragma once
// Small records and a scratch folder shared by the database kit's tests.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/io/DateTime.h"
#include "engine/io/Fields.h"

namespace dbkit_test {

// A record with one field of each stored kind and one field that is not a column.
struct Note {
  int id = 0;
  std::optional<std::string> title;
  std::string body;
  double score = 0;
  float ratio = 0;
  engine::DateTime createdAt;
  engine::Blob picture;
  bool pinned = false;
  std::string preview;  // computed, never stored

  static const engine::Schema<Note>& Describe() {
    static const auto schema = engine::Schema<Note>("Notes")
                                   .Field("id", &Note::id, engine::PrimaryKey | engine::AutoIncrement)
                                   .Field("title", &Note::title)
                                   .Field("body", &Note::body, engine::NotNull)
                                   .Field("score", &Note::score)
                                   .Field("ratio", &Note::ratio)
                                   .Field("createdAt", &Note::createdAt)
                                   .Field("picture", &Note::picture)
                                   .Field("pinned", &Note::pinned)
                                   .Field("preview", &Note::preview, engine::NotColumn);
    return schema;
  }
};

// A record whose table has a unique name column.
struct Tag {
  int id = 0;
  std::string name;

  static const engine::Schema<Tag>& Describe() {
    static const auto schema = engine::Schema<Tag>("Tags")
                                   .Field("id", &Tag::id, engine::PrimaryKey | engine::AutoIncrement)
                                   .Field("name", &Tag::name, engine::Unique);
    return schema;
  }
};

// A query-only record without a key.
struct Pair {
  std::optional<std::string> first;
  std::optional<std::string> second;

  static const engine::Schema<Pair>& Describe() {
    static const auto schema =
        engine::Schema<Pair>("Pairs").Field("first", &Pair::first).Field("second", &Pair::second);
    return schema;
  }
};

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("wp_dbkit_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace dbkit_test
