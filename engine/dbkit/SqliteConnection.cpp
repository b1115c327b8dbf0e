#include "engine/dbkit/SqliteConnection.h"

#include <sqlite3.h>

#include <cctype>

#include "engine/io/Settings.h"

namespace engine {
namespace {

[[noreturn]] void Fail(sqlite3& db) { throw DbError(sqlite3_errmsg(&db), sqlite3_extended_errcode(&db)); }

// Reads the kit's own date-time form "yyyy-MM-dd HH:mm:ss.ffffff" without the general parser,
// which costs more than the rest of a row (a full load reads hundreds of thousands of them).
// Absent for any other text, which then goes through DateTime::Parse.
std::optional<DateTime> ParseFixedDateTime(const char* t, std::size_t n) {
  if (n != 26 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':' || t[19] != '.') {
    return std::nullopt;
  }
  int part[7] = {};
  constexpr int kStart[7] = {0, 5, 8, 11, 14, 17, 20};
  constexpr int kLength[7] = {4, 2, 2, 2, 2, 2, 6};
  for (int p = 0; p < 7; ++p) {
    for (int i = kStart[p]; i < kStart[p] + kLength[p]; ++i) {
      if (t[i] < '0' || t[i] > '9') return std::nullopt;
      part[p] = part[p] * 10 + (t[i] - '0');
    }
  }
  constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (part[0] < 1 || part[1] < 1 || part[1] > 12 || part[2] < 1 || part[2] > kDays[part[1] - 1] || part[3] > 23 ||
      part[4] > 59 || part[5] > 59) {
    return std::nullopt;  // leap seconds take the general parser's checks
  }
  const bool leap = (part[0] % 4 == 0 && part[0] % 100 != 0) || part[0] % 400 == 0;
  if (part[1] == 2 && part[2] == 29 && !leap) return std::nullopt;
  return DateTime::FromParts(part[0], part[1], part[2], part[3], part[4], part[5], part[6]);
}

// One prepared statement, finalized when it goes out of scope.
class Statement {
 public:
  Statement(sqlite3& db, std::string_view sql) : db_(db) {
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(&db, sql.data(), static_cast<int>(sql.size()), &stmt_, &tail) != SQLITE_OK) Fail(db);
    if (stmt_ == nullptr) throw DbError("the statement text is empty");
    RefuseSecondStatement(std::string_view(tail, sql.data() + sql.size() - tail));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void Bind(const Params& params) {
    const int expected = sqlite3_bind_parameter_count(stmt_);
    if (expected != static_cast<int>(params.size())) {
      throw DbError("the statement takes " + std::to_string(expected) + " parameters, " +
                    std::to_string(params.size()) + " were given");
    }
    for (int i = 0; i < expected; ++i) BindOne(i + 1, params[static_cast<std::size_t>(i)]);
  }

  // True while a row is ready to read.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_);
  }

  int ColumnCount() const { return sqlite3_column_count(stmt_); }
  std::string ColumnName(int i) const {
    const char* name = sqlite3_column_name(stmt_, i);
    return name ? name : "";
  }

  // A column read for a date-time field: its fixed text form becomes the date-time itself.
  FieldValue DateTimeColumn(int i) const {
    if (sqlite3_column_type(stmt_, i) == SQLITE_TEXT) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
      if (auto parsed = ParseFixedDateTime(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))) {
        return *parsed;
      }
    }
    return Column(i);
  }

  FieldValue Column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i));
      case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, i);
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
      }
      case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
        return Blob(data, data + sqlite3_column_bytes(stmt_, i));
      }
      default:
        return std::monostate{};
    }
  }

 private:
  void RefuseSecondStatement(std::string_view rest) {
    if (rest.find_first_not_of(" \t\r\n;") == std::string_view::npos) return;
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(&db_, rest.data(), static_cast<int>(rest.size()), &next, nullptr);
    if (rc == SQLITE_OK && next == nullptr) return;  // only comments
    sqlite3_finalize(next);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw DbError("one statement per call: text follows the first statement");
  }

  void BindOne(int index, const DbValue& value) {
    const int rc = std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::int64_t>)
            return sqlite3_bind_int64(stmt_, index, v);
          else if constexpr (std::is_same_v<T, double>)
            return sqlite3_bind_double(stmt_, index, v);
          else if constexpr (std::is_same_v<T, std::string>)
            return sqlite3_bind_text64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
          else if constexpr (std::is_same_v<T, Blob>)
            return v.empty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                             : sqlite3_bind_blob64(stmt_, index, v.data(), v.size(), SQLITE_TRANSIENT);
          else
            return sqlite3_bind_null(stmt_, index);
        },
        value.storage());
    if (rc != SQLITE_OK) Fail(db_);
  }

  sqlite3& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Fields that are table columns of a kind the kit stores.
