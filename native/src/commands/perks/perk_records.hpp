#pragma once
// The rune page records: what the page asks for, what the command answers, and the two documents
// of the League Client it reads. Every reader also takes the record as a JSON array of its values
// in declared order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/strict.hpp"

namespace pravik::perks {

// The page sent under "args".
struct ApplyRunePageArgs {
  std::string name;  // the page sends "PRAVIK — {champion}"
  std::int32_t primary_style_id = 0;
  std::int32_t sub_style_id = 0;
  std::vector<std::int32_t> selected_perk_ids;  // in page order; the client judges them
};
constexpr auto json_record(json::tag<ApplyRunePageArgs>) {
  return json::record("struct ApplyRunePageArgs", json::Form::object_or_array,
                      json::req("name", &ApplyRunePageArgs::name),
                      json::req("primaryStyleId", &ApplyRunePageArgs::primary_style_id),
                      json::req("subStyleId", &ApplyRunePageArgs::sub_style_id),
                      json::req("selectedPerkIds", &ApplyRunePageArgs::selected_perk_ids));
}

enum class ApplyStatus { created, edited, skipped, nofreeslot };

struct ApplyRunePageResult {
  std::optional<std::int64_t> page_id;  // none only with nofreeslot
  ApplyStatus status = ApplyStatus::created;

  bool operator==(const ApplyRunePageResult&) const = default;
};
constexpr auto json_record(json::tag<ApplyRunePageResult>) {
  return json::record("struct ApplyRunePageResult",
                      json::opt("pageId", &ApplyRunePageResult::page_id),
                      json::def("status", &ApplyRunePageResult::status));
}

// One page of the client's list, also the answer to a creation.
struct PerkPage {
  std::int64_t id = 0;
  std::string name;
  std::int32_t primary_style_id = 0;
  std::int32_t sub_style_id = 0;
  std::vector<std::int32_t> selected_perk_ids;
  bool current = false;
  bool is_deletable = false;
  bool is_editable = false;
};
constexpr auto json_record(json::tag<PerkPage>) {
  return json::record(
      "struct PerkPage", json::Form::object_or_array, json::req("id", &PerkPage::id),
      json::req("name", &PerkPage::name), json::req("primaryStyleId", &PerkPage::primary_style_id),
      json::req("subStyleId", &PerkPage::sub_style_id),
      json::req("selectedPerkIds", &PerkPage::selected_perk_ids),
      json::def("current", &PerkPage::current), json::def("isDeletable", &PerkPage::is_deletable),
      json::def("isEditable", &PerkPage::is_editable));
}

struct PerkInventory {
  std::int32_t owned_page_count = 0;
  bool can_add_custom_page = false;
};
constexpr auto json_record(json::tag<PerkInventory>) {
  return json::record("struct PerkInventory", json::Form::object_or_array,
                      json::def("ownedPageCount", &PerkInventory::owned_page_count),
                      json::def("canAddCustomPage", &PerkInventory::can_add_custom_page));
}

}  // namespace pravik::perks

namespace pravik::json {

// The status is written as its name.
template <>
struct Writer<perks::ApplyStatus> {
  static bj::value write(perks::ApplyStatus status);
};

}  // namespace pravik::json
