// Rune trees and the flat rune list: the document read strictly, rows unwrapped, absent
// descriptions left out of the written JSON (never null), the flat list built from the trees in
// order, and both commands end to end through the fake CDN sharing one cache file that holds
// only the trees.
#include "commands/dragon/runes.hpp"

#include "lists_fixture.hpp"

namespace pravik::dragon::test {
namespace {

using Trees = std::vector<RuneTreeFull>;

// Each document goes through the same steps as in the commands: strict parse into raw trees,
// rune_trees_from to unwrap the rows, then flat_runes over the result. Both results are compared
// as text, so member order counts too: a tree is written id, name, icon, slots, while a rune or a
// flat entry has icon before name.
TEST(RuneDocument, TreesKeepTheirOrderAndRowsLoseTheirWrapper) {
  struct Case {
    std::string_view what;
    std::string_view document;
    std::string_view trees;  // as written
    std::string_view flat;
  };
  // In the first case tree 8100 has rows of two and one runes and tree 8000 one row of one, so the
  // flat list has 2 + 4 = 6 entries: 8100, 8112, 8128, 8126, 8000, 8005. Each tree comes just
  // before its own runes. Rune 8128 has a null shortDesc, which is read like a missing one and so
  // is not written.
  const Case cases[] = {
      {"two trees, rows and runes in document order, undeclared members skipped",
       R"([{"id":8100,"key":"Domination","icon":"perk-images/Styles/7200_Domination.png",)"
       R"("name":"Domination","slots":[{"runes":[{"id":8112,"key":"Electrocute",)"
       R"("icon":"e.png","name":"Electrocute","shortDesc":"<b>burst</b>","longDesc":"long"},)"
       R"({"id":8128,"icon":"d.png","name":"Dark Harvest","shortDesc":null}]},)"
       R"({"runes":[{"id":8126,"icon":"c.png","name":"Cheap Shot","longDesc":"only long"}]}]},)"
       R"({"id":8000,"icon":"p.png","name":"Precision","slots":[{"runes":[{"id":8005,)"
       R"("icon":"a.png","name":"Press the Attack"}],"extra":[1]}]}])",
       R"([{"id":8100,"name":"Domination","icon":"perk-images/Styles/7200_Domination.png",)"
       R"("slots":[[{"id":8112,"icon":"e.png","name":"Electrocute","shortDesc":"<b>burst</b>",)"
       R"("longDesc":"long"},{"id":8128,"icon":"d.png","name":"Dark Harvest"}],)"
       R"([{"id":8126,"icon":"c.png","name":"Cheap Shot","longDesc":"only long"}]]},)"
       R"({"id":8000,"name":"Precision","icon":"p.png","slots":[[{"id":8005,"icon":"a.png",)"
       R"("name":"Press the Attack"}]]}])",
       R"([{"id":8100,"icon":"perk-images/Styles/7200_Domination.png","name":"Domination"},)"
       R"({"id":8112,"icon":"e.png","name":"Electrocute","shortDesc":"<b>burst</b>",)"
       R"("longDesc":"long"},{"id":8128,"icon":"d.png","name":"Dark Harvest"},)"
       R"({"id":8126,"icon":"c.png","name":"Cheap Shot","longDesc":"only long"},)"
       R"({"id":8000,"icon":"p.png","name":"Precision"},{"id":8005,"icon":"a.png",)"
       R"("name":"Press the Attack"}])"},
      {"a tree without rows stands alone; an empty row adds nothing",
       R"([{"id":1,"icon":"i","name":"A","slots":[]},{"id":2,"icon":"j","name":"B",)"
       R"("slots":[{"runes":[]}]}])",
       R"([{"id":1,"name":"A","icon":"i","slots":[]},{"id":2,"name":"B","icon":"j","slots":[[]]}])",
       R"([{"id":1,"icon":"i","name":"A"},{"id":2,"icon":"j","name":"B"}])"},
      {"no trees", "[]", "[]", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = json::parse<std::vector<RuneTreeRaw>>(c.document);
    ASSERT_TRUE(document) << document.error();
    // The raw document is moved from here, so it must not be used afterwards. The trees stay whole
    // because flat_runes and the read-back comparison below both need them.
    const Trees trees = rune_trees_from(std::move(*document));
    EXPECT_EQ(json::to_text(trees), c.trees);
    EXPECT_EQ(json::to_text(flat_runes(trees)), c.flat);
    // What is written reads back as the same trees.
    auto again = json::parse<Trees>(c.trees);
    // The written form is also the form of the cache file, so it has to be readable by the same
    // strict reader. A member written under a name the reader does not know would show up here.
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(*again, trees);
  }
}

// A document that is accepted makes reason() return "<read>", which equals none of the expected
// texts, so a reader that became too lenient fails the case instead of passing unnoticed.
TEST(RuneDocument, AnyBadTreeOrRuneRefusesTheWholeDocument) {
  // A complete rune, so the case that puts it straight into an array row can fail only because the
  // row is not an object with a "runes" member.
  const std::string rune = R"({"id":8112,"icon":"e.png","name":"Electrocute"})";
  struct Case {
    std::string document;
    std::string_view reason;
  };
  // Numbers are not converted: 12.5 and the text "8000" are both refused as an id. A declared
  // member given twice is refused as well, even for an optional one such as longDesc, while an
  // undeclared member would simply be skipped.
  const Case cases[] = {
      {R"([{"id":12.5,"icon":"i","name":"A","slots":[]}])",
       "invalid type: floating point `12.5`, expected i64"},
      {R"([{"id":"8000","icon":"i","name":"A","slots":[]}])",
       "invalid type: string \"8000\", expected i64"},
      {R"([{"id":null,"icon":"i","name":"A","slots":[]}])", "invalid type: null, expected i64"},
      // The first missing key in the document's order: id, icon, name, slots.
      {R"([{"name":"A","slots":[]}])", "missing field `id`"},
      {R"([{"id":1,"slots":[]}])", "missing field `icon`"},
      {R"([{"id":1,"icon":"i","name":"A"}])", "missing field `slots`"},
      {R"([{"id":1,"icon":"i","name":"A","slots":[{}]}])", "missing field `runes`"},
      {R"([{"id":1,"icon":"i","name":"A","slots":[[)" + rune + "]]}]",
       "invalid type: a sequence, expected struct RuneSlot"},
      {R"([{"id":1,"icon":"i","name":"A","slots":[{"runes":[{"id":2,"name":"R"}]}]}])",
       "missing field `icon`"},
      {R"([{"id":1,"icon":"i","name":"A","slots":[{"runes":[{"id":2,"icon":"x","name":"R",)"
       R"("shortDesc":5}]}]}])",
       "invalid type: integer `5`, expected a string"},
      {R"([{"id":1,"id":2,"icon":"i","name":"A","slots":[]}])", "duplicate field `id`"},
      {R"([{"id":1,"icon":"i","name":"A","slots":[{"runes":[{"id":2,"icon":"x","name":"R",)"
       R"("longDesc":"a","longDesc":"b"}]}]}])",
       "duplicate field `longDesc`"},
      {R"({"id":1,"icon":"i","name":"A","slots":[]})", "invalid type: a map, expected a sequence"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(reason<std::vector<RuneTreeRaw>>(c.document), c.reason);
  }
  // The cache file's trees name their first missing key in their own order: id, name, icon.
  EXPECT_EQ(reason<Trees>(R"([{"id":1,"slots":[]}])"), "missing field `name`");
  // The same tree with only id and slots is refused for `icon` when read from the CDN and for
  // `name` when read from the cache file. With the name filled in, the cache reader moves on to
  // `icon`.
  EXPECT_EQ(reason<Trees>(R"([{"id":1,"name":"A","slots":[]}])"), "missing field `icon`");
}

// Builds on the version.txt that ListTest::SetUp writes: the recorded version already matches the
// CDN's, so a file that a test puts into the versioned cache is not cleared before the command
// reads it.
class RuneList : public ListTest {
 protected:
  fs::path trees_path() const { return root_ / rune_trees_file; }
  // The version in this path has to stay the one SetUp records and the fake CDN announces.
  // Otherwise the request counts and the overrides below would refer to a path the commands never
  // ask for.
  static constexpr std::string_view document_path = "/cdn/14.23.1/data/en_US/runesReforged.json";
};

// The trees are asked for first and the flat list second on the same state, so the flat list has
// to come from what the first command left behind.
TEST_F(RuneList, BothCommandsShareOneDownloadAndOneFileOfTrees) {
  auto state = make_state();
  const std::string trees = call(dd_get_rune_trees(*state, runtime()));
  // A failure comes back from call() as a text starting with "error". A good answer is a JSON
  // array and starts with a bracket, so the two cannot be confused.
  ASSERT_FALSE(trees.starts_with("error")) << trees;
  // tree() lists a directory with a trailing slash and a file as name=content, so this also checks
  // that the stored bytes are exactly the command's answer. The file name is spelled out here
  // rather than taken from rune_trees_file, so changing the constant is noticed.
  EXPECT_EQ(versioned_tree(),
            (std::vector<std::string>{"ddragon/versioned/",
                                      "ddragon/versioned/rune_trees.json=" + trees}));
  EXPECT_TRUE(trees.starts_with(
      R"([{"id":8000,"name":"Precision","icon":"perk-images/Styles/7201_Precision.png",)"
      R"("slots":[[{"id":8005,"icon":"perk-images/Styles/Precision/PresstheAttack/)"
      R"(PresstheAttack.png","name":"Press the Attack","shortDesc":"Press the Attack: a <b>test)"
      R"(</b> rune of the Precision path.","longDesc":"Press the Attack grants )"
      R"(<lol-uikit-tooltipped-keyword key='LinkTooltip_Description_Adaptive'>adaptive)"
      R"(</lol-uikit-tooltipped-keyword> power.<br><br><rules>Made for the PRAVIK tests.</rules>"},)"))
      << trees;

  const std::string flat = call(dd_get_runes(*state, runtime()));
  // Counted after both commands, so one request means that the second command made none.
  EXPECT_EQ(requests(document_path), 1u);
  auto read_trees = json::parse<Trees>(trees);
  ASSERT_TRUE(read_trees) << read_trees.error();
  // The expected list is computed from the first command's answer, so the two commands must agree
  // on the same data.
  EXPECT_EQ(flat, json::to_text(flat_runes(*read_trees)));
  auto runes = json::parse<std::vector<RuneInfo>>(flat);
  ASSERT_TRUE(runes) << runes.error();
  // Five trees: Precision has four keystones, the others three, every tree three rows of three.
  EXPECT_EQ(runes->size(), 5u + 13u + 4u * 12u);
  // A tree's entry has no description, whereas the runes served by the fake CDN do have one, so a
  // missing short_desc picks out the trees, in list order.
  std::vector<std::int64_t> tree_ids;
  for (const auto& r : *runes) {
    if (!r.short_desc) tree_ids.push_back(r.id);
  }
  EXPECT_EQ(tree_ids, (std::vector<std::int64_t>{8000, 8100, 8200, 8300, 8400}));
  // Entry 0 is the Precision tree and entries 1 to 13 are its runes, so the second tree starts at
  // 14.
  EXPECT_EQ(runes->at(14), (RuneInfo{8100, "perk-images/Styles/7200_Domination.png", "Domination",
                                     std::nullopt, std::nullopt}));
  EXPECT_TRUE(flat.starts_with(R"([{"id":8000,"icon":"perk-images/Styles/7201_Precision.png",)"
                               R"("name":"Precision"},{"id":8005,)"))
      << flat;
  // The flat list is never stored.
  EXPECT_EQ(versioned_tree().size(), 2u);
  EXPECT_EQ(reports(), std::vector<Report>{});
}

// The reverse order of the test above: the flat command comes first and must store the trees, not
// its own answer, for the second command to find.
TEST_F(RuneList, TheFlatListFillsTheCacheForTheTrees) {
  auto state = make_state();
  const std::string flat = call(dd_get_runes(*state, runtime()));
  ASSERT_FALSE(flat.starts_with("error")) << flat;
  const std::string trees = call(dd_get_rune_trees(*state, runtime()));
  EXPECT_EQ(read(trees_path()), trees);
  EXPECT_EQ(requests(document_path), 1u);
}

TEST_F(RuneList, DamagedFileIsDownloadedAgain) {
  // Valid JSON, but without `slots`, so it is the strict reader that refuses the file and not the
  // JSON syntax.
  const std::string damaged = R"([{"id":8000,"name":"Precision","icon":"p.png"}])";
  write(trees_path(), damaged);
  auto state = make_state();
  // The reader's own error is put into the expected text, so the test follows changes of its
  // wording and checks only the sentence around it.
  const std::string message = "cache parse failed for rune_trees.json (" +
                              json::parse<Trees>(damaged).error() + "); refetching";
  std::string err;
  const std::string flat = call(dd_get_runes(*state, runtime()), err);
  ASSERT_FALSE(flat.starts_with("error")) << flat;
  // Standard error gets the message with a prefix and a line end, while the report carries the
  // bare message under "dragon". The command itself succeeds, since a damaged cache file can be
  // replaced.
  EXPECT_EQ(err, "[dragon] " + message + "\n");
  EXPECT_EQ(reports(), (std::vector<Report>{{"dragon", message}}));
  EXPECT_EQ(requests(document_path), 1u);
  // The file now holds the downloaded trees in place of the damaged text, and the trees command
  // answers with exactly that.
  EXPECT_EQ(call(dd_get_rune_trees(*state, runtime())), read(trees_path()));
}

TEST_F(RuneList, MalformedDocumentFailsBothCommandsUnderTheirOwnNames) {
  // The first tree is good and the second has a fractional id, so the checks below also show that
  // the readable part is neither returned nor stored.
  const std::string body = R"([{"id":8000,"icon":"p.png","name":"Precision","slots":[]},)"
                           R"({"id":12.5,"icon":"d.png","name":"Domination","slots":[]}])";
  override_path(document_path, {{"status", 200}, {"bodyText", body}});
  auto state = make_state();
  // The text says "rune trees" for both commands because they share one download. Only the name
  // each failure is reported under tells them apart.
  const std::string expected =
      parse_failure<std::vector<RuneTreeRaw>>("rune trees", ddragon_url(document_path), body);
  EXPECT_EQ(call(dd_get_rune_trees(*state, runtime())), "error: " + expected);
  EXPECT_EQ(call(dd_get_runes(*state, runtime())), "error: " + expected);
  EXPECT_EQ(reports(),
            (std::vector<Report>{{"dd_get_rune_trees", expected}, {"dd_get_runes", expected}}));
  EXPECT_EQ(requests(document_path), 2u);  // nothing kept, so each call tries again
  // An empty list means that not even the versioned directory was created.
  EXPECT_EQ(versioned_tree(), std::vector<std::string>{});
}

}  // namespace
}  // namespace pravik::dragon::test
