#include "samples/SampleLogView.h"

#include <string>

namespace wp {

void SampleLogView::Awake() { capture_ = std::make_unique<engine::LogCapture>(); }

void SampleLogView::Update() {
  if (!capture_) return;
  const std::vector<engine::LogEntry> entries = capture_->Take();
  if (entries.empty()) return;
  for (const engine::LogEntry& entry : entries) {
    std::string line;
    if (entry.level == engine::LogLevel::Error) line = "error: ";
    if (entry.level == engine::LogLevel::Warning) line = "warning: ";
    lines_.push_back(line + entry.message);
    if (lines_.size() > kShownLines) lines_.pop_front();
  }
  if (!outputText) return;
  std::string text;
  for (const std::string& line : lines_) text += line + '\n';
  outputText->text = std::move(text);
}

}  // namespace wp
