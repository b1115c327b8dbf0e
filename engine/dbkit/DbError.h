#pragma once
// The one failure the database kit raises: a statement that SQLite refused or that failed while it
// ran, a database file that cannot be opened or created, or a record type the operation cannot use.
// what() is SQLite's own message (or the kit's, for failures found before SQLite is reached); it
// never carries a bound value.

#include <stdexcept>
#include <string>

namespace engine {

class DbError : public std::runtime_error {
 public:
  // code is SQLite's extended result code, or 0 for a failure the kit found itself.
  explicit DbError(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}

  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace engine
