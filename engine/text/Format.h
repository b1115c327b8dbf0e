#pragma once
// Numbers and dates as text.
//
// Parsing is culture-neutral (settings files, stored values): ASCII digits, an optional sign and
// for floats "." as decimal separator and an optional exponent, with Unicode white space around.
// Anything else - empty text, other characters, a value out of range, infinities, NaN - gives 0.
// Formatting follows the culture (decimal comma under de and tr, native digits under ar...).

#include <string>
#include <string_view>

#include "engine/io/DateTime.h"
#include "engine/text/Culture.h"

namespace engine::intl {

// A 32-bit integer: " 42 " -> 42, "-7" -> -7, "+3" -> 3; "4x", "2.5", "99999999999" -> 0.
int ParseIntOrZero(std::string_view s);
// A finite double: "1.5", "-2e3", ".5"; "1,5", "inf", "1e999" -> 0.
double ParseFloatOrZero(std::string_view s);

// The shortest text that reads back to the same value, in the culture's symbols and without
// grouping: 1.5 -> "1.5" (en) or "1,5" (de); 0.1f -> "0.1" (the float form keeps float digits).
// Scientific notation from 1E15 up and below 1E-5 ("1.5E20"); NaN and infinities as the culture
// writes them.
std::string FormatFloat(double value, const Culture& culture = Culture::Current());
std::string FormatFloat(float value, const Culture& culture = Culture::Current());

// The culture's short date followed by its short time: "1/2/25, 3:04 PM" (en-US),
// "02.01.25, 15:04" (de-DE). The value is a local time and is shown as it is, without zone
// conversion. Slow: builds a formatter per call.
std::string FormatDateTime(const DateTime& value, const Culture& culture = Culture::Current());
// A custom pattern in the Unicode date-pattern syntax (yyyy, MM, MMM, dd, HH, mm, ss, SSS, text in
// single quotes), with the culture's month names and digits: "yyyyMMdd_HHmmss" -> "20250102_150405".
std::string FormatDateTime(const DateTime& value, std::string_view pattern,
                           const Culture& culture = Culture::Current());

}  // namespace engine::intl
