// wordpacks-pack: builds one content pack from its manifest (see tools/pack/PackBuilder.h).

#include <iostream>
#include <string>
#include <vector>

#include "tools/pack/PackBuilder.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  tools::PackBuildOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << tools::PackToolUsage();
      return 0;
    }
    if (i + 1 >= args.size()) {
      std::cerr << "wordpacks-pack: " << (flag.starts_with("--") ? flag + " needs a value" : "unknown argument " + flag)
                << "\n\n"
                << tools::PackToolUsage();
      return 2;
    }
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
      std::cerr << "wordpacks-pack: unknown option " << flag << "\n\n" << tools::PackToolUsage();
      return 2;
    }
  }
  if (options.manifest.empty() || options.outputFolder.empty()) {
    std::cerr << "wordpacks-pack: --manifest and --out are required\n\n" << tools::PackToolUsage();
    return 2;
  }

  const tools::PackBuildResult result = tools::BuildPack(options);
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
  if (result.previous) std::cout << "  identifiers kept from " << result.previous->string() << "\n";
  return 0;
}
