/*
 * Checks a pack manifest and collects its faults as place and message pairs, going on past a fault
 * so that one run can report several. The file entry point reads and parses the JSON, then hands
 * it to a Checker, which walks the sections in a set order because later ones look names up in
 * tables the earlier ones filled. File names go through ResolveSourceFile; pictures are decoded
 * where they are met, while videos are queued and opened in batches after the walk. Each finding
 * carries a sequence number, and a final sort puts the late video faults back among the others.
 */
#include "tools/pack/PackCheck.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

#include "content/text/PackTextKeys.h"
#include "engine/io/Files.h"
#include "engine/media/Texture2D.h"
#include "engine/media/VideoDecoder.h"
#include "engine/text/Casing.h"
#include "engine/text/CodePoints.h"
#include "engine/text/Culture.h"
#include "tools/pack/PackBuilder.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace tools {

namespace {

// Videos opened at the same time; each open runs on a decoder thread of its own.
constexpr std::size_t kVideosAtOnce = 8;

// Item and Dot build the places that faults name, and they nest: Item(Dot("words[2]", "videos"),
// 0) gives words[2].videos[0].
std::string Item(const std::string& place, std::size_t index) { return place + "[" + std::to_string(index) + "]"; }
std::string Dot(const std::string& place, std::string_view key) { return place + "." + std::string(key); }
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Edit distance with adjacent transpositions ("vidoes" is one edit from "videos").
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of a and the first j bytes of b. It counts
  // bytes, not characters: in UTF-8 "á" takes two bytes, so it lies two edits from "a".
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Against an empty text the only way is to delete or insert each byte, hence i and j edits along
  // the two borders.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two neighbours that are swapped cost one edit from the state before both. For "vidoes" and
      // "videos" at i = j = 5, "oe" meets "eo": d[3][3] + 1 is 1, where two replacements would
      // cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "; did you mean "x"?" for the nearest candidate within two edits (and shorter than the text
// itself), or nothing.
template <class Names>
std::string Suggestion(std::string_view text, const Names& candidates) {
  std::string best;
  // One more than the largest distance accepted, so the strict comparison below lets 0, 1 and 2
  // through. On a tie the earlier candidate stays.
  std::size_t bestDistance = 3;
  for (const auto& candidate : candidates) {
    // Both sides are lowered first, so a name that is wrong only in its case has distance 0 and is
    // still suggested.
    const std::size_t distance = EditDistance(engine::intl::ToLowerSimple(text, engine::Culture::Invariant()),
                                              engine::intl::ToLowerSimple(candidate, engine::Culture::Invariant()));
    // The distance must also be below the candidate's own length; otherwise a short name would
    // match anything. "ab" is two edits from "xy", with nothing in common, and 2 < 2 refuses it.
    if (distance < bestDistance && distance < std::string_view(candidate).size()) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best.empty() ? std::string() : "; did you mean " + Quoted(best) + "?";
}

// The phrase completes messages of the form "must be ..., not ...", so it carries its own article.
const char* TypeName(const Json& value) {
  if (value.is_string()) return "a text";
  if (value.is_number()) return "a number";
  if (value.is_boolean()) return "true or false";
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  return "null";
}

// Returns nullopt only when the file cannot be opened; an empty file gives an empty text, which
// the callers then judge as content.
std::optional<std::string> ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What kind of picture the bytes are by their signature, for the message about a refused one.
std::string_view PictureKind(std::string_view bytes) {
  // substr cuts the length to what is there, so a file shorter than the signature compares
  // unequal.
  const auto starts = [&](std::string_view signature) { return bytes.substr(0, signature.size()) == signature; };
  if (starts("\x89PNG\r\n\x1a\n")) return "PNG";
  if (starts("\xFF\xD8\xFF")) return "JPEG";
  if (starts("GIF87a") || starts("GIF89a")) return "GIF";
  if (starts("BM")) return "BMP";
  if (starts("RIFF") && bytes.substr(8, 4) == "WEBP") return "WebP";
  return "";
}

// Why the application would not show the picture file, or nothing when it would.
std::optional<std::string> PictureProblem(const fs::path& file) {
  // The span below points into these bytes, so they have to stay alive until the last use of it.
  const auto bytes = ReadBytes(file);
  if (!bytes) return "cannot read " + file.string();
  const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  const engine::ImageLimits limits;  // the decoder's own defaults, which every user has
  engine::Texture2D texture(0, 0);
  // The decoder alone decides whether a picture is accepted. Everything after this line only looks
  // for the most helpful reason for a refusal, from the most general to the most particular.
  if (texture.LoadImage(span, limits)) return std::nullopt;

  const std::string_view kind = PictureKind(*bytes);
  if (kind.empty()) return file.string() + " is not a PNG or JPEG picture; the application shows only those";
  if (kind != "PNG" && kind != "JPEG") {
    return file.string() + " is a " + std::string(kind) + " picture; the application shows only PNG and JPEG";
  }
  // Reads just the dimensions from the header, to tell a picture that is too large from a damaged
  // one. stb takes the length as an int, hence the size test before the cast. If the header cannot
  // be read, or the size is within the limits, the message about damage follows.
  int width = 0;
  int height = 0;
  int channels = 0;
  if (bytes->size() <= static_cast<std::size_t>(INT32_MAX) &&
      stbi_info_from_memory(span.data(), static_cast<int>(span.size()), &width, &height, &channels) != 0 &&
      !limits.Allows(width, height)) {
    // The division drops the remainder: a limit of 40500000 pixels would be shown as 40
    // megapixels.
    return file.string() + " is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; the application shows pictures of at most " + std::to_string(limits.maxSide) +
           " pixels a side and " + std::to_string(limits.maxPixels / 1000000) + " megapixels";
  }
  return file.string() + " is a damaged " + std::string(kind) + " picture that the application cannot decode";
}

// Holds the state of one check. Name tables, fault list and sequence numbers grow during Run and
// are not reset, so an instance serves a single Run.
class Checker {
 public:
  // The path is made absolute first because a bare "pack.json" has an empty parent path; this way
  // the source folder becomes the current directory.
  Checker(const fs::path& manifestFile, const PackCheckOptions& options)
      : sourceFolder_(fs::absolute(manifestFile).parent_path()), options_(options) {}

  // The order of the calls matters. Pack sets the culture used to lower the words, and Letters and
  // the two Named calls fill the tables that Words looks names up in; moved after Words, they
  // would make valid words look faulty. CheckVideos comes after every section that can queue a
  // video.
  std::vector<PackFault> Run(const Json& manifest) {
    KnownMembers(
        manifest, "",
        {"pack", "listPicture", "homePictures", "texts", "letters", "categories", "mediaItems", "words", "itemGroups"});
    Pack(manifest);
    if (manifest.contains("listPicture")) PictureName(manifest.at("listPicture"), "listPicture");
    if (const Json* home = List(manifest, "homePictures", "homePictures")) {
      if (home->size() > 2) Fault("homePictures", "a pack has at most two home pictures");
      for (std::size_t i = 0; i < home->size(); ++i) PictureName((*home)[i], Item("homePictures", i));
    }
    Texts(manifest);
    Letters(manifest);
    Named(manifest, "categories", "picture", categories_);
    Named(manifest, "mediaItems", "video", mediaItems_);
    Words(manifest);
    Groups(manifest);
    CheckVideos();

    // Sequence numbers were handed out during the walk, so sorting by them moves a video's fault
    // from the end of the list to where the video was named.
    std::stable_sort(faults_.begin(), faults_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PackFault> out;
    for (auto& [order, fault] : faults_) out.push_back(std::move(fault));
    return out;
  }

 private:
  // Takes the next sequence number. FaultAt is for a fault whose number was reserved earlier.
  void Fault(std::string place, std::string message) { FaultAt(next_++, std::move(place), std::move(message)); }
  void FaultAt(std::size_t order, std::string place, std::string message) {
    faults_.emplace_back(order, PackFault{std::move(place), std::move(message)});
  }

  // Every member of object must be one of known.
  void KnownMembers(const Json& object, const std::string& place, std::initializer_list<const char*> known) {
    // Says nothing about a value of another type, since that is reported by IsObject or by the
    // entry points.
    if (!object.is_object()) return;
    for (const auto& [key, value] : object.items()) {
      if (std::find_if(known.begin(), known.end(), [&](const char* k) { return key == k; }) != known.end()) continue;
      Fault(place.empty() ? key : Dot(place, key), "unknown member" + Suggestion(key, known));
    }
  }

  // An object at place, or a fault.
  bool IsObject(const Json& value, const std::string& place) {
    if (value.is_object()) return true;
    Fault(place, std::string("must be an object, not ") + TypeName(value));
    return false;
  }

  // The two failures are reported at different places: an absent member at the object that lacks
  // it (words[2]), a wrong or empty one at the member itself (words[2].text).
  std::optional<std::string> RequiredText(const Json& object, const char* key, const std::string& place) {
    if (!object.contains(key)) {
      Fault(place, std::string("missing \"") + key + "\"");
      return std::nullopt;
    }
    const Json& value = object.at(key);
    // The type test has to come first, because get_ref throws when the value is not a string.
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
      Fault(Dot(place, key), std::string("must be a text that is not empty, not ") +
                                 (value.is_string() ? "an empty text" : TypeName(value)));
      return std::nullopt;
    }
    return value.get<std::string>();
  }

  // A text, null or absent; anything else is a fault.
  std::optional<std::string> OptionalText(const Json& object, const char* key, const std::string& place) {
    if (!object.contains(key) || object.at(key).is_null()) return std::nullopt;
    if (!object.at(key).is_string()) {
      Fault(Dot(place, key), std::string("must be a text or null, not ") + TypeName(object.at(key)));
      return std::nullopt;
    }
    // An empty text is returned as it is, not as nullopt, so a caller that cares has to test for
    // it.
    return object.at(key).get<std::string>();
  }

  // The array under key (place names it), or null when absent or not an array (a fault then).
  const Json* List(const Json& object, const char* key, const std::string& place) {
    // An absent list is no fault here; a caller that requires one must report it, as Words does.
    // The pointer returned leads into the manifest and is valid only as long as that is. An empty
    // array gives a pointer, not null.
    if (!object.is_object() || !object.contains(key)) return nullptr;
    const Json& value = object.at(key);
    if (value.is_array()) return &value;
    Fault(place, std::string("must be an array, not ") + TypeName(value));
    return nullptr;
  }

  // Turns a manifest value into the canonical path of a source file. Because the path is
  // canonical, two spellings of one file, or a link and its target, share one entry in the picture
  // and video results.
  std::optional<fs::path> Source(const Json& name, const std::string& place) {
    if (!name.is_string()) {
      Fault(place, std::string("must be a file name, not ") + TypeName(name));
      return std::nullopt;
    }
    std::string error;
    auto file = ResolveSourceFile(sourceFolder_, name.get<std::string>(), error);
    if (!file) Fault(place, error);
    return file;
  }

  void PictureName(const Json& name, const std::string& place) {
    const auto file = Source(name, place);
    if (!file) return;
    // A picture is decoded the first time its file is met and the outcome kept, with nullopt for a
    // good one. A bad picture named in three places is decoded once but reported three times, once
    // at each place.
    auto [it, fresh] = pictures_.try_emplace(*file);
    if (fresh) it->second = PictureProblem(*file);
    if (it->second) Fault(place, *it->second);
  }

  void PictureMember(const Json& object, const char* key, const std::string& place) {
    if (!object.contains(key)) return Fault(place, std::string("missing \"") + key + "\"");
    PictureName(object.at(key), Dot(place, key));
  }

  // Videos are opened together at the end (CheckVideos); their faults keep their place in the order.
  void VideoName(const Json& name, const std::string& place) {
    const auto file = Source(name, place);
    // The sequence number is reserved now, though the video is opened later. If this video gets 5
    // and the next fault 6, a failure found at the end is still listed before 6.
    if (file) videos_.push_back({next_++, place, *file});
  }

  void VideoMember(const Json& object, const char* key, const std::string& place) {
    if (!object.contains(key)) return Fault(place, std::string("missing \"") + key + "\"");
    VideoName(object.at(key), Dot(place, key));
  }

  // Must run before Words: it sets culture_ from the first language. If the section is absent or
  // not an object, the culture stays invariant.
  void Pack(const Json& manifest) {
    if (!manifest.contains("pack")) return Fault("pack", "missing: the pack's name, idText and versionText");
    const Json& pack = manifest.at("pack");
    if (!IsObject(pack, "pack")) return;
    // These three are also in the list of known members below, so that each gets this message
    // alone and not "unknown member" as well.
    for (const char* computed : {"sizeBytes", "wordCount", "sha256"}) {
      if (pack.contains(computed)) Fault(Dot("pack", computed), "set by the builder; leave it out");
    }
    KnownMembers(pack, "pack",
                 {"name", "idText", "versionText", "description", "author", "languages", "releaseDate", "formatVersion",
                  "homepage", "publishedAt", "sizeBytes", "wordCount", "sha256"});
    for (const char* key : {"name", "idText"}) {
      const auto text = RequiredText(pack, key, "pack");
      if (text && !engine::Path::IsPlainFileName(*text)) {
        Fault(Dot("pack", key), Quoted(*text) +
                                    " must be one plain file name: not \".\" or \"..\", without \"/\" and control "
                                    "characters (the pack's folder is named after it)");
      }
    }
    (void)RequiredText(pack, "versionText", "pack");
    for (const char* key : {"description", "author", "releaseDate", "homepage"}) (void)OptionalText(pack, key, "pack");
    if (const Json* languages = List(pack, "languages", "pack.languages")) {
      for (std::size_t i = 0; i < languages->size(); ++i) {
        const Json& code = (*languages)[i];
        if (!code.is_string() || code.get_ref<const std::string&>().empty()) {
          Fault(Item("pack.languages", i), "must be a language code such as \"es\"");
        } else if (i == 0) {
          culture_ = engine::Culture(code.get<std::string>());
        }
      }
    }
    // The member may be left out. JSON numbers compare by value, so 1.0 passes too, while the text
    // "1" does not.
    if (pack.contains("formatVersion") && pack.at("formatVersion") != 1) {
      Fault("pack.formatVersion", "must be 1, the format this builder writes");
    }
    // The integer test guards the conversion after it and refuses fractions and texts; zero is
    // allowed.
    if (pack.contains("publishedAt") &&
        !(pack.at("publishedAt").is_number_integer() && pack.at("publishedAt").get<std::int64_t>() >= 0)) {
      Fault("pack.publishedAt", "must be a whole number of seconds since 1970");
    }
  }

  void Texts(const Json& manifest) {
    // Stands in for an absent "texts" so that the loops below still run and report each missing
    // key. It is static because texts keeps pointing to it after the declaration.
    static const Json kNone = Json::object();
    const Json* texts = &kNone;
    if (manifest.contains("texts")) {
      // A value of the wrong type gives this one fault instead of a further one for every key.
      if (!IsObject(manifest.at("texts"), "texts")) return;
      texts = &manifest.at("texts");
    }
    std::set<std::string> known;
    for (const wp::PackTextKey& key : wp::kPackTextKeys) known.insert(key.key);
    std::vector<std::string> unknown;
    for (const auto& [key, value] : texts->items()) {
      if (!value.is_string()) Fault(Dot("texts", key), std::string("must be a text, not ") + TypeName(value));
      // An unknown key is not a fault by itself. It is kept only as a possible misspelling of a
      // key found missing below.
      if (!known.contains(key)) unknown.push_back(key);
    }
    // A draft leaves here, after the types of the texts present have been checked but before
    // missing or empty ones are reported.
    if (options_.allowMissingTexts) return;
    for (const wp::PackTextKey& key : wp::kPackTextKeys) {
      const auto it = texts->find(key.key);
      if (it != texts->end() && it->is_string() && !it->get_ref<const std::string&>().empty()) continue;
      // A misspelt key of the manifest is the likely cause.
      std::string hint;
      for (const std::string& typed : unknown) {
        // Suggestion serves as a yes or no test here: with the missing key as its only candidate,
        // a text that is not empty means the typed key is close enough. If several are close, the
        // last one is named.
        if (!Suggestion(typed, std::initializer_list<const char*>{key.key}).empty())
          hint = "; is " + Quoted(typed) + " it?";
      }
      Fault(Dot("texts", key.key), std::string(it == texts->end() ? "missing" : "empty") +
                                       ": the application shows it at " + key.shownAt + hint);
    }
  }

  // Fills letters_ with the place where each letter was first listed. Words depends on it to check
  // spelling.
  void Letters(const Json& manifest) {
    const Json* letters = List(manifest, "letters", "letters");
    if (!letters) return;
    for (std::size_t i = 0; i < letters->size(); ++i) {
      const std::string place = Item("letters", i);
      const Json& letter = (*letters)[i];
      if (!IsObject(letter, place)) continue;
      KnownMembers(letter, place, {"name", "picture", "baseLetter"});
      const auto name = RequiredText(letter, "name", place);
      // The base is looked up before this letter enters the table, so it has to stand earlier in
      // the list and a letter cannot be its own base.
      if (const auto base = OptionalText(letter, "baseLetter", place); base && !base->empty()) {
        if (!letters_.contains(*base)) {
          // Chooses between two messages. With "á" (base "a") listed before "a", the table is
          // still empty but this scan finds "a", so the order is to blame; with no "a" anywhere,
          // the name is.
          const bool later = std::any_of(letters->begin(), letters->end(), [&](const Json& other) {
            return other.is_object() && other.contains("name") && other.at("name") == *base;
          });
          Fault(Dot(place, "baseLetter"),
                later ? "the base letter " + Quoted(*base) + " must be listed before its variants"
                      : "no letter named " + Quoted(*base) + " in letters");
        }
      }
      // emplace leaves an existing entry alone, so after a failure the table still holds the first
      // place, which the message quotes. The other checks for duplicate names work the same way.
      if (name && !letters_.emplace(*name, place).second) {
        Fault(Dot(place, "name"),
              "the letter " + Quoted(*name) + " is listed twice (first at " + letters_[*name] + ")");
      }
      PictureMember(letter, "picture", place);
    }
  }

  // Categories (a picture each) and media items (a video each): names listed once.
  void Named(const Json& manifest, const char* section, const char* media, std::map<std::string, std::string>& names) {
    const Json* items = List(manifest, section, section);
    if (!items) return;
    // The media argument decides both which members are allowed and which check the file gets. The
    // names collected go to the caller's table, which References reads later.
    const bool video = std::string_view(media) == "video";
    for (std::size_t i = 0; i < items->size(); ++i) {
      const std::string place = Item(section, i);
      const Json& item = (*items)[i];
      if (!IsObject(item, place)) continue;
      if (video) {
        KnownMembers(item, place, {"name", "video", "text"});
        (void)OptionalText(item, "text", place);
      } else {
        KnownMembers(item, place, {"name", "picture"});
      }
      const auto name = RequiredText(item, "name", place);
      if (name && !names.emplace(*name, place).second) {
        Fault(Dot(place, "name"), Quoted(*name) + " is listed twice (first at " + names[*name] + ")");
      }
      if (video) {
        VideoMember(item, "video", place);
      } else {
        PictureMember(item, "picture", place);
      }
    }
  }

  void Words(const Json& manifest) {
    const Json* words = List(manifest, "words", "words");
    if (!words || words->empty()) {
      // List returns null both for an absent list and for one of the wrong type. The latter has
      // its fault already, so only an absent or empty list is reported here.
      if (!manifest.contains("words") || (words && words->empty())) Fault("words", "a pack needs at least one word");
      return;
    }
    std::map<std::string, std::string> seen;  // lower-cased text -> place
    for (std::size_t i = 0; i < words->size(); ++i) {
      const std::string place = Item("words", i);
      const Json& word = (*words)[i];
      if (!IsObject(word, place)) continue;
      KnownMembers(word, place, {"text", "picture", "videos", "categories", "mediaItems"});
      if (const auto text = RequiredText(word, "text", place)) Spelling(*text, Dot(place, "text"), seen);
      PictureMember(word, "picture", place);
      if (const Json* videos = List(word, "videos", Dot(place, "videos"))) {
        if (videos->size() > 2) Fault(Dot(place, "videos"), "a word has at most two videos");
        // Videos beyond the second are still checked, so their own faults show in the same run.
        for (std::size_t v = 0; v < videos->size(); ++v) VideoName((*videos)[v], Item(Dot(place, "videos"), v));
      }
      References(word, "categories", categories_, place, "category");
      References(word, "mediaItems", mediaItems_, place, "media item");
    }
  }

  // The word is typed, spelt and practised letter by letter: each of its characters (in lower case,
  // white space aside) must be a letter of the pack, as the application's own new-word check asks.
  void Spelling(const std::string& text, const std::string& place, std::map<std::string, std::string>& seen) {
    // Lowered with the pack's culture, and used both to find duplicates and to look up letters:
    // "Casa" after "casa" counts as the same word.
    const std::string lower = engine::intl::ToLowerSimple(text, culture_);
    if (!seen.emplace(lower, place).second) {
      Fault(place, "the word " + Quoted(text) + " is listed twice (first at " + seen[lower] + ")");
    }
    // Keeps a letter from being reported twice for one word: "banana" in a pack without "a" gives
    // one fault, not three.
    std::set<std::string> missing;
    for (const char32_t c : engine::intl::CodePoints(lower)) {
      if (engine::intl::IsWhiteSpace(c)) continue;
      const std::string letter = engine::intl::FromCodePoint(c);
      // The lookup is exact and goes by single code points. Letters must therefore be listed in
      // lower case to match, and a letter named "ch" does not cover a "c" followed by an "h".
      if (!letters_.contains(letter) && missing.insert(letter).second) {
        Fault(place, Quoted(text) + " holds " + Quoted(letter) + ", which is not a letter of the pack (letters)");
      }
    }
  }

  // Checks a word's references to another section. key is both the member of the word and the name
  // of that section, which is why the message can use it for where the name was sought.
  void References(const Json& word, const char* key, const std::map<std::string, std::string>& known,
                  const std::string& place, const char* what) {
    const Json* names = List(word, key, Dot(place, key));
    if (!names) return;
    // Made anew for each word: a name may not repeat within one word, but many words may share it.
    std::set<std::string> listed;
    for (std::size_t n = 0; n < names->size(); ++n) {
      const std::string at = Item(Dot(place, key), n);
      const Json& name = (*names)[n];
      if (!name.is_string()) {
        Fault(at, std::string("must be a name, not ") + TypeName(name));
        continue;
      }
      const std::string text = name.get<std::string>();
      if (!known.contains(text)) {
        // The lookup above is exact while the suggestion ignores case, so "animals" for a listed
        // "Animals" is a fault that comes with the right hint.
        std::vector<std::string> candidates;
        for (const auto& [candidate, where] : known) candidates.push_back(candidate);
        Fault(at, std::string("no ") + what + " named " + Quoted(text) + " in " + key + Suggestion(text, candidates));
      } else if (!listed.insert(text).second) {
        Fault(at, Quoted(text) + " is listed twice");
      }
    }
  }

  void Groups(const Json& manifest) {
    const Json* groups = List(manifest, "itemGroups", "itemGroups");
    if (!groups) return;
    std::map<std::string, std::string> names;
    for (std::size_t i = 0; i < groups->size(); ++i) {
      const std::string place = Item("itemGroups", i);
      const Json& group = (*groups)[i];
      if (!IsObject(group, place)) continue;
      KnownMembers(group, place, {"name", "members"});
      const auto name = RequiredText(group, "name", place);
      if (name && !names.emplace(*name, place).second) {
        Fault(Dot(place, "name"), Quoted(*name) + " is listed twice (first at " + names[*name] + ")");
      }
      const Json* members = List(group, "members", Dot(place, "members"));
      if (!members) continue;
      // Belongs to one group, so different groups may have members of the same name, while group
      // names must be unique in the pack.
      std::map<std::string, std::string> memberNames;
      for (std::size_t m = 0; m < members->size(); ++m) {
        const std::string at = Item(Dot(place, "members"), m);
        const Json& member = (*members)[m];
        if (!IsObject(member, at)) continue;
        KnownMembers(member, at, {"name", "picture", "video"});
        const auto memberName = RequiredText(member, "name", at);
        if (memberName && !memberNames.emplace(*memberName, at).second) {
          Fault(Dot(at, "name"),
                Quoted(*memberName) + " is listed twice in its group (first at " + memberNames[*memberName] + ")");
        }
        PictureMember(member, "picture", at);
        VideoMember(member, "video", at);
      }
    }
  }

  // Opens every named video with the application's decoder, up to its first picture.
  void CheckVideos() {
    // One entry per file, however often it is named; nullopt means that it plays. try_emplace
    // succeeds only for a file not met before, so files lists each one once.
    std::map<fs::path, std::optional<std::string>> results;
    std::vector<fs::path> files;
    for (const auto& video : videos_) {
      if (results.try_emplace(video.file).second) files.push_back(video.file);
    }
    // Works in batches: with 20 files they start at 0, 8 and 16, and the last holds 4. The
    // decoders of a batch are destroyed at the end of each round, before the next ones are opened,
    // which keeps the number open at once within the limit.
    for (std::size_t start = 0; start < files.size(); start += kVideosAtOnce) {
      std::vector<std::unique_ptr<engine::VideoDecoder>> open;
      for (std::size_t i = start; i < std::min(files.size(), start + kVideosAtOnce); ++i) {
        // All decoders of the batch are created before the first is waited for, so that their
        // openings overlap. Waiting in this loop would open the videos one after another.
        open.push_back(std::make_unique<engine::VideoDecoder>(files[i].string()));
      }
      for (std::size_t i = 0; i < open.size(); ++i) {
        // The decoder reports Ready once it has decoded the first picture, Failed otherwise.
        while (open[i]->status() == engine::VideoDecoder::Status::Opening) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (open[i]->status() == engine::VideoDecoder::Status::Failed) {
          // open counts from the start of the batch, files from the start of the whole list, hence
          // start + i.
          results[files[start + i]] =
              files[start + i].string() + " does not play in the application: " + open[i]->error();
        }
      }
    }
    // Goes through the places, not the files: a bad video used by two words is reported at both,
    // each time under the number reserved for that place.
    for (const auto& video : videos_) {
      if (const auto& problem = results[video.file]) FaultAt(video.order, video.place, *problem);
    }
  }

  // A place that names a video, waiting for CheckVideos. order is its reserved sequence number,
  // and file is the canonical path that the results are keyed by.
  struct Video {
    std::size_t order;
    std::string place;
    fs::path file;
  };

  fs::path sourceFolder_;
  PackCheckOptions options_;
  engine::Culture culture_ = engine::Culture::Invariant();
  // The next sequence number, shared by faults and queued videos so that both sort in the order of
  // the walk.
  std::size_t next_ = 0;
  std::vector<std::pair<std::size_t, PackFault>> faults_;
  std::map<fs::path, std::optional<std::string>> pictures_;  // canonical file -> problem
  std::vector<Video> videos_;
  std::map<std::string, std::string> letters_;     // name -> place
  std::map<std::string, std::string> categories_;  // name -> place
  std::map<std::string, std::string> mediaItems_;  // name -> place
};

}  // namespace

std::vector<PackFault> CheckManifest(const Json& manifest, const fs::path& manifestFile,
                                     const PackCheckOptions& options) {
  // Checker looks members up by key, which works only on an object, so any other value ends here.
  // manifestFile just tells which folder the file names are relative to; it is not read again.
  if (!manifest.is_object()) return {{"manifest", "must be a JSON object"}};
  return Checker(manifestFile, options).Run(manifest);
}

std::vector<PackFault> CheckManifestFile(const fs::path& manifestFile, const PackCheckOptions& options) {
  std::error_code ec;
  // With an error code the call does not throw. A directory or a path that cannot be examined also
  // counts as no such file.
  if (!fs::is_regular_file(manifestFile, ec)) return {{"manifest", "no such file"}};
  const auto text = ReadBytes(manifestFile);
  if (!text) return {{"manifest", "cannot be read"}};
  // Without exceptions a syntax error yields a discarded value, which the next line turns into an
  // ordinary fault.
  const Json manifest = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded() || !manifest.is_object()) return {{"manifest", "is not a JSON object"}};
  return CheckManifest(manifest, manifestFile, options);
}

// Gives one line per fault, such as "pack.json: words[3].text: ...", with no line break at the
// end. An empty list gives an empty text.
std::string FormatFaults(const std::vector<PackFault>& faults, const fs::path& manifestFile) {
  std::string out;
  for (const PackFault& fault : faults) {
    if (!out.empty()) out += "\n";
    out += manifestFile.string() + ": " + fault.place + ": " + fault.message;
  }
  return out;
}

}  // namespace tools