bool IsStored(const FieldInfo& f) {
  if (!f.IsColumn()) return false;
  switch (f.kind) {
    case FieldKind::Int:
    case FieldKind::Int64:
    case FieldKind::Bool:
    case FieldKind::Float:
    case FieldKind::Double:
    case FieldKind::String:
    case FieldKind::OptString:
    case FieldKind::DateTime:
    case FieldKind::Blob:
      return true;
    default:
      return false;
  }
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

const FieldInfo* FieldForColumn(const std::vector<FieldInfo>& fields, std::string_view column) {
  for (const auto& f : fields) {
    if (IsStored(f) && f.name == column) return &f;
  }
  for (const auto& f : fields) {
    if (IsStored(f) && SameIgnoringAsciiCase(f.name, column)) return &f;
  }
  return nullptr;
}

const char* SqlType(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int:
    case FieldKind::Int64:
    case FieldKind::Bool:
      return "INTEGER";
    case FieldKind::Float:
    case FieldKind::Double:
      return "REAL";
    case FieldKind::Blob:
      return "BLOB";
    default:
      return "TEXT";
  }
}

bool IsGeneratedKey(const FieldInfo& f) { return (f.flags & PrimaryKey) && (f.flags & AutoIncrement); }

const FieldInfo& KeyOf(const std::string& table, const std::vector<FieldInfo>& fields) {
  for (const auto& f : fields) {
    if (IsStored(f) && (f.flags & PrimaryKey)) return f;
  }
  throw DbError("the record type of table " + table + " has no primary key");
}

void RequireTable(const std::string& table) {
  if (table.empty()) throw DbError("the record type names no table");
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

}  // namespace

SqliteConnection::~SqliteConnection() { Close(); }

void SqliteConnection::Open(const std::string& path, OpenMode mode) {
  Close();
  // One thread per connection (see the header), so SQLite's own per-call locking is left out.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (mode == OpenMode::CreateIfMissing ? SQLITE_OPEN_CREATE : 0);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw DbError(message + ": " + path, rc);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, BusyTimeoutMs());
  db_ = db;
  path_ = path;
}

int SqliteConnection::BusyTimeoutMs() { return Settings::GetInt("Database.busyTimeoutMs", 5000); }

void SqliteConnection::Close() {
  if (db_ == nullptr) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

sqlite3& SqliteConnection::Db() const {
  if (db_ == nullptr) throw DbError("no database is open");
  return *db_;
}

int SqliteConnection::Execute(std::string_view sql, const Params& params) {
  sqlite3& db = Db();
  Statement statement(db, sql);
  statement.Bind(params);
  const auto before = sqlite3_total_changes64(&db);
  while (statement.Step()) {
  }
  return sqlite3_total_changes64(&db) == before ? 0 : static_cast<int>(sqlite3_changes64(&db));
}

void SqliteConnection::ReadRecords(std::string_view sql, const Params& params, const std::vector<FieldInfo>& fields,
                                   const std::function<void*()>& make, std::size_t limit,
                                   const std::function<void()>& filled) {
  Statement statement(Db(), sql);
  statement.Bind(params);
  std::vector<const FieldInfo*> target(static_cast<std::size_t>(statement.ColumnCount()));
  for (std::size_t i = 0; i < target.size(); ++i) {
    target[i] = FieldForColumn(fields, statement.ColumnName(static_cast<int>(i)));
  }
  for (std::size_t rows = 0; rows < limit && statement.Step(); ++rows) {
    void* record = make();
    for (std::size_t i = 0; i < target.size(); ++i) {
      const FieldInfo* field = target[i];
      if (field == nullptr) continue;
      const int column = static_cast<int>(i);
      field->set(record,
                 field->kind == FieldKind::DateTime ? statement.DateTimeColumn(column) : statement.Column(column));
    }
    if (filled) filled();
  }
}

Rows SqliteConnection::QueryRows(std::string_view sql, const Params& params) {
  Statement statement(Db(), sql);
  statement.Bind(params);
  auto columns = std::make_shared<std::vector<std::string>>();
  const int count = statement.ColumnCount();
  for (int i = 0; i < count; ++i) columns->push_back(statement.ColumnName(i));
  Rows rows(std::move(columns));
  while (statement.Step()) {
    std::vector<DbValue> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values.push_back(DbValue::FromField(statement.Column(i)));
    rows.Append(std::move(values));
  }
  return rows;
}

void SqliteConnection::BeginTransaction() {
  if (!IsInTransaction()) Execute("BEGIN");
}

void SqliteConnection::Commit() {
  if (IsInTransaction()) Execute("COMMIT");
}

void SqliteConnection::Rollback() {
  if (IsInTransaction()) Execute("ROLLBACK");
}

bool SqliteConnection::IsInTransaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

std::int64_t SqliteConnection::LastInsertRowId() const { return sqlite3_last_insert_rowid(&Db()); }

void SqliteConnection::Attach(const std::string& path, std::string_view schemaName) {
  if (!IsPlainIdentifier(schemaName)) throw DbError("not a plain schema name: " + std::string(schemaName));
  Execute("ATTACH DATABASE ? AS " + std::string(schemaName), path);
}

std::string SqliteConnection::QuoteIdentifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  return quoted + "\"";
}

