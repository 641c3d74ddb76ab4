/*
 * Reads the page's image descriptor into a typed request and derives from it the cache file and
 * the download address. A descriptor enters through the AssetRequest reader at the end, which
 * hands its object to read_asset_request; the tag picks one entry of a table of parsers, and the
 * json_record and text readers check the fields. Afterwards every question about a request goes
 * through locate, whose overload for the kind gives one Location, and the public functions each
 * take their part of it. Nothing is kept between calls. The locate overloads do not check texts
 * again, so they count on requests that came through the readers.
 */
#include "commands/dragon/asset_request.hpp"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "commands/dragon/cache_store.hpp"
#include "common/encode.hpp"
#include "common/lower_case.hpp"

namespace pravik::dragon {

// The kinds' bodies as records: the reader of each kind's fields.
constexpr auto json_record(json::tag<ProfileIcon>) {
  return json::record("struct variant AssetRequest::ProfileIcon",
                      json::req("icon_id", &ProfileIcon::icon_id));
}
constexpr auto json_record(json::tag<ChampionIcon>) {
  return json::record("struct variant AssetRequest::ChampionIcon",
                      json::req("champion_key", &ChampionIcon::champion_key));
}
constexpr auto json_record(json::tag<ItemIcon>) {
  return json::record("struct variant AssetRequest::ItemIcon",
                      json::req("item_id", &ItemIcon::item_id));
}
constexpr auto json_record(json::tag<SummonerSpell>) {
  return json::record("struct variant AssetRequest::SummonerSpell",
                      json::req("spell_key", &SummonerSpell::spell_key));
}
constexpr auto json_record(json::tag<ChampionPassive>) {
  return json::record("struct variant AssetRequest::ChampionPassive",
                      json::req("filename", &ChampionPassive::filename));
}
constexpr auto json_record(json::tag<ChampionSpellIcon>) {
  return json::record("struct variant AssetRequest::ChampionSpellIcon",
                      json::req("filename", &ChampionSpellIcon::filename));
}
constexpr auto json_record(json::tag<ChampionSplash>) {
  // The order of the fields here decides which missing one is named: with both absent, the error
  // is about champion_key.
  return json::record("struct variant AssetRequest::ChampionSplash",
                      json::req("champion_key", &ChampionSplash::champion_key),
                      json::req("skin_num", &ChampionSplash::skin_num));
}
constexpr auto json_record(json::tag<ChampionLoading>) {
  return json::record("struct variant AssetRequest::ChampionLoading",
                      json::req("champion_key", &ChampionLoading::champion_key),
                      json::req("skin_num", &ChampionLoading::skin_num));
}
constexpr auto json_record(json::tag<RuneIcon>) {
  return json::record("struct variant AssetRequest::RuneIcon",
                      json::req("rune_path", &RuneIcon::rune_path));
}
constexpr auto json_record(json::tag<CdRankedEmblem>) {
  return json::record("struct variant AssetRequest::CdRankedEmblem",
                      json::req("tier", &CdRankedEmblem::tier));
}
constexpr auto json_record(json::tag<CdRankedMiniCrest>) {
  return json::record("struct variant AssetRequest::CdRankedMiniCrest",
                      json::req("tier", &CdRankedMiniCrest::tier));
}
constexpr auto json_record(json::tag<CdChampionIcon>) {
  return json::record("struct variant AssetRequest::CdChampionIcon",
                      json::req("champion_id", &CdChampionIcon::champion_id));
}
constexpr auto json_record(json::tag<CdChampionSplash>) {
  return json::record("struct variant AssetRequest::CdChampionSplash",
                      json::req("champion_id", &CdChampionSplash::champion_id),
                      json::req("skin_id", &CdChampionSplash::skin_id));
}
constexpr auto json_record(json::tag<CdChampionTile>) {
  return json::record("struct variant AssetRequest::CdChampionTile",
                      json::req("champion_id", &CdChampionTile::champion_id),
                      json::req("skin_id", &CdChampionTile::skin_id));
}
constexpr auto json_record(json::tag<CdGameAsset>) {
  return json::record("struct variant AssetRequest::CdGameAsset",
                      json::req("path", &CdGameAsset::path));
}

namespace {

namespace bj = boost::json;
namespace fs = std::filesystem;

// What a value that is not an object is said to have been expected to be.
constexpr std::string_view request_name = "internally tagged enum AssetRequest";

std::string unknown_kind(std::string_view name) {
  std::string text = "unknown variant `";
  text += name;
  text += "`, expected one of ";
  for (std::size_t i = 0; i < asset_kinds.size(); ++i) {
    if (i > 0) text += ", ";
    text += '`';
    text += asset_kinds[i];
    text += '`';
  }
  return text;
}

// Parses the fields as the alternative at index I. The text is the one sorted_body wrote, not the
// one the page sent, so a position in it would mean nothing to the caller and is left out of the
// error.
template <std::size_t I>
Result<AssetRequest> read_kind(std::string_view body) {
  using Kind = std::variant_alternative_t<I, AssetRequest>;
  auto kind = json::parse<Kind>(body, json::Position::omitted);
  if (!kind) return std::move(kind).take_error();
  return AssetRequest(std::in_place_index<I>, std::move(*kind));
}

using KindReader = Result<AssetRequest> (*)(std::string_view);

template <std::size_t... I>
constexpr std::array<KindReader, sizeof...(I)> kind_readers(std::index_sequence<I...>) {
  return {&read_kind<I>...};
}

constexpr auto readers = kind_readers(std::make_index_sequence<asset_kinds.size()>{});

// The body's members in the byte order of their keys, the tag left out.
std::string sorted_body(const bj::object& object) {
  // Pointers into the caller's object, so sorting moves no values; they are copied once, into the
  // new object below.
  std::vector<const bj::key_value_pair*> members;
  members.reserve(object.size());
  for (const auto& member : object) {
    if (member.key() != "type") members.push_back(&member);
  }
  // With two bad fields, the order of the keys decides which is reported. Sorting makes that
  // independent of how the page wrote them: in {"skin_num":"x","champion_key":1} the error is
  // about champion_key.
  std::sort(members.begin(), members.end(),
            [](const auto* a, const auto* b) { return a->key() < b->key(); });
  // A Boost.JSON object keeps insertion order and serializes in it, so filling it from the sorted
  // list is enough to order the text.
  bj::object body;
  body.reserve(members.size());
  for (const auto* member : members) body.emplace(member->key(), member->value());
  return bj::serialize(body);
}

std::string refused(std::string_view text, std::string_view expected) {
  return "invalid value: " + json::describe(bj::value(bj::string_view(text))) + ", expected " +
         std::string(expected);
}

// Why a text may not stand in a descriptor, if it may not.
std::optional<std::string> text_refusal(std::string_view text) {
  // Searched over the whole view, since a text from JSON may hold NUL in its middle.
  if (text.find('\0') != std::string_view::npos) return refused(text, "a text without NUL bytes");
  std::size_t start = 0;
  for (;;) {
    // No further slash gives npos, which min turns into the end of the text, so the last piece
    // passes the same check as the others. Whole pieces are compared: "a/../b" is refused at its
    // second piece, while "a..b" passes. An empty text is a single empty piece and passes.
    const std::size_t end = std::min(text.find('/', start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    if (piece == "." || piece == "..") {
      return refused(text, "a path without \".\" or \"..\" pieces");
    }
    if (end == text.size()) return std::nullopt;
    // After a trailing slash this equals the size; find and substr both accept that, and one last
    // empty piece is looked at.
    start = end + 1;
  }
}

// "a/b" with each piece between the slashes percent-encoded.
std::string url_text(std::string_view text) {
  // Slashes are copied rather than encoded, and empty pieces are kept, so the address has the same
  // slashes as the text.
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    out += encode(text.substr(start, end - start));
    if (end == text.size()) return out;
    out += '/';
    start = end + 1;
  }
}

// Chooses the cache directory in cache_path; versioned also makes is_versioned true.
enum class Area { versioned, static_cdn, mirror };

// One row of the table of kinds: the file's area, folder and name, the source and its path.
struct Location {
  // The locate overloads fill this by position, so the order of the fields matters. The folder is
  // only a view and must point at a literal; file and path own their text.
  Area area;
  std::string_view folder;
  std::string file;
  StaticService service;
  std::string path;
};

// flat makes the cache name and url the address from the same text. An AssetText may flatten to
// nothing, so the overloads add an extension or a number to it; an AssetFileName is used bare,
// because its reader has refused such texts.
std::string flat(const AssetText& t) {
  return flatten_path_component(t.text);
}
std::string flat(const AssetFileName& t) {
  return flatten_path_component(t.text);
}
std::string url(const AssetText& t) {
  return url_text(t.text);
}
std::string url(const AssetFileName& t) {
  return url_text(t.text);
}

// Relative to the plugins prefix, so it has to pass through mirror to become a path.
constexpr std::string_view game_data = "rcp-be-lol-game-data/global/default/";

std::string cdn(std::string_view version, std::string_view rest) {
  return paths::versioned_image_prefix(version) + std::string(rest);
}
std::string cdn_static(std::string_view rest) {
  return std::string(paths::static_image_prefix) + std::string(rest);
}
std::string mirror(std::string_view rest) {
  return std::string(paths::plugins_prefix) + std::string(rest);
}

// Icon 29 becomes the file "29.png" in "profileicon", and its address ends in
// "profileicon/29.png". The version goes into the address only.
Location locate(const ProfileIcon& r, std::string_view v) {
  const std::string id = std::to_string(r.icon_id);
  return {Area::versioned, "profileicon", id + ".png", StaticService::ddragon,
          cdn(v, "profileicon/" + id + ".png")};
}
Location locate(const ChampionIcon& r, std::string_view v) {
  return {Area::versioned, "champion", flat(r.champion_key) + ".png", StaticService::ddragon,
          cdn(v, "champion/" + url(r.champion_key) + ".png")};
}
Location locate(const ItemIcon& r, std::string_view v) {
  const std::string id = std::to_string(r.item_id);
  return {Area::versioned, "item", id + ".png", StaticService::ddragon,
          cdn(v, "item/" + id + ".png")};
}
Location locate(const SummonerSpell& r, std::string_view v) {
  return {Area::versioned, "spell", flat(r.spell_key) + ".png", StaticService::ddragon,
          cdn(v, "spell/" + url(r.spell_key) + ".png")};
}
Location locate(const ChampionPassive& r, std::string_view v) {
  return {Area::versioned, "passive", flat(r.filename), StaticService::ddragon,
          cdn(v, "passive/" + url(r.filename))};
}
// Shares the "spell" folder with SummonerSpell. Spell key "X" and file name "X.png" meet in one
// cache file, and their addresses agree as well.
Location locate(const ChampionSpellIcon& r, std::string_view v) {
  return {Area::versioned, "spell", flat(r.filename), StaticService::ddragon,
          cdn(v, "spell/" + url(r.filename))};
}
Location locate(const ChampionSplash& r, std::string_view) {
  const std::string skin = std::to_string(r.skin_num);
  return {Area::static_cdn, "splash", flat(r.champion_key) + "_" + skin + ".jpg",
          StaticService::ddragon,
          cdn_static("champion/splash/" + url(r.champion_key) + "_" + skin + ".jpg")};
}
Location locate(const ChampionLoading& r, std::string_view) {
  const std::string skin = std::to_string(r.skin_num);
  return {Area::static_cdn, "loading", flat(r.champion_key) + "_" + skin + ".jpg",
          StaticService::ddragon,
          cdn_static("champion/loading/" + url(r.champion_key) + "_" + skin + ".jpg")};
}
// The folders of the rune path become part of one file name: "A/B/c.png" is cached as "A_B_c.png",
// while the address keeps the slashes.
Location locate(const RuneIcon& r, std::string_view) {
  return {Area::static_cdn, "perk-images", flat(r.rune_path), StaticService::ddragon,
          cdn_static("perk-images/Styles/" + url(r.rune_path))};
}
Location locate(const CdRankedEmblem& r, std::string_view) {
  // Lower-cased before both uses, so "GOLD" and "gold" share one file and one address.
  const AssetText tier{lower_case(r.tier.text)};
  return {Area::mirror, "ranked-emblems", flat(tier) + ".png", StaticService::cdragon,
          mirror("rcp-fe-lol-shared-components/global/default/" + url(tier) + ".png")};
}
Location locate(const CdRankedMiniCrest& r, std::string_view) {
  const AssetText tier{lower_case(r.tier.text)};
  return {Area::mirror, "ranked-mini-crests", flat(tier) + ".svg", StaticService::cdragon,
          mirror("rcp-fe-lol-static-assets/global/default/images/ranked-mini-crests/" + url(tier) +
                 ".svg")};
}
Location locate(const CdChampionIcon& r, std::string_view) {
  const std::string id = std::to_string(r.champion_id);
  return {Area::mirror, "champion-icons", id + ".png", StaticService::cdragon,
          mirror(std::string(game_data) + "v1/champion-icons/" + id + ".png")};
}
// The underscore keeps pairs apart: champion 1 with skin 11 gives "1_11.jpg" and champion 11 with
// skin 1 gives "11_1.jpg", where bare digits would give "111.jpg" for both. The address uses a
// folder per champion instead.
Location locate(const CdChampionSplash& r, std::string_view) {
  const std::string id = std::to_string(r.champion_id);
  const std::string skin = std::to_string(r.skin_id);
  return {Area::mirror, "champion-splashes", id + "_" + skin + ".jpg", StaticService::cdragon,
          mirror(std::string(game_data) + "v1/champion-splashes/" + id + "/" + skin + ".jpg")};
}
Location locate(const CdChampionTile& r, std::string_view) {
  const std::string id = std::to_string(r.champion_id);
  const std::string skin = std::to_string(r.skin_id);
  return {Area::mirror, "champion-tiles", id + "_" + skin + ".jpg", StaticService::cdragon,
          mirror(std::string(game_data) + "v1/champion-tiles/" + id + "/" + skin + ".jpg")};
}
Location locate(const CdGameAsset& r, std::string_view) {
  std::string_view path = r.path.text;
  // Leading slashes go, so "/v1/x.png" and "v1/x.png" have one address. The file name needs no
  // such step, as flattening drops empty pieces. For a text of slashes alone, min keeps the count
  // within the view.
  path.remove_prefix(std::min(path.find_first_not_of('/'), path.size()));
  return {Area::mirror, "game-asset", flat(r.path), StaticService::cdragon,
          mirror(std::string(game_data) + url_text(path))};
}

// Every alternative needs its own overload above. A kind without one would still compile, since it
// converts to AssetRequest, and would call this function again without end.
Location locate(const AssetRequest& request, std::string_view version) {
  return std::visit([&](const auto& kind) { return locate(kind, version); }, request);
}

}  // namespace

Result<AssetRequest> read_asset_request(const bj::object& object) {
  const bj::value* tag = object.if_contains("type");
  if (tag == nullptr) return fail("missing field `type`");
  if (!tag->is_string()) return fail(json::invalid_type(*tag, "variant identifier"));
  const std::string_view name = tag->get_string();
  const auto* kind = std::find(asset_kinds.begin(), asset_kinds.end(), name);
  if (kind == asset_kinds.end()) return fail(unknown_kind(name));
  // The position of the name is the index of its parser. Fields are read only now, so a bad tag is
  // reported before any bad field.
  return readers[std::size_t(kind - asset_kinds.begin())](sorted_body(object));
}

// Splits at both kinds of slash, so the result is a single name that can be neither "." nor "..".
// For example, /a\..//b.png has the pieces "", "a", "..", "" and "b.png", and gives "a_b.png".
std::string flatten_path_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // The bound is inclusive so that an empty text or a trailing separator yields a last empty
  // piece, which is dropped; after the last piece start is one past the size and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (!piece.empty() && piece != "." && piece != "..") {
      if (!out.empty()) out += '_';
      out += piece;
    }
    start = end + 1;
  }
  return out;
}

