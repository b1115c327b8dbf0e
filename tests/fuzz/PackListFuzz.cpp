// The pack web service's list, as text from the network, into pack records: the text is read or
// refused (engine::JsonError), every folder name formed from a record is one plain path component,
// and the records' JSON form, as the installed list keeps it, reads back as the same records.

#include <string>
#include <string_view>

#include "content/packs/PackInfo.h"
#include "engine/io/JsonUtility.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool IsPlainComponent(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  wp::PackList list;
  try {
    list = wp::ReadRemotePackList(text);
  } catch (const engine::JsonError&) {
    return 0;
  }
  for (const wp::PackInfo& pack : list.packs) {
    if (const auto folder = wp::PackFolderName(pack)) {
      fuzzing::Require(IsPlainComponent(*folder), "a pack folder name is one plain component");
    }
  }
  const std::string saved = engine::JsonUtility::ToJson(list);
  const std::string again = engine::JsonUtility::ToJson(engine::JsonUtility::FromJson<wp::PackList>(saved));
  fuzzing::Require(again == saved, "the installed list's JSON form reads back as the same records");
  return 0;
}
