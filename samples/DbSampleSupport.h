#pragma once
// Small pieces shared by the database sample screens.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/dbkit/DbManager.h"
#include "engine/io/Fields.h"

namespace wp::dbsamples {

// Ends every listing line of the sample screens.
inline constexpr std::string_view kLineEnd = "\n";
// Between a sample row's name and its first number, and between its two numbers.
inline constexpr std::string_view kSampleSeparatorOne = " | first: ";
inline constexpr std::string_view kSampleSeparatorTwo = " | second: ";

// The integer typed into a field: optional white space, an optional sign and decimal digits.
// Anything else, and a value outside the 32-bit range, gives 0.
int ParseIntOrZero(std::string_view text);

// The shortest decimal text that reads back to the same float ("1.5", "0.1", "3").
std::string FormatNumber(float value);

// The text without the white space at both ends.
std::string Trim(std::string_view text);

// The manager behind a screen's reference; null, with an error naming the screen, when the scene
// set none or it is gone.
engine::DbManager* ManagerOf(const engine::Ref<engine::DbManager>& manager, std::string_view screen);

// Begins a transaction, runs the steps and commits. When a step throws, a transaction begun here is
// rolled back before the error goes on to the caller, so that no later change on the connection is
// left inside an open transaction. Inside a transaction the caller already holds, the steps join it:
// the final commit ends it, and a failure leaves it open for its owner.
void RunInTransaction(engine::DbManager& db, const std::function<void()>& steps);

// The database that the record, query, statement, attach and gallery samples share: this name plus
// the kit's extension, in the persistent data folder.
inline constexpr std::string_view kSampleDatabase = "db_samples";

// Creates the sample tables that are missing (sample rows, parents, children, readings, pictures)
// and fills the parents, children and readings with their demonstration rows while they are empty.
// Rows the user added are never touched. Failures are the kit's DbError.
void PrepareSampleDatabase(engine::DbManager& db);

// The bytes of the database file the attach sample ships: a readings table of its own, made in a
// scratch file of the temporary-cache folder that is removed again. DbError when it cannot be made.
engine::Blob AttachedDatabaseBytes();

}  // namespace wp::dbsamples
