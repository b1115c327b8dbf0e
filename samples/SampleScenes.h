#pragma once
// The sample screens as scenes of their own, opened by name (`wordpacks --scene NAME`). Each is
// built under fresh root objects and rests on the engine layer only. The database samples share
// the sample database (DbSampleSupport.h) and carry a button that closes it and goes back to the
// scene of build index 0.

#include <string_view>
#include <vector>

namespace wp {

inline constexpr std::string_view kRecordsScene = "Sample.Records";
inline constexpr std::string_view kRecordsByIdScene = "Sample.RecordsById";
inline constexpr std::string_view kOneToManyScene = "Sample.OneToMany";
inline constexpr std::string_view kRawQueryScene = "Sample.RawQuery";
inline constexpr std::string_view kSummaryScene = "Sample.Summary";
inline constexpr std::string_view kTempTableScene = "Sample.TempTable";
inline constexpr std::string_view kCommandsScene = "Sample.Commands";
inline constexpr std::string_view kAttachScene = "Sample.Attach";
inline constexpr std::string_view kImageGalleryScene = "Sample.ImageGallery";
inline constexpr std::string_view kFileBrowserScene = "Sample.FileBrowser";

// Every sample scene's name, in registration order (the encrypted notes scene included).
std::vector<std::string_view> SampleSceneNames();

// Registers every sample scene by name, after whatever is registered already (so the build
// indices of earlier scenes stay as they are).
void RegisterSampleScenes();

// The builders, for tests and tools.
void BuildRecordsScene();
void BuildRecordsByIdScene();
void BuildOneToManyScene();
void BuildRawQueryScene();
void BuildSummaryScene();
void BuildTempTableScene();
void BuildCommandsScene();
void BuildAttachScene();
void BuildImageGalleryScene();
void BuildFileBrowserScene();

}  // namespace wp
