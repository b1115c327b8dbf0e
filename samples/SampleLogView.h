#pragma once
// Shows the last lines of the application log in a legacy label, so that a sample whose results
// are log lines can be followed on screen. It sees only what is logged while it lives.

#include <deque>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/io/Log.h"
#include "engine/ui/Text.h"

namespace wp {

class SampleLogView : public engine::Behaviour {
 public:
  static constexpr std::size_t kShownLines = 14;

  engine::Ref<engine::Text> outputText;

  void Awake() override;
  void Update() override;

 private:
  std::unique_ptr<engine::LogCapture> capture_;
  // The last kShownLines lines, oldest first.
  std::deque<std::string> lines_;
};

}  // namespace wp
