#include "engine/dbkit/DbManager.h"

#include <filesystem>
#include <system_error>

#include "engine/io/Application.h"
#include "engine/io/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A relative path lies in the folder; an absolute one stays as it is.
std::string Resolve(const std::string& folder, const std::string& path) {
  if (fs::path(path).is_absolute()) return path;
  return (fs::path(folder) / path).string();
}

void CreateParentFolder(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  if (parent.empty()) return;
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) throw DbError("cannot create the folder of " + path + ": " + ec.message());
}

// Copies through a temporary file next to the target, so that a failed copy never leaves a
// half-written database under the target's name.
void CopyBuiltIn(const std::string& source, const std::string& target) {
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) throw DbError("the built-in database is missing: " + source);
  const std::string partial = target + ".part";
  fs::copy_file(source, partial, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(partial, target, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw DbError("cannot copy the built-in database " + source + " to " + target + ": " + ec.message());
  }
}

}  // namespace

std::string DbManager::DatabasePath() const {
  return Resolve(Application::persistentDataPath(), databaseName + std::string(kFileExtension));
}

std::string DbManager::BuiltInDatabasePath() const {
  return builtInDatabase.empty() ? std::string() : Resolve(Application::assetsPath(), builtInDatabase);
}

void DbManager::ForceInitialise() {
  connection_.Close();
  closed_ = false;
  OpenDatabase();
}

void DbManager::Release() {
  connection_.Close();
  closed_ = false;
}

void DbManager::Close() {
  if (!connection_.IsOpen()) return;
  connection_.Close();
  closed_ = true;
}

void DbManager::OpenDatabase() {
  if (databaseName.empty()) throw DbError("the database manager has no database name");
  const std::string path = DatabasePath();
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    CreateParentFolder(path);
    if (!builtInDatabase.empty()) CopyBuiltIn(BuiltInDatabasePath(), path);
  }
  connection_.Open(path, OpenMode::CreateIfMissing);
}

SqliteConnection* DbManager::Ready(std::string_view operation) {
  if (closed_) {
    Debug::LogWarning("The database " + databaseName + " is closed: " + std::string(operation) +
                      " skipped until it is released or initialised again");
    return nullptr;
  }
  if (!connection_.IsOpen()) OpenDatabase();
  return &connection_;
}

int DbManager::Execute(std::string_view sql, const Params& params) {
  auto* c = Ready("execute");
  return c ? c->Execute(sql, params) : 0;
}

Rows DbManager::QueryRows(std::string_view sql, const Params& params) {
  auto* c = Ready("query");
  return c ? c->QueryRows(sql, params) : Rows{};
}

void DbManager::BeginTransaction() {
  if (auto* c = Ready("begin")) c->BeginTransaction();
}

void DbManager::Commit() {
  if (connection_.IsOpen()) connection_.Commit();
}

void DbManager::Rollback() {
  if (connection_.IsOpen()) connection_.Rollback();
}

std::int64_t DbManager::LastInsertRowId() {
  auto* c = Ready("last insert id");
  return c ? c->LastInsertRowId() : 0;
}

void DbManager::Attach(const std::string& path, std::string_view schemaName) {
  if (auto* c = Ready("attach")) c->Attach(path, schemaName);
}

}  // namespace engine
