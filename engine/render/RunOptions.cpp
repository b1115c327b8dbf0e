// The run options of the command line (see Run.h).

#include <charconv>
#include <optional>
#include <string_view>

#include "engine/render/Run.h"

namespace engine {
namespace {

// Larger frames are refused: a typo such as 12800x8000 would otherwise ask for gigabytes.
constexpr int kMaxSide = 16384;

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  const auto w = ParseInt(text.substr(0, x));
  const auto h = ParseInt(text.substr(x + 1));
  if (!w || !h || *w <= 0 || *h <= 0 || *w > kMaxSide || *h > kMaxSide) return false;
  width = *w;
  height = *h;
  return true;
}

void AddError(std::string& errors, const std::string& message) {
  if (!errors.empty()) errors += "; ";
  errors += message;
}

}  // namespace

ParsedRunOptions ParseRunOptions(const std::vector<std::string>& args) {
  ParsedRunOptions parsed;
  RunOptions& o = parsed.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg;
    std::optional<std::string> value;
    if (arg.rfind("--", 0) == 0) {
      if (const auto eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
    }
    if (name == "--headless") {
      if (value)
        AddError(parsed.error, "--headless takes no value");
      else
        o.headless = true;
      continue;
    }
    if (name != "--screenshot" && name != "--frames" && name != "--size") {
      parsed.rest.push_back(arg);
      continue;
    }
    // The value is the next argument unless it is another option.
    if (!value && i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) value = args[++i];
    if (!value || value->empty()) {
      AddError(parsed.error, name + " needs a value");
      continue;
    }
    if (name == "--screenshot") {
      o.screenshotPath = *value;
    } else if (name == "--frames") {
      const auto frames = ParseInt(*value);
      if (!frames || *frames < 0)
        AddError(parsed.error, "--frames needs a count of 0 or more, not '" + *value + "'");
      else
        o.frames = *frames;
    } else if (!ParseSize(*value, o.width, o.height)) {
      AddError(parsed.error, "--size needs WIDTHxHEIGHT (1 to 16384 each), not '" + *value + "'");
    }
  }
  return parsed;
}

ParsedRunOptions ParseRunOptions(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return ParseRunOptions(args);
}

}  // namespace engine
