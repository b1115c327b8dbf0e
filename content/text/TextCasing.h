#pragma once
// Casing helpers of the text-key label, apart from the label itself so that the interface layer's
// label types and the text functions never meet in one translation unit.

#include <string>
#include <string_view>

namespace wp {

// The first character upper-cased with the current culture, the rest unchanged; "" stays "".
std::string CapitalizeFirst(std::string_view text);

}  // namespace wp
