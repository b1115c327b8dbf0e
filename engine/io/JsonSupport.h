#pragma once
// Shared by the JSON-backed stores of this folder (not part of the engine's interface).

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace engine::json_support {

// A float as the double with the float's shortest decimal form, so 0.1f is written as 0.1 and
// reads back as the same float. Infinities and NaN become null (JSON has no number for them).
inline nlohmann::json FloatValue(float value) {
  if (!std::isfinite(value)) return nullptr;
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
  *result.ptr = '\0';
  return std::strtod(buffer, nullptr);
}

// Text for a dump that never throws: invalid UTF-8 is replaced, not refused.
inline std::string Dump(const nlohmann::ordered_json& value, int indent = -1) {
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine::json_support
