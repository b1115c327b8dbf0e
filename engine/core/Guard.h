#pragma once
// Every call from the engine into application code goes through Guarded: an exception that escapes
// is logged at error level with its message and the frame goes on.

#include <exception>
#include <string>
#include <string_view>

#include "engine/io/Log.h"

namespace engine {

template <class F>
void Guarded(std::string_view context, F&& f) noexcept {
  try {
    f();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Exception in ") + std::string(context) + ": " + e.what());
  } catch (...) {
    Debug::LogError(std::string("Unknown exception in ") + std::string(context));
  }
}

}  // namespace engine
