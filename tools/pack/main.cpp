// wordpacks-pack: checks and builds one content pack from its manifest (docs/pack-format.md).

#include <iostream>
#include <string>
#include <vector>

#include "tools/pack/PackBuilder.h"
#include "tools/pack/PackCheck.h"
#include "wp_version/Version.h"

namespace {

// Exit status 2 stands for a wrong command line, apart from the 1 that main returns for a faulty
// pack or a failed build.
int Usage(const std::string& error) {
  std::cerr << "wordpacks-pack: " << error << "\n\n" << tools::PackToolUsage();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  tools::PackBuildOptions options;
  bool checkOnly = false;
  // Flags without a value are handled first and go on to the next argument. Whatever passes them
  // is taken as an option with a value, so a new flag without one must be tested above the size
  // check.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << tools::PackToolUsage();
      return 0;
    }
    if (flag == "--version") {
      std::cout << "wordpacks-pack " << wp::kVersionText << "\n";
      return 0;
    }
    if (flag == "--check") {
      checkOnly = true;
      continue;
    }
    if (flag == "--allow-missing-texts") {
      options.allowMissingTexts = true;
      continue;
    }
    // Reached before the name is looked up, so an unknown option in last place is told that it
    // needs a value.
    if (i + 1 >= args.size())
      return Usage(flag.starts_with("--") ? flag + " needs a value" : "unknown argument " + flag);
    // Steps over the value, so it is not read as a flag in the next round. It is taken as it
    // stands: "--out --check" names a folder "--check" and does not switch on the check.
    const std::string& value = args[++i];
    if (flag == "--manifest") {
      options.manifest = value;
    } else if (flag == "--out") {
      options.outputFolder = value;
    } else if (flag == "--list") {
      options.listFile = value;
    } else if (flag == "--previous") {
      options.previous = value;
    } else {
      return Usage("unknown option " + flag);
    }
  }
  if (options.manifest.empty()) return Usage("--manifest is required");

  // Comes before the test for --out because a check needs only the manifest.
  if (checkOnly) {
    const auto faults = tools::CheckManifestFile(options.manifest, {.allowMissingTexts = options.allowMissingTexts});
    if (!faults.empty()) {
      std::cerr << tools::FormatFaults(faults, options.manifest) << "\n"
                << "wordpacks-pack: " << faults.size() << (faults.size() == 1 ? " fault" : " faults") << " found\n";
      return 1;
    }
    std::cout << "wordpacks-pack: " << options.manifest.string() << ": no faults found\n";
    return 0;
  }
  if (options.outputFolder.empty()) return Usage("--out is required to build (or give --check)");

  const tools::PackBuildResult result = tools::BuildPack(options);
  // A failed build is reported from the result's error text, and the summary below is printed only
  // for a build that succeeded.
  if (!result.ok) {
    std::cerr << "wordpacks-pack: " << result.error << "\n";
    return 1;
  }
  std::cout << "wordpacks-pack: " << result.entry.name.value_or("") << " (" << result.entry.idText.value_or("")
            << ", revision " << result.entry.versionText.value_or("") << "): " << result.entry.wordCount << " words, "
            << result.entry.sizeBytes << " bytes\n"
            << "  pack folder " << result.packFolder.string() << "\n"
            << "  archive     " << result.archive.string() << "\n"
            << "  list entry  " << result.entryFile.string() << "\n";
  // Printed only when the build result names a previous revision, which tells the user whether
  // identifiers were carried over.
  if (result.previous) std::cout << "  identifiers kept from " << result.previous->string() << "\n";
  return 0;
}
