#pragma once
// The texts of a pack row that depend on the language the start scene is shown in: the names of a
// pack's content languages and its download size.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wp {

// The languages' names in the language `inLanguage` (a language code such as "de"), each with a
// capital first letter, joined by ", ": {"es", "en"} in "de" -> "Spanisch, Englisch". A code the
// language data does not know is shown as it is; empty codes are left out.
std::string LanguageNames(const std::vector<std::string>& codes, std::string_view inLanguage);

// A download size with its unit, in decimal units and the number style of `inLanguage`: 999 ->
// "999 B", 850000 -> "850 kB", 3400000 -> "3.4 MB" ("3,4 MB" in "de"), one decimal below 10 of a
// unit. Empty for a size of 0 or less (not known).
std::string DownloadSizeText(std::int64_t bytes, std::string_view inLanguage);

// The longest start of text, cut after a whole word and ended with "…", for which fits(candidate)
// holds; text itself when it fits; "…" when no word does. fits must hold for every shorter
// candidate when it holds for a longer one. Costs about log2(words) calls of fits.
std::string ShortenToFit(const std::string& text, const std::function<bool(const std::string&)>& fits);

}  // namespace wp
