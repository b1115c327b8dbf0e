#include "screens/editors/MediaImport.h"

#include <algorithm>
#include <cstdint>

#include "content/data/DataManager.h"
#include "content/data/PackPaths.h"
#include "engine/io/Application.h"
#include "engine/io/AtomicFile.h"
#include "engine/io/Files.h"
#include "engine/io/Log.h"
#include "engine/io/Settings.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Format.h"

namespace wp {

namespace {

std::string Setting(const char* name, const char* fallback) {
  return engine::Settings::GetString(std::string("MediaImport.") + name, fallback);
}

}  // namespace

// A filter's name: the setting when there is one, else the pack's text, else English.
static std::string FilterName(const char* setting, const char* key, const char* english) {
  const DataManager* data = DataManager::Instance();
  const std::string fallback = data ? data->GetText(key) : std::string(english);
  return Setting(setting, fallback.c_str());
}

engine::FileFilter MediaImport::PictureFilter() {
  return engine::FileFilter(FilterName("pictureFilterName", PackText("picturesFilter"), "Pictures"), {"png", "jpg"});
}

engine::FileFilter MediaImport::VideoFilter() {
  return engine::FileFilter(FilterName("videoFilterName", PackText("videosFilter"), "Videos"),
                            {"mp4", "webm", "mov", "mkv"});
}

void MediaImport::OpenLoadDialog(const engine::Object* owner, const engine::FileFilter& filter,
                                 engine::PathsCallback onSuccess, engine::CancelCallback onCancel,
                                 std::string_view titleKey) {
  const DataManager* data = DataManager::Instance();
  const auto text = [data](std::string_view key) { return data ? data->GetText(key) : std::string(key); };
  engine::FileBrowser::SetFilters(engine::AllFilesEntry::No, {filter});
  // The dialog's own labels in the pack's language too.
  engine::DialogTexts labels;
  labels.upButton = text(PackText("fileUpButton"));
  labels.folderHint = text(PackText("fileFolderHint"));
  labels.placesHeading = text(PackText("filePlacesHeading"));
  labels.homeLink = text(PackText("fileHomeLink"));
  labels.showHidden = text(PackText("fileShowHidden"));
  labels.nameHint = text(PackText("fileNameHint"));
  labels.cancelButton = text(PackText("cancelButton"));
  labels.allFiles = text(PackText("fileAllFiles"));
  labels.noSuchFolder = text(PackText("fileNoSuchFolder"));
  labels.noFileMatches = text(PackText("fileNoMatch"));
  labels.theFilter = text(PackText("fileTheFilter"));
  labels.onlyHidden = text(PackText("fileOnlyHidden"));
  labels.emptyFolder = text(PackText("fileEmptyFolder"));
  labels.notFound = text(PackText("fileNotFound"));
  labels.notAccepted = text(PackText("fileNotAccepted"));
  labels.chooseFirst = text(PackText("fileChooseFirst"));
  labels.chooseOnlyOne = text(PackText("fileChooseOnlyOne"));
  engine::FileBrowser::SetDialogTexts(std::move(labels));
  engine::LoadDialogRequest request;
  request.pickMode = engine::PickMode::Files;
  request.selection = engine::Selection::Single;
  request.title = text(titleKey);
  request.loadButtonText = text(kLoadButtonKey);
  (void)engine::FileBrowser::ShowLoadDialog(owner, std::move(onSuccess), std::move(onCancel), std::move(request));
}

void MediaImport::LogCancelled() { engine::Debug::Log(kDialogCancelledLine); }

std::string MediaImport::NameSeparator() { return Setting("nameSeparator", "_"); }
std::string MediaImport::TimeStampFormat() { return Setting("timeStampFormat", "yyyyMMdd_HHmmss"); }
std::string MediaImport::PictureTag() { return Setting("pictureTag", "_picture"); }
std::string MediaImport::VideoTag() { return Setting("videoTag", "_video"); }
std::string MediaImport::SecondVideoTag() { return Setting("secondVideoTag", "_video2"); }
std::string MediaImport::MediaItemTag() { return Setting("mediaItemTag", "_item"); }
std::string MediaImport::ReplacedNameText() { return Setting("replacedNameText", " "); }
std::size_t MediaImport::MaxFileNameBytes() {
  return static_cast<std::size_t>(std::max(engine::Settings::GetInt("MediaImport.maxFileNameBytes", 200), 32));
}

std::string MediaImport::ReplaceNameText(std::string_view typed) {
  const std::string from = ReplacedNameText();
  const std::string to = NameSeparator();
  std::string out(typed);
  if (from.empty()) return out;
  for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + to.size())) {
    out.replace(at, from.size(), to);
  }
  return out;
}

std::string MediaImport::CleanComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f ? '_' : c);
  }
  if (out.empty() || out == "." || out == "..") out.insert(out.begin(), '_');
  return out;
}

std::string MediaImport::TimeStamp(const engine::DateTime& when) {
  return engine::intl::FormatDateTime(when, TimeStampFormat());
}

