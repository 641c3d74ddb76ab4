#pragma once
// Champion-select cases of data/champ_select: documents as a League Client sends them
// ("phase", optional "gameflow", "session", optional "pickable") and the expected snapshot text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/champ_select/documents.hpp"
#include "json/strict.hpp"

namespace pravik::champ_select::testing {

inline const char* const fixture_cases[] = {"ranked_draft", "spectator", "aram_no_pick",
                                            "duplicate_picks", "bots_locked_in"};

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::filesystem::path fixture_dir() {
  const char* source = std::getenv("PRAVIK_TEST_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "data" / "champ_select";
}

inline boost::json::object fixture(const std::string& name) {
  auto doc = json::parse_strict(read_text(fixture_dir() / (name + ".json")));
  EXPECT_TRUE(doc.has_value()) << name << ": " << (doc ? "" : doc.error());
  if (!doc || !doc->is_object()) return {};
  return doc->get_object();
}

// The expected compact text, without the file's final line break.
inline std::string expected_text(const std::string& name) {
  std::string text = read_text(fixture_dir() / (name + ".expected.json"));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Applies the documents in the order a fresh champion select reads them.
inline ChampSelectSnapshot apply_documents(const std::string& phase,
                                           const boost::json::value* gameflow,
                                           const boost::json::value& session,
                                           const boost::json::value* pickable) {
  ChampSelectSnapshot s;
  s.phase = phase;
  if (gameflow != nullptr) apply_gameflow_value(*gameflow, s);
  apply_session_value(session, s);
  if (pickable != nullptr) {
    s.pickable_champion_ids = champion_ids(*pickable);
    s.retain_local_availability();
  }
  return s;
}

}  // namespace pravik::champ_select::testing