void SqliteConnection::CreateTableFor(const std::string& table, const std::vector<FieldInfo>& fields) {
  RequireTable(table);
  std::string columns;
  for (const auto& f : fields) {
    if (!IsStored(f)) continue;
    if (!columns.empty()) columns += ", ";
    columns += QuoteIdentifier(f.name) + " " + SqlType(f.kind);
    if (f.flags & PrimaryKey) columns += " PRIMARY KEY";
    if (IsGeneratedKey(f)) columns += " AUTOINCREMENT";
    if (f.flags & NotNull) columns += " NOT NULL";
    if (f.flags & Unique) columns += " UNIQUE";
  }
  if (columns.empty()) throw DbError("the record type of table " + table + " has no column");
  Execute("CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(table) + " (" + columns + ")");
}

int SqliteConnection::InsertRecord(const std::string& table, const std::vector<FieldInfo>& fields, void* record) {
  RequireTable(table);
  std::string names;
  std::string marks;
  Params values;
  const FieldInfo* generated = nullptr;
  for (const auto& f : fields) {
    if (!IsStored(f)) continue;
    FieldValue value = f.get(record);
    if (IsGeneratedKey(f) && fields_detail::ToInt64(value) == 0) {
      generated = &f;
      continue;
    }
    names += (names.empty() ? "" : ", ") + QuoteIdentifier(f.name);
    marks += marks.empty() ? "?" : ", ?";
    values.push_back(DbValue::FromField(value));
  }
  const std::string sql = "INSERT INTO " + QuoteIdentifier(table) +
                          (names.empty() ? std::string(" DEFAULT VALUES") : " (" + names + ") VALUES (" + marks + ")");
  const int written = Execute(sql, values);
  if (generated != nullptr && written > 0) generated->set(record, static_cast<std::int64_t>(LastInsertRowId()));
  return written;
}

int SqliteConnection::UpdateRecord(const std::string& table, const std::vector<FieldInfo>& fields, const void* record) {
  RequireTable(table);
  const FieldInfo& key = KeyOf(table, fields);
  std::string assignments;
  Params values;
  for (const auto& f : fields) {
    if (!IsStored(f) || &f == &key) continue;
    assignments += (assignments.empty() ? "" : ", ") + QuoteIdentifier(f.name) + " = ?";
    values.push_back(DbValue::FromField(f.get(record)));
  }
  if (assignments.empty()) return 0;
  values.push_back(DbValue::FromField(key.get(record)));
  return Execute(
      "UPDATE " + QuoteIdentifier(table) + " SET " + assignments + " WHERE " + QuoteIdentifier(key.name) + " = ?",
      values);
}

int SqliteConnection::DeleteRecord(const std::string& table, const std::vector<FieldInfo>& fields, const void* record) {
  RequireTable(table);
  const FieldInfo& key = KeyOf(table, fields);
  return Execute("DELETE FROM " + QuoteIdentifier(table) + " WHERE " + QuoteIdentifier(key.name) + " = ?",
                 Params{DbValue::FromField(key.get(record))});
}

int SqliteConnection::InSavepoint(const std::function<int()>& body) {
  Execute("SAVEPOINT wp_insert_all");
  try {
    const int written = body();
    Execute("RELEASE wp_insert_all");
    return written;
  } catch (...) {
    try {
      Execute("ROLLBACK TO wp_insert_all");
      Execute("RELEASE wp_insert_all");
    } catch (const DbError&) {
      // SQLite already rolled the transaction back (a full disk, for one); the first failure is reported.
    }
    throw;
  }
}

}  // namespace engine
