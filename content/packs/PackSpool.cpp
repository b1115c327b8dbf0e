/*
 * Builds a pack revision's three spool paths from its identifier and version on one shared base
 * name, so a later call with equal values finds the same files.
 */
#include "content/packs/PackSpool.h"

#include "content/packs/ContentApiClient.h"
#include "content/packs/PackInstall.h"

namespace wp {
namespace fs = std::filesystem;

std::optional<SpoolPaths> PackSpoolPaths(const fs::path& dataFolder, const PackInfo& pack) {
  if (!pack.idText || pack.idText->empty()) return std::nullopt;
  // A missing version counts as empty: idText "a/b" without one gives "a%2Fb-".
  const std::string base = PercentEncode(*pack.idText) + "-" + PercentEncode(pack.versionText.value_or(""));
  const fs::path folder = SpoolFolder(dataFolder);
  return SpoolPaths{folder / (base + std::string(kSpoolPartSuffix)),
                    folder / (base + std::string(kSpoolValidatorSuffix)),
                    folder / (base + std::string(kSpoolArchiveSuffix))};
}

}  // namespace wp
