#pragma once
// A fixed value record that the build carries and nothing reads: two byte tables of fixed sizes,
// two numbers and a flag. Kept so that the record's shape stays available to tools.

#include <array>
#include <cstdint>

namespace wp {

struct EmbeddedDataRecord {
  std::array<std::uint8_t, 3554> firstTable{};
  std::array<std::uint8_t, 1800> secondTable{};
  int firstNumber = 0;
  int secondNumber = 0;
  bool flag = false;
};

class EmbeddedDataFactory {
 public:
  // The record with its fixed values: 73, 60, false; the tables hold zero bytes.
  static EmbeddedDataRecord Create();
};

}  // namespace wp
