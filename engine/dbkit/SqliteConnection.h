#pragma once
// One SQLite connection, with records mapped by their field descriptors (engine/io/Fields.h).
//
// Reading maps each result column to the record field of the same name (an exact match first,
// then one that differs only in ASCII case); a column without such a field is ignored, a field
// without a column keeps its default, NULL gives the field's default (a null text stays null), and a
// date-time field parses the kit's fixed text form. Fields flagged NotColumn and nested kinds are
// never read or written.
//
// Every failure raises DbError with SQLite's message. Statements are prepared per call and never
// outlive it, so closing is always immediate. Not thread-safe: one thread per connection.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dbkit/DbError.h"
#include "engine/dbkit/DbValue.h"
#include "engine/dbkit/Rows.h"
#include "engine/io/Fields.h"

struct sqlite3;

namespace engine {

enum class OpenMode { CreateIfMissing, MustExist };
enum class SortOrder { Ascending, Descending };

template <Described R>
class TableQuery;

// Arguments that each convert to one positional parameter.
template <class... P>
concept ParamValues = (std::convertible_to<const P&, DbValue> && ...);

class SqliteConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Closes any open database first. MustExist fails on a missing file instead of creating it.
  // Every connection waits up to BusyTimeoutMs() for another connection's lock (another process
  // reading or writing the same file) before a statement fails with "database is locked".
  void Open(const std::string& path, OpenMode mode = OpenMode::CreateIfMissing);
  // Rolls back an open transaction. Nothing happens when no database is open.
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  // The setting "Database.busyTimeoutMs" (default 5000; 0 or less: fail at once), read per Open.
  static int BusyTimeoutMs();
  // The path given to the last Open.
  const std::string& path() const { return path_; }

  // Runs exactly one statement (text after it other than white space and semicolons is an error)
  // and returns the rows it inserted, changed or deleted; 0 for any other statement.
  int Execute(std::string_view sql, const Params& params);
  template <class... P>
  requires ParamValues<P...>
  int Execute(std::string_view sql, const P&... params) { return Execute(sql, Params{DbValue(params)...}); }

  // New records, one per row, in the statement's order; empty when no row.
  template <Described R>
  std::vector<std::shared_ptr<R>> Query(std::string_view sql, const Params& params) {
    std::vector<std::shared_ptr<R>> out;
    const auto make = [&out]() -> void* { return out.emplace_back(std::make_shared<R>()).get(); };
    ReadRecords(sql, params, R::Describe().fields(), make, kAllRows);
    return out;
  }
  template <Described R, class... P>
  requires ParamValues<P...> std::vector<std::shared_ptr<R>> Query(std::string_view sql, const P&... params) {
    return Query<R>(sql, Params{DbValue(params)...});
  }

  // Each row read into one record in turn and handed to visit(R&), which may move from it, in the
  // statement's order. The record is made afresh for every row and does not outlive the call, so
  // a table of a million rows costs one record rather than a million. A failure raises after the
  // rows before it were visited.
  template <Described R, class Visit>
  void QueryEach(std::string_view sql, const Params& params, Visit visit) {
    R record;
    const auto make = [&record]() -> void* {
      record = R{};
      return &record;
    };
    ReadRecords(sql, params, R::Describe().fields(), make, kAllRows, [&] { visit(record); });
  }

  // The first row as a record, absent when the statement returns none; later rows are not read.
  template <Described R>
  std::optional<std::shared_ptr<R>> QueryFirst(std::string_view sql, const Params& params) {
    std::shared_ptr<R> first;
    const auto make = [&first]() -> void* { return (first = std::make_shared<R>()).get(); };
    ReadRecords(sql, params, R::Describe().fields(), make, 1);
    if (!first) return std::nullopt;
    return first;
  }
  template <Described R, class... P>
  requires ParamValues<P...> std::optional<std::shared_ptr<R>> QueryFirst(std::string_view sql, const P&... params) {
    return QueryFirst<R>(sql, Params{DbValue(params)...});
  }

  // Every row with its values by index and by column name.
  Rows QueryRows(std::string_view sql, const Params& params);
  template <class... P>
  requires ParamValues<P...> Rows QueryRows(std::string_view sql, const P&... params) {
    return QueryRows(sql, Params{DbValue(params)...});
  }

  // One transaction at a time: Begin inside a transaction, and Commit or Rollback outside one, do
  // nothing. The state is SQLite's own, so a transaction begun by a statement counts too.
  void BeginTransaction();
  void Commit();
  void Rollback();
  bool IsInTransaction() const;

  // CREATE TABLE IF NOT EXISTS from the record's schema: one column per column field, in field
  // order; an existing table is left as it is.
  template <Described R>
  void CreateTable() {
    CreateTableFor(R::Describe().table(), R::Describe().fields());
  }

