#pragma once
// The database kit's manager: an engine component that owns one SQLite connection to the file
// named by its database reference.
//
// Connection states:
//   not open  after construction and after Release(); the next operation opens the file first
//   open      after ForceInitialise() or the first operation
//   closed    after Close() of an open connection: operations do nothing (a warning says so and
//             they return an empty or zero result) until Release() or ForceInitialise()
// Opening never replaces an existing file: a missing file is created as a copy of the built-in
// database (through a temporary file and a rename), or as a new empty database when there is none.
//
// Every failing statement raises DbError to the caller. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/dbkit/SqliteConnection.h"

namespace engine {

class DbManager : public Component {
 public:
  // The kit's fixed file extension: the database file is databaseName followed by it.
  static constexpr std::string_view kFileExtension = ".db";

  // The name of the database reference. A relative name lies in the persistent data folder.
  std::string databaseName;
  // The database shipped with the build, copied when the database file is missing; a relative
  // path lies in the assets folder. Empty: a missing file becomes a new empty database.
  std::string builtInDatabase;

  DbManager() = default;
  ~DbManager() override = default;

  // The file the manager opens: databaseName + kFileExtension, resolved as described above.
  std::string DatabasePath() const;
  std::string BuiltInDatabasePath() const;

  // Drops any connection (also a closed one), creates the file when it is missing and opens it.
  void ForceInitialise();
  // Closes and drops the connection; the next operation opens it again.
  void Release();
  // Closes an open connection but keeps it: later operations do nothing until Release() or
  // ForceInitialise(). Without an open connection nothing happens.
  void Close();
  bool IsOpen() const { return connection_.IsOpen(); }
  bool IsClosed() const { return closed_; }

  int Execute(std::string_view sql, const Params& params);
  template <class... P>
  requires ParamValues<P...>
  int Execute(std::string_view sql, const P&... params) { return Execute(sql, Params{DbValue(params)...}); }

  template <Described R>
  std::vector<std::shared_ptr<R>> Query(std::string_view sql, const Params& params) {
    auto* c = Ready("query");
    return c ? c->Query<R>(sql, params) : std::vector<std::shared_ptr<R>>{};
  }
  template <Described R, class... P>
  requires ParamValues<P...> std::vector<std::shared_ptr<R>> Query(std::string_view sql, const P&... params) {
    return Query<R>(sql, Params{DbValue(params)...});
  }

  // SqliteConnection::QueryEach; nothing is visited when the manager is not ready (logged).
  template <Described R, class Visit>
  void QueryEach(std::string_view sql, const Params& params, Visit visit) {
    if (auto* c = Ready("query")) c->QueryEach<R>(sql, params, std::move(visit));
  }

  template <Described R>
  std::optional<std::shared_ptr<R>> QueryFirst(std::string_view sql, const Params& params) {
    auto* c = Ready("query");
    return c ? c->QueryFirst<R>(sql, params) : std::nullopt;
  }
  template <Described R, class... P>
  requires ParamValues<P...> std::optional<std::shared_ptr<R>> QueryFirst(std::string_view sql, const P&... params) {
    return QueryFirst<R>(sql, Params{DbValue(params)...});
  }

  Rows QueryRows(std::string_view sql, const Params& params);
  template <class... P>
  requires ParamValues<P...> Rows QueryRows(std::string_view sql, const P&... params) {
    return QueryRows(sql, Params{DbValue(params)...});
  }

  // Begin inside a transaction, and Commit or Rollback outside one (also without an open
  // connection, which holds none), do nothing.
  void BeginTransaction();
  void Commit();
  void Rollback();
  bool IsInTransaction() const { return connection_.IsInTransaction(); }

  template <Described R>
  void CreateTable() {
    if (auto* c = Ready("create table")) c->CreateTable<R>();
  }
  template <Described R>
  int Insert(R& record) {
    auto* c = Ready("insert");
    return c ? c->Insert(record) : 0;
  }
  template <Described R>
  int Insert(const std::shared_ptr<R>& record) {
    return record ? Insert(*record) : 0;
  }
  template <Described R>
  int InsertAll(const std::vector<std::shared_ptr<R>>& records) {
    auto* c = Ready("insert all");
    return c ? c->InsertAll(records) : 0;
  }
  template <Described R>
  int Update(const R& record) {
    auto* c = Ready("update");
    return c ? c->Update(record) : 0;
  }
  template <Described R>
  int Update(const std::shared_ptr<R>& record) {
    return record ? Update(*record) : 0;
  }
  template <Described R>
  int Delete(const R& record) {
    auto* c = Ready("delete");
    return c ? c->Delete(record) : 0;
  }
  template <Described R>
  int Delete(const std::shared_ptr<R>& record) {
    return record ? Delete(*record) : 0;
  }

  // A query over the record's table. Run it before the next Release, Close or ForceInitialise;
  // on a closed manager it reads nothing.
  template <Described R>
  TableQuery<R> Table() {
    return TableQuery<R>(Ready("table query"));
  }

  // 0 before any insert on this connection, and on a closed manager.
  std::int64_t LastInsertRowId();

  // Attaches a database file under a schema name (see SqliteConnection::Attach); the path is used
  // as given.
  void Attach(const std::string& path, std::string_view schemaName);

 private:
  // The open connection, opened first when needed; absent (with a warning) while closed.
  SqliteConnection* Ready(std::string_view operation);
  void OpenDatabase();

  SqliteConnection connection_;
  bool closed_ = false;
};

}  // namespace engine
