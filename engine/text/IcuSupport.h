#pragma once
// Conversions between the engine's UTF-8 text and ICU types. Private to engine/text.

#include <string>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine/text/Culture.h"

namespace engine::text_detail {

// The ICU locale of a culture; the root locale for the invariant culture.
icu::Locale IcuLocale(const Culture& culture);

// Ill-formed UTF-8 becomes U+FFFD on the way in.
inline icu::UnicodeString ToUnicode(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Unpaired surrogates become U+FFFD on the way out.
inline std::string ToUtf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// True when the text is well-formed UTF-8 (no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// The text itself when well-formed, else a copy with every ill-formed sequence replaced by U+FFFD.
std::string Sanitized(std::string_view s);

}  // namespace engine::text_detail