// The empty version affects only the address, which is not used here. The same file therefore
// stands for a versioned image whatever the version.
fs::path cache_path(const AssetRequest& request, const fs::path& root) {
  Location where = locate(request, "");
  fs::path area;
  switch (where.area) {
    case Area::versioned:
      area = versioned_dir(root);
      break;
    case Area::static_cdn:
      area = static_dir(root);
      break;
    case Area::mirror:
      area = cdragon_dir(root);
      break;
  }
  // Joining a path that begins with "/" would discard the root; the file name holds no slash, so
  // the result stays below the area.
  return area / where.folder / where.file;
}

bool is_versioned(const AssetRequest& request) {
  return locate(request, "").area == Area::versioned;
}

AssetSource remote_source(const AssetRequest& request, std::string_view version) {
  Location where = locate(request, version);
  return {where.service, std::move(where.path)};
}

// Builds the path first, then lets static_url put the origin before it; its error is passed on
// unchanged.
Result<std::string> remote_url(const AssetRequest& request, std::string_view version) {
  const AssetSource source = remote_source(request, version);
  return static_url(source.service, source.path);
}

}  // namespace pravik::dragon

namespace pravik::json {

// The text is written to out before it is checked, so after a false return out may hold a refused
// text and must not be used.
bool Reader<dragon::AssetText>::read(Cursor& c, dragon::AssetText& out) {
  if (!c.read(out.text)) return false;
  if (auto why = dragon::text_refusal(out.text)) return c.fail(std::move(*why));
  return true;
}

bool Reader<dragon::AssetFileName>::read(Cursor& c, dragon::AssetFileName& out) {
  if (!c.read(out.text)) return false;
  if (auto why = dragon::text_refusal(out.text)) return c.fail(std::move(*why));
  // Catches what the piece check lets through: "", "/" and "//" have only empty pieces, and .\. is
  // one piece there but flattens to nothing.
  if (dragon::flatten_path_component(out.text).empty()) {
    return c.fail(dragon::refused(out.text, "a path that names a file"));
  }
  return true;
}

bool Reader<dragon::AssetRequest>::read(Cursor& c, dragon::AssetRequest& out) {
  if (c.peek() != Cursor::Next::object) return c.invalid_type(dragon::request_name);
  // The tag may stand anywhere among the keys, so the whole object is read into memory before the
  // kind is known. The peek above makes get_object valid; out is assigned only on success.
  boost::json::value value;
  if (!c.value(value)) return false;
  auto request = dragon::read_asset_request(value.get_object());
  if (!request) return c.fail(std::move(request).error());
  out = std::move(*request);
  return true;
}

}  // namespace pravik::json
