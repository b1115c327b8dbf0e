#pragma once
// Log texts that several operations of the data manager share.

#include <string_view>

namespace wp::messages {

inline constexpr std::string_view kNoCategory = "No category given";
inline constexpr std::string_view kNoWordOrCategory = "No word or no category given for the word-category link";
inline constexpr std::string_view kNoWordOrMediaItem = "No word or no media item given for the word-media-item link";
inline constexpr std::string_view kStoredRecordMissing = "No stored record to update with id ";

}  // namespace wp::messages
