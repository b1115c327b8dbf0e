#pragma once
// Where labels get their texts: a registry of text sources by name.
//
// A source answers a key (in a table, for sources that have tables) and says when its texts
// changed, so that the labels that follow it look their keys up again. Two names are known here:
//   kLocalization  the localisation tables in the selected locale (LocalizationSettings.h); always
//                  there, answers on a later frame, changes when the selected locale changes
//   kApplication   the application's own text table, registered by the layer that owns it; a label
//                  that names it before it is registered finds no source and logs an error
// Main thread only. A registered source must outlive its registration.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Event.h"

namespace engine {

class TextKeyLabel;

class TextSource {
 public:
  virtual ~TextSource() = default;

  // Starts calling label.Refresh() each time the texts change, until Unfollow with the returned id.
  // nullopt (with the reason logged where the label cannot be served) when the label will not follow.
  virtual std::optional<ListenerId> Follow(TextKeyLabel& label) = 0;
  virtual void Unfollow(ListenerId id) = 0;
  // False while the source has no texts yet: a label keeps the text it has until they change.
  virtual bool IsReady() const { return true; }
  // Looks key up; answer runs once with the text, at once or on a later frame, or never when the
  // source has no text for it (logged by the source where that is a fault) or owner was freed first.
  virtual void Lookup(const Object* owner, const std::string& table, const std::string& key,
                      std::function<void(const std::string&)> answer) = 0;
};

class TextSources {
 public:
  static constexpr const char* kLocalization = "localization";
  static constexpr const char* kApplication = "application";

  // Registers source under name, replacing the one registered before.
  static void Register(const std::string& name, TextSource* source);
  // Removes the registration when it is still source's.
  static void Unregister(const std::string& name, const TextSource* source);
  // Null when nothing is registered under name.
  static TextSource* Find(const std::string& name);
};

}  // namespace engine
