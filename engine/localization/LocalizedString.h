#pragma once
// Localised strings: a reference by table and key, and the asynchronous lookup of its text in the
// selected locale.
//
//   auto op = LocalizedString{"PackManager", "no-packs"}.GetLocalizedStringAsync();
//   co_await op;                                   // done on a later frame
//   if (op->status() == AsyncOperationStatus::Succeeded) Show(op->result());
//
// The text is resolved against the locale selected when the lookup is asked for; the operation
// only becomes done (and raises `completed`) at the start of the next frame, as the engine's
// asynchronous operations do. A missing table or key is a failed lookup, logged as a warning; the
// caller decides what to show instead.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace engine {

enum class AsyncOperationStatus { None, Succeeded, Failed };

class LocalizedStringOperation {
 public:
  bool isDone() const { return done_; }
  // None until done; then Succeeded or Failed.
  AsyncOperationStatus status() const { return done_ ? status_ : AsyncOperationStatus::None; }
  // The text once done with Succeeded; empty otherwise.
  const std::string& result() const {
    static const std::string none;
    return done_ ? result_ : none;
  }

  // Raised once, on the main thread, when the operation becomes done. A handler added afterwards
  // is never called: test isDone() first.
  Event<const LocalizedStringOperation&> completed;

 private:
  friend class LocalizationSettings;
  bool done_ = false;
  AsyncOperationStatus status_ = AsyncOperationStatus::None;
  std::string result_;
};

struct LocalizedString {
  std::string table;
  std::string key;

  // True when no string is referenced (either part empty).
  bool IsEmpty() const { return table.empty() || key.empty(); }

  std::shared_ptr<LocalizedStringOperation> GetLocalizedStringAsync() const;
  // The text in the selected locale at once; nullopt when it is missing (logged as a warning).
  std::optional<std::string> GetLocalizedString() const;

  friend bool operator==(const LocalizedString&, const LocalizedString&) = default;
};

}  // namespace engine