std::string MediaImport::FileName(std::string_view base, const engine::DateTime& when, std::string_view tag,
                                  std::string_view pickedPath) {
  std::string rest = NameSeparator();
  rest += TimeStamp(when);
  rest += tag;
  rest += engine::Path::GetExtension(engine::Path::GetFileName(pickedPath));
  std::string name = CleanComponent(std::string(base) + rest);
  const std::size_t limit = MaxFileNameBytes();
  if (name.size() <= limit) return name;
  // Cleaning maps byte for byte here (the name is long, so never "", "." or ".."): the cleaned
  // rest is the name's tail.
  rest = CleanComponent(rest);
  const std::string digest = "~" + Digest(name);
  const std::size_t room = limit > rest.size() + digest.size() ? limit - rest.size() - digest.size() : 0;
  std::size_t keep = std::min(room, name.size() - rest.size());
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;  // whole characters
  std::string shortened = name.substr(0, keep) + digest + rest;
  if (shortened.size() > limit) shortened.resize(limit);  // only an absurdly long tag or extension
  return shortened;
}

std::string MediaImport::Digest(std::string_view text) {
  std::uint32_t hash = 2166136261u;  // 32-bit FNV-1a
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return out;
}

std::optional<std::string> MediaImport::FirstExistingPath(const std::vector<std::string>& paths) {
  if (paths.empty() || !engine::File::Exists(paths.front())) return std::nullopt;
  return paths.front();
}

std::optional<std::string> MediaImport::Destination(ImportDestination kind, const std::string& fileName) {
  PackPaths* paths = PackPaths::Instance();
  if (paths == nullptr) {
    engine::Debug::LogError("No pack paths to import into");
    return std::nullopt;
  }
  switch (kind) {
    case ImportDestination::CategoryPicture:
      return paths->GetUserCategoryPicturePath(fileName);
    case ImportDestination::WordMedia:
      return paths->GetUserWordMediaPath(fileName);
    case ImportDestination::MediaItemVideo:
      return paths->GetUserMediaItemPath(fileName);
  }
  return std::nullopt;
}

std::optional<std::string> MediaImport::CopyInto(ImportDestination kind, const std::string& source,
                                                 const std::string& fileName) {
  if (!engine::Path::IsPlainFileName(fileName)) {
    engine::Debug::LogWarning("Refused to import under a name that is not one file name: " + fileName);
    return std::nullopt;
  }
  if (fileName.size() > MaxFileNameBytes()) {
    engine::Debug::LogWarning("Refused to import under a name that is too long: " + fileName);
    return std::nullopt;
  }
  const auto destination = Destination(kind, fileName);
  if (!destination || destination->empty()) {
    engine::Debug::LogError("No destination to import " + source + " into");
    return std::nullopt;
  }
  PackPaths* paths = PackPaths::Instance();
  if (paths == nullptr || !paths->IsInUserTree(*destination)) {
    engine::Debug::LogWarning("Refused to import outside the pack's user data: " + *destination);
    return std::nullopt;
  }
  if (!engine::File::Exists(source)) {
    engine::Debug::LogError("The file to import has gone: " + source);
    return std::nullopt;
  }
  // Whole or nothing: a full disk or a kill leaves no partial file under the imported name.
  if (const auto copied = engine::AtomicFile::Copy(source, *destination, engine::Overwrite::No); !copied) {
    engine::Debug::LogError("Could not import " + source + " as " + *destination + ": " + copied.error);
    return std::nullopt;
  }
  return destination;
}

std::shared_ptr<engine::Sprite> MediaImport::PreviewPicture(const std::string& path) {
  const auto bytes = engine::File::ReadAllBytes(path);
  if (!bytes) return nullptr;
  auto texture = engine::Texture2D::Create(2, 2);
  (void)texture->LoadImage(*bytes);  // a failed decoding shows what the texture holds
  const engine::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return engine::Sprite::Create(std::move(texture), whole, {0.5f, 0.5f}, 100.0f);
}

void MediaImport::DeleteWorkingFile(const std::string& name) {
  if (!engine::Path::IsPlainFileName(name)) {
    engine::Debug::LogWarning("Refused to delete a working file that is not one file name: " + name);
    return;
  }
  const std::string path = engine::Path::Combine(engine::Application::temporaryCachePath(), name);
  if (engine::File::Exists(path) && !engine::File::Delete(path)) {
    engine::Debug::LogWarning("Could not delete the working file " + path);
  }
}

void MediaImport::RemoveImported(const std::string& destination) {
  PackPaths* paths = PackPaths::Instance();
  if (paths == nullptr || !paths->IsInUserTree(destination)) {
    engine::Debug::LogWarning("An imported file outside the pack's user data is left alone: " + destination);
    return;
  }
  if (engine::File::Exists(destination) && !engine::File::Delete(destination)) {
    engine::Debug::LogWarning("Could not remove the imported file " + destination);
  }
}

}  // namespace wp
