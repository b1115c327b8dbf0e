#pragma once
// The language drop-down: lists every locale the localisation settings offer, by the language's own
// name with a capital first letter and a flag picture, marks the locale in use, and selects another
// locale when the user picks its entry. Every text bound to the localisation settings follows the
// new locale by itself; the texts of a pack's database do not depend on it.
//
// The list is built once, when the behaviour starts (after the localisation settings finished
// initialising); locales added later are not shown. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/localization/Locale.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Dropdown.h"

namespace wp {

class LanguageSelector : public engine::Behaviour {
 public:
  engine::Ref<engine::TextDropdown> dropdown;
  // The pictures of the locales that have one, by locale code; every other locale shows
  // otherLocaleFlag.
  std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> localeFlags;
  std::shared_ptr<engine::Sprite> otherLocaleFlag;

  void Start() override { StartCoroutine(BuildLanguageListRoutine()); }

  // Waits for the localisation settings, replaces the drop-down's options with one per available
  // locale (the selected one chosen; the first when none matches), then starts listening to it.
  engine::Coroutine BuildLanguageListRoutine();
  // The drop-down's value listener: selects the available locale at index (out of range: a
  // warning, nothing changes). Picking the locale already selected changes nothing.
  static void SetLocale(int index);

  // The picture for a locale code.
  std::shared_ptr<engine::Sprite> FlagFor(std::string_view code) const;
};

}  // namespace wp
