/*
 * Decodes UTF-8 into code points, encodes them back, and builds counting, slicing and trimming on
 * top. The functions walk a text by byte offset, one code point or ill-formed sequence per step,
 * and count steps where they need a character index. Text built from code points goes through one
 * encoder that replaces invalid values, while trimming cuts the original bytes and then sanitises
 * the slice.
 */
#include "engine/text/CodePoints.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "engine/text/IcuSupport.h"

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads the code point at byte offset i and advances i; ill-formed input gives U+FFFD.
char32_t Next(std::string_view s, std::size_t& i) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  auto offset = static_cast<int32_t>(i);
  UChar32 c = 0;
  // Sets c negative on ill-formed input but still moves offset forward, so the callers' loops end.
  // For the bytes E2 82 41, the cut-off E2 82 gives one U+FFFD and i advances by 2, so 'A' is read
  // next.
  U8_NEXT(bytes, offset, length, c);
  i = static_cast<std::size_t>(offset);
  return c < 0 ? kReplacement : static_cast<char32_t>(c);
}

void Append(std::string& out, char32_t c) {
  // Must come before the append below, which does no checking of its own.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  char buffer[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(buffer), n, static_cast<UChar32>(c));  // c is a scalar value here
  out.append(buffer, static_cast<std::size_t>(n));
}

// Byte offsets of the first and one-past-last code points that are not white space.
std::pair<std::size_t, std::size_t> Unspaced(std::string_view s) {
  // The value s.size() also means "nothing found yet", since a real character begins before the
  // end. For " ab " the result is {1, 3}.
  std::size_t first = s.size();
  std::size_t last = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    if (!intl::IsWhiteSpace(Next(s, i))) {
      if (first == s.size()) first = at;
      last = i;
    }
  }
  // Empty or all-white text gives s.size() twice, so last - first is zero and never wraps.
  return {first, first == s.size() ? s.size() : last};
}

}  // namespace

namespace text_detail {

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    auto offset = static_cast<int32_t>(i);
    UChar32 c = 0;
    U8_NEXT(bytes, offset, static_cast<int32_t>(s.size()), c);
    if (c < 0) return false;
    i = static_cast<std::size_t>(offset);
  }
  return true;
}

std::string Sanitized(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  // Room for some growth: a single bad byte becomes the three bytes of U+FFFD.
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) Append(out, Next(s, i));
  return out;
}

}  // namespace text_detail

namespace intl {

std::u32string CodePoints(std::string_view s) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is enough room.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(Next(s, i));
  return out;
}

std::string FromCodePoints(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) Append(out, c);
  return out;
}

std::string FromCodePoint(char32_t c) {
  std::string out;
  Append(out, c);
  return out;
}

std::size_t Length(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++count) Next(s, i);
  return count;
}

std::string Substring(std::string_view s, std::size_t start, std::size_t count) {
  std::string out;
  std::size_t index = 0;
  for (std::size_t i = 0; i < s.size(); ++index) {
    const char32_t c = Next(s, i);
    if (index < start) continue;
    // Subtracting avoids the overflow that start + count would have with the default count; the
    // line above ensures index >= start. With start 1 and count 2, indices 1 and 2 are copied and
    // index 3 stops the loop.
    if (index - start >= count) break;
    Append(out, c);
  }
  return out;
}

std::optional<char32_t> CodePointAt(std::string_view s, std::size_t i) {
  std::size_t index = 0;
  for (std::size_t at = 0; at < s.size(); ++index) {
    const char32_t c = Next(s, at);
    if (index == i) return c;
  }
  return std::nullopt;
}

bool IsLetter(char32_t c) { return u_isalpha(static_cast<UChar32>(c)); }

bool IsWhiteSpace(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

bool IsDigit(char32_t c) { return u_isdigit(static_cast<UChar32>(c)); }

std::string Trim(std::string_view s) {
  const auto [first, last] = Unspaced(s);
  // The cut falls on offsets the decoder stopped at, so it splits no character.
  return text_detail::Sanitized(s.substr(first, last - first));
}

std::string TrimStart(std::string_view s) { return text_detail::Sanitized(s.substr(Unspaced(s).first)); }

std::string TrimEnd(std::string_view s) {
  const auto [first, last] = Unspaced(s);
  // For all-white text last equals s.size(), which would keep everything, so that case takes
  // length 0 instead.
  return text_detail::Sanitized(s.substr(0, first == s.size() ? 0 : last));
}

}  // namespace intl
}  // namespace engine
