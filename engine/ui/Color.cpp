#include "engine/ui/Color.h"

namespace engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;
  std::uint32_t digits[8] = {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int d = HexDigit(text[i]);
    if (d < 0) return std::nullopt;
    digits[i] = static_cast<std::uint32_t>(d);
  }
  auto channel = [&](std::size_t i) {
    if (text.size() == 3) return static_cast<float>(digits[i] * 17) / 255.0f;
    return static_cast<float>(digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0f;
  };
  Color c{channel(0), channel(1), channel(2), 1.0f};
  if (text.size() == 8) c.a = channel(3);
  return c;
}

}  // namespace engine