  // Writes one row and returns the number of rows written. A record whose AutoIncrement key is 0
  // gets a new key from the database, written back into the record.
  template <Described R>
  int Insert(R& record) {
    return InsertRecord(R::Describe().table(), R::Describe().fields(), &record);
  }
  // 0 for no record.
  template <Described R>
  int Insert(const std::shared_ptr<R>& record) {
    return record ? Insert(*record) : 0;
  }
  // All records or none: the inserts run under one savepoint (inside the caller's transaction
  // when one is open). Null entries are skipped. Returns the rows written.
  template <Described R>
  int InsertAll(const std::vector<std::shared_ptr<R>>& records) {
    return InSavepoint([&] {
      int written = 0;
      for (const auto& record : records) written += Insert(record);
      return written;
    });
  }

  // By the record's primary key; the record type must have one. Returns the rows changed.
  template <Described R>
  int Update(const R& record) {
    return UpdateRecord(R::Describe().table(), R::Describe().fields(), &record);
  }
  template <Described R>
  int Update(const std::shared_ptr<R>& record) {
    return record ? Update(*record) : 0;
  }
  template <Described R>
  int Delete(const R& record) {
    return DeleteRecord(R::Describe().table(), R::Describe().fields(), &record);
  }
  template <Described R>
  int Delete(const std::shared_ptr<R>& record) {
    return record ? Delete(*record) : 0;
  }

  // A query over the record's table; valid while this connection lives.
  template <Described R>
  TableQuery<R> Table();

  // The rowid of the last row inserted on this connection, 0 before any.
  std::int64_t LastInsertRowId() const;

  // Attaches the database file at path under the schema name. The path is bound as a parameter,
  // so any file name works; the name must be a plain identifier (letters, digits, underscore, not
  // starting with a digit). Fails inside a transaction (SQLite's rule).
  void Attach(const std::string& path, std::string_view schemaName);

  // Identifier quoting for statements built from schemas: "name" with inner quotes doubled.
  static std::string QuoteIdentifier(std::string_view name);

 private:
  static constexpr std::size_t kAllRows = static_cast<std::size_t>(-1);

  sqlite3& Db() const;
  void ReadRecords(std::string_view sql, const Params& params, const std::vector<FieldInfo>& fields,
                   const std::function<void*()>& make, std::size_t limit, const std::function<void()>& filled = {});
  void CreateTableFor(const std::string& table, const std::vector<FieldInfo>& fields);
  int InsertRecord(const std::string& table, const std::vector<FieldInfo>& fields, void* record);
  int UpdateRecord(const std::string& table, const std::vector<FieldInfo>& fields, const void* record);
  int DeleteRecord(const std::string& table, const std::vector<FieldInfo>& fields, const void* record);
  int InSavepoint(const std::function<int()>& body);

  sqlite3* db_ = nullptr;
  std::string path_;
};

// A query over one record table: conditions joined with AND, then the sort keys in order. Without
// a sort key the rows come in the table's own order (rowid order for an ordinary table).
template <Described R>
class TableQuery {
 public:
  // A query without a connection (a closed manager's) reads nothing.
  explicit TableQuery(SqliteConnection* connection) : connection_(connection) {}

  // condition is a fragment of the statement's own text; values go in as parameters.
  TableQuery& Where(std::string condition, Params params = {}) {
    conditions_.push_back(std::move(condition));
    params_.insert(params_.end(), std::make_move_iterator(params.begin()), std::make_move_iterator(params.end()));
    return *this;
  }
  template <class... P>
  requires(sizeof...(P) > 0 && ParamValues<P...>) TableQuery& Where(std::string condition, const P&... params) {
    return Where(std::move(condition), Params{DbValue(params)...});
  }
  TableQuery& OrderBy(std::string_view column, SortOrder order = SortOrder::Ascending) {
    orderBy_.push_back(SqliteConnection::QuoteIdentifier(column) + (order == SortOrder::Ascending ? " ASC" : " DESC"));
    return *this;
  }

  std::vector<std::shared_ptr<R>> ToList() const {
    if (connection_ == nullptr) return {};
    return connection_->Query<R>(Sql(), params_);
  }

  std::string Sql() const {
    std::string sql = "SELECT * FROM " + SqliteConnection::QuoteIdentifier(R::Describe().table());
    for (std::size_t i = 0; i < conditions_.size(); ++i) sql += (i == 0 ? " WHERE (" : " AND (") + conditions_[i] + ")";
    for (std::size_t i = 0; i < orderBy_.size(); ++i) sql += (i == 0 ? " ORDER BY " : ", ") + orderBy_[i];
    return sql;
  }

 private:
  SqliteConnection* connection_;
  std::vector<std::string> conditions_;
  std::vector<std::string> orderBy_;
  Params params_;
};

template <Described R>
TableQuery<R> SqliteConnection::Table() {
  return TableQuery<R>(this);
}

}  // namespace engine
