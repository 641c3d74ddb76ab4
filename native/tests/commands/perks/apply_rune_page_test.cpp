// The rune page apply: its records, the content hash, and whole applies against the fake League
// Client, whose log shows every request and body; several applies at once, a stalled client and
// aborted applies, each with the lock handed on.
#include "commands/perks/apply_rune_page.hpp"

#include <gtest/gtest.h>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/lcu/endpoints.hpp"
#include "commands/perks/content_hash.hpp"
#include "json/strict.hpp"
#include "league_client.hpp"
#include "net/async_mutex.hpp"
#include "net/runtime.hpp"

namespace pravik::perks {
namespace {

namespace asio = boost::asio;
namespace bj = boost::json;
using namespace std::chrono_literals;
using Requests = std::vector<std::string>;

// "PRAVIK — Ahri", the em dash as its UTF-8 bytes.
constexpr std::string_view ahri = "PRAVIK \xE2\x80\x94 Ahri";

// The values follow the order of the record's fields: name, primary style, sub style, perks. The
// fifth and sixth perks, 8224 and 8210, are the pair a later test swaps.
ApplyRunePageArgs electrocute() {
  return {std::string(ahri), 8100, 8200, {8112, 8126, 8137, 8135, 8224, 8210, 5008, 5008, 5011}};
}
// Has the same name and primary style as electrocute() and differs in the sub style and the fifth
// and sixth perks. That is enough for it to count as other content.
ApplyRunePageArgs precision_second() {
  return {std::string(ahri), 8100, 8000, {8112, 8126, 8137, 8135, 9111, 9104, 5008, 5008, 5011}};
}

// The body a rewrite or creation must send for these arguments.
std::string page_body_text(const ApplyRunePageArgs& a) {
  // Built by hand and not with the serializer under test, so that key order and the absence of
  // blanks are really checked. The name is copied in unescaped and must not contain a quote,
  // backslash or control character.
  std::string perks;
  for (const auto id : a.selected_perk_ids)
    perks += (perks.empty() ? "" : ",") + std::to_string(id);
  return "{\"name\":\"" + a.name + "\",\"primaryStyleId\":" + std::to_string(a.primary_style_id) +
         ",\"selectedPerkIds\":[" + perks + "],\"subStyleId\":" + std::to_string(a.sub_style_id) +
         "}";
}

std::string text_of(const Result<ApplyRunePageResult>& r) {
  return r ? json::to_text(*r) : "error: " + r.error();
}

// A page as the client lists it.
bj::object page(std::int64_t id, std::string_view name, bool editable) {
  // The styles and perks differ from those of both argument sets, so a page that was rewritten can
  // be told from one left alone. "current" is not given, since a reader may do without it.
  return {{"id", id},
          {"name", name},
          {"primaryStyleId", 8000},
          {"subStyleId", 8100},
          {"selectedPerkIds", bj::array{8005, 9111, 9104, 8299, 8126, 8135, 5005, 5008, 5011}},
          {"isDeletable", editable},
          {"isEditable", editable}};
}

constexpr std::string_view pages_path = "/lol-perks/v1/pages";
// These have the form in which requests() lists the log, method and path, so a whole apply can be
// compared as one list.
const std::string get_pages = "GET /lol-perks/v1/pages";
const std::string get_inventory = "GET /lol-perks/v1/inventory";
const std::string post_page = "POST /lol-perks/v1/pages";
const std::string select_page = "PUT /lol-perks/v1/currentpage";
std::string put_page(std::int64_t id) {
  return "PUT /lol-perks/v1/pages/" + std::to_string(id);
}

TEST(ContentHash, IsSipHash13OfTheStylesAndPerksUnderTheZeroKey) {
  // Reference values from two independent SipHash-1-3 implementations.
  struct Case {
    ApplyRunePageArgs page;
    std::uint64_t hash;
  };
  // The second case has no perks and the third has a negative style and the two ends of the 32-bit
  // range, so the empty list and the sign are covered as well as ordinary ids.
  const Case cases[] = {
      {electrocute(), 0xc50e5adcef07c502},
      {{"", 8000, 8400, {}}, 0xde1f1fe82bd4b081},
      {{"x", -1, 0, {INT32_MIN, INT32_MAX}}, 0x0b1bb3f18c477c81},
  };
  for (const auto& c : cases) {
    auto h = content_hash(c.page);
    ASSERT_TRUE(h) << h.error();
    EXPECT_EQ(*h, c.hash) << c.page.primary_style_id;
  }
  auto renamed = electrocute();
  renamed.name = "something else";
  // The name has no part in the hash. This is why an apply that differs in the name alone is
  // answered with "skipped" further down.
  EXPECT_EQ(*content_hash(renamed), *content_hash(electrocute()));
}

// What a reader makes of a text: the record written back, or the reason it was refused.
template <class T>
std::string read_back(std::string_view text) {
  // Writing the record back shows what the reader filled in: fields that were absent appear with
  // their defaults.
  auto r = json::parse<T>(text);
  return r ? json::to_text(*r) : "error: " + r.error();
}

TEST(PerkRecords, ReadObjectsAndTheArrayFormButNeverMoreValuesThanFields) {
  struct Case {
    std::function<std::string(std::string_view)> reader;
    std::string_view text;
    std::string_view expected;
  };
  // A page needs its first five fields, and the three flags after them default to false, so an
  // array may have five to eight values. Absent and null are not the same: a flag that is null is
  // refused. The column is where the reader stopped, which for the four-value array of 17
  // characters is its closing bracket. 2147483648 is one more than a 32-bit integer holds.
  const Case cases[] = {
      {read_back<PerkPage>,
       R"({"id":7,"name":"P","primaryStyleId":8100,"subStyleId":8200,"selectedPerkIds":[1],"order":3})",
       R"({"id":7,"name":"P","primaryStyleId":8100,"subStyleId":8200,"selectedPerkIds":[1],"current":false,"isDeletable":false,"isEditable":false})"},
      {read_back<PerkPage>, R"([7,"P",8100,8200,[1]])",
       R"({"id":7,"name":"P","primaryStyleId":8100,"subStyleId":8200,"selectedPerkIds":[1],"current":false,"isDeletable":false,"isEditable":false})"},
      {read_back<PerkPage>, R"([7,"P",8100,8200,[1],true,false,true])",
       R"({"id":7,"name":"P","primaryStyleId":8100,"subStyleId":8200,"selectedPerkIds":[1],"current":true,"isDeletable":false,"isEditable":true})"},
      {read_back<PerkPage>, R"([7,"P",8100,8200,[1],true,false,true,0])",
       "error: invalid length 9, expected struct PerkPage with at most 8 elements at line 1 column "
       "39"},
      {read_back<PerkPage>, R"([7,"P",8100,8200])",
       "error: invalid length 4, expected struct PerkPage with at least 5 elements at line 1 "
       "column "
       "17"},
      {read_back<PerkPage>, R"({"id":7,"name":"P","primaryStyleId":8100,"selectedPerkIds":[]})",
       "error: missing field `subStyleId` at line 1 column 62"},
      {read_back<PerkPage>,
       R"({"id":7,"name":"P","primaryStyleId":8100,"subStyleId":8200,"selectedPerkIds":[],"isEditable":null})",
       "error: invalid type: null, expected a boolean at line 1 column 97"},
      {read_back<PerkPage>,
       R"({"id":7.0,"name":"P","primaryStyleId":8100,"subStyleId":8200,"selectedPerkIds":[]})",
       "error: invalid type: floating point `7.0`, expected i64 at line 1 column 9"},
      {read_back<PerkInventory>, R"({"ownedPageCount":2})",
       R"({"ownedPageCount":2,"canAddCustomPage":false})"},
      {read_back<PerkInventory>, R"([2,true])", R"({"ownedPageCount":2,"canAddCustomPage":true})"},
      {read_back<PerkInventory>, R"([2,true,3])",
       "error: invalid length 3, expected struct PerkInventory with at most 2 elements at line 1 "
       "column 10"},
      {read_back<ApplyRunePageArgs>, R"(["PRAVIK",8100,8200,[8112,5008]])",
       R"({"name":"PRAVIK","primaryStyleId":8100,"subStyleId":8200,"selectedPerkIds":[8112,5008]})"},
      {read_back<ApplyRunePageArgs>, R"({"name":"PRAVIK","primaryStyleId":8100,"subStyleId":8200})",
       "error: missing field `selectedPerkIds` at line 1 column 57"},
      {read_back<ApplyRunePageArgs>,
       R"({"name":"PRAVIK","primaryStyleId":8100,"subStyleId":8200,"selectedPerkIds":[2147483648]})",
       "error: invalid value: integer `2147483648`, expected i32 at line 1 column 86"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reader(c.text), c.expected) << c.text;
}

// The applies of a test share one ApplyState, so they queue for the same lock and a later one can
// find that the content is already in place. The helpers start applies as tasks and hold the lock
// back, which lets a test fix the order in which they queue.
class ApplyRunePage : public test::LeagueClientTest {
 protected:
  void TearDown() override {
    // Tasks use members of this fixture, so they have to end before it is destroyed and before the
    // base class tears down. They are all aborted before the first wait, because one may be queued
    // behind another. A test that failed before let_go() also leaves hold() in its loop, and the
    // abort ends it.
    for (auto& t : tasks_) t.abort();
    for (auto& t : tasks_) t.wait_for(10s);
    LeagueClientTest::TearDown();
  }

  Result<ApplyRunePageResult> apply(ApplyRunePageArgs args) {
    return apply(state_, std::move(args));
  }
  // Runs the apply to its end on the calling thread's behalf. The state can be chosen, so a test
  // can pass one that has no client.
  Result<ApplyRunePageResult> apply(const lcu::LcuState& state, ApplyRunePageArgs args) {
    return run(lcu_apply_rune_page(state, std::move(args), applies_));
  }

  // Starts an apply as a task of its own; once it ends, "{label}: {outcome}" joins finished().
  net::TaskHandle launch(std::string label, ApplyRunePageArgs args) {
    auto task = runtime_->spawn(apply_into(std::move(label), std::move(args)));
    // A copy of the handle stays here for TearDown, whether or not the test keeps the returned
    // one.
    tasks_.push_back(task);
    return task;
  }
  // A coroutine that outlives the call which started it must own its arguments. Label and args are
  // taken by value for that reason, as references to launch()'s parameters would dangle.
  asio::awaitable<void> apply_into(std::string label, ApplyRunePageArgs args) {
    auto outcome = co_await lcu_apply_rune_page(state_, std::move(args), applies_);
    // Locked after the co_await, so the mutex is not held while the coroutine is suspended. An
    // apply that is aborted does not get this far, and its label stays out of finished().
    std::lock_guard lock(finished_m_);
    finished_.push_back(label + ": " + text_of(outcome));
  }
  std::vector<std::string> finished() {
    std::lock_guard lock(finished_m_);
    return finished_;
  }

  // Takes the apply lock ahead of everybody, until let_go().
  void hold_lock() {
    tasks_.push_back(runtime_->spawn(hold()));
    // Returns once the lock is really held. Applies launched after this are certain to queue and
    // cannot slip in first.
    ASSERT_TRUE(eventually([&] { return holding_.load(); }));
  }
  // The flag is not set back, so hold_lock() works once per test; a second hold would let go at
  // once.
  void let_go() { release_ = true; }
  asio::awaitable<void> hold() {
    // The guard lives until the loop ends or the task is aborted, and its destruction hands the
    // lock to the first in the queue.
    auto guard = co_await applies_.apply_lock.lock();
    holding_ = true;
    while (!release_) co_await net::sleep_for(1ms);
  }

  static bool eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    // The condition is tried before the clock is looked at, so it is tested at least once, and a
    // false result means that it did not hold within 20 seconds.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  bool queued(std::size_t n) {
    // Waits for exactly n waiters. Tests launch one apply and wait for its place before they
    // launch the next, which fixes the queue order.
    return eventually([&] { return applies_.apply_lock.queued() == n; });
  }

  // The default pages and one page of ours.
  void with_own_page(std::int64_t id) {
    // The present pages are read and sent back with one more at the end, so the default pages stay
    // in the list.
    auto pages = fake_->call("GET", "/state").at("pages").as_array();
    pages.push_back(page(id, "PRAVIK \xE2\x80\x94 Lux", true));
    set_state({{"pages", pages}});
  }

  // The fake's page of that id as it holds it now; empty when there is none.
  bj::object fake_page(std::int64_t id) {
    const auto doc = fake_->call("GET", "/state");
    for (const auto& p : doc.at("pages").as_array()) {
      if (p.at("id") == id) return p.as_object();
    }
    return {};
  }

  // Shared by the applies of one test and new for the next, so no test starts with content that an
  // earlier one applied.
  ApplyState applies_;
  std::vector<net::TaskHandle> tasks_;
  // Atomic because the holding task runs on the runtime while the test thread sets or polls these
  // flags.
  std::atomic<bool> holding_ = false;
  std::atomic<bool> release_ = false;
  std::mutex finished_m_;
  std::vector<std::string> finished_;
};

TEST_F(ApplyRunePage, CreatesThenSkipsAndRewritesOnlyWhenTheContentChanged) {
  EXPECT_EQ(text_of(apply(electrocute())), R"({"pageId":1300,"status":"created"})");
  // With no page of ours in the list the inventory is asked for a free slot before anything is
  // created. The selection comes last, as it needs the id that the creation returned.
  EXPECT_EQ(requests(), (Requests{get_pages, get_inventory, post_page, select_page}));
  // Compact, keys in alphabetical order, the em dash as UTF-8 bytes.
  EXPECT_EQ(
      raw_body(2),
      "{\"name\":\"PRAVIK \xE2\x80\x94 "
      "Ahri\",\"primaryStyleId\":8100,\"selectedPerkIds\":[8112,8126,8137,8135,8224,8210,5008,"
      "5008,5011],\"subStyleId\":8200}");
  // The index counts requests from 0, so 3 is the selection. Its body is the bare page id and not
  // an object.
  EXPECT_EQ(raw_body(3), "1300");

  // Only the name differs: the page is selected and keeps its name.
  clear_log();
  auto renamed = electrocute();
  renamed.name = "PRAVIK \xE2\x80\x94 Ahri mid";
  EXPECT_EQ(text_of(apply(renamed)), R"({"pageId":1300,"status":"skipped"})");
  // A skipped apply still selects the page, because the user may have chosen another one since.
  EXPECT_EQ(requests(), (Requests{get_pages, select_page}));
  EXPECT_EQ(fake_page(1300).at("name"), bj::value(ahri));

  // The same perks in another order are other content.
  clear_log();
  auto reordered = electrocute();
  // Positions 4 and 5 hold 8224 and 8210. After the swap 8210 is at position 4, which the check on
  // the fake's page looks for.
  std::swap(reordered.selected_perk_ids[4], reordered.selected_perk_ids[5]);
  EXPECT_EQ(text_of(apply(reordered)), R"({"pageId":1300,"status":"edited"})");
  EXPECT_EQ(requests(), (Requests{get_pages, put_page(1300), select_page}));
  EXPECT_EQ(raw_body(1), page_body_text(reordered));
  EXPECT_EQ(fake_page(1300).at("selectedPerkIds").as_array()[4], 8210);
  EXPECT_EQ(fake_->call("GET", "/state").at("currentPageId"), 1300);

  clear_log();
  // The content compared is that of the latest write, so the reordered perks now count as already
  // applied.
  EXPECT_EQ(text_of(apply(reordered)), R"({"pageId":1300,"status":"skipped"})");
  EXPECT_EQ(requests(), (Requests{get_pages, select_page}));
}

TEST_F(ApplyRunePage, WithoutAPageOfOursOrAFreeSlotNothingIsWritten) {
  auto without_editable = page(60, "PRAVIK \xE2\x80\x94 Old", true);
  // A page without this field reads as not editable, since the flag defaults to false. It is
  // therefore not ours in spite of its name.
  without_editable.erase("isEditable");
  // The inventories with canAddCustomPage left out read it as false, so they mean that there is no
  // free slot, even where a page count is given.
  const bj::object cases[] = {
      {{"maxCustomPages", 1}},
      {{"inventory", bj::object{{"ownedPageCount", 3}}}},
      // A page with the prefix that cannot be edited is not ours.
      {{"maxCustomPages", 0}, {"pages", bj::array{page(60, "PRAVIK \xE2\x80\x94 Old", false)}}},
      {{"inventory", bj::object{}}, {"pages", bj::array{without_editable}}},
  };
  for (const auto& documents : cases) {
    SCOPED_TRACE(bj::serialize(documents));
    // Starts the fake afresh for each case, so the documents set for one do not carry over into
    // the next.
    ASSERT_TRUE(fake_->control("POST", "/reset", bj::object{}));
    set_state(documents);
    clear_log();
    // Having no slot is an outcome and not an error: the result has a status and a null page id,
    // and nothing is selected.
    EXPECT_EQ(text_of(apply(electrocute())), R"({"pageId":null,"status":"nofreeslot"})");
    EXPECT_EQ(requests(), (Requests{get_pages, get_inventory}));
  }
}

TEST_F(ApplyRunePage, OursIsTheFirstEditablePageWhoseNameBeginsWithThePrefix) {
  // Page 61 has the prefix but is not editable, and 62 fails because case counts. Page 63 is the
  // first match. Page 64 would match too, since the prefix need not end at a word.
  set_state({{"pages", bj::array{page(61, "PRAVIK \xE2\x80\x94 preset", false),
                                 page(62, "pravik \xE2\x80\x94 lower case", true),
                                 page(63, "PRAVIK", true), page(64, "PRAVIKAS", true)}}});
  EXPECT_EQ(text_of(apply(electrocute())), R"({"pageId":63,"status":"edited"})");
  EXPECT_EQ(requests(), (Requests{get_pages, put_page(63), select_page}));
  EXPECT_EQ(fake_page(63).at("name"), bj::value(ahri));
  EXPECT_EQ(fake_page(64).at("subStyleId"), 8100);  // further matches are left alone

  // Our page went away and another one is ours now: the same content is written there.
  set_state({{"pages", bj::array{page(64, "PRAVIKAS", true)}}});
  clear_log();
  // Equal content is not enough for a skip: it has to be on the page that is ours now. Page 64 has
  // not been written yet, so it is edited first and skipped by the next apply.
  EXPECT_EQ(text_of(apply(electrocute())), R"({"pageId":64,"status":"edited"})");
  EXPECT_EQ(requests(), (Requests{get_pages, put_page(64), select_page}));
  EXPECT_EQ(text_of(apply(electrocute())), R"({"pageId":64,"status":"skipped"})");
}

TEST_F(ApplyRunePage, APageNamedWithoutThePrefixIsNotFoundAgain) {
  // Leaves room for both creations, so the second apply does not end with "nofreeslot".
  set_state({{"maxCustomPages", 3}});
  auto plain = electrocute();
  plain.name = "Ahri runes";
  EXPECT_EQ(text_of(apply(plain)), R"({"pageId":1300,"status":"created"})");
  // Pages are recognised by the prefix in the list and not by a remembered id. The page just
  // created does not match, so the same content is created a second time.
  EXPECT_EQ(text_of(apply(plain)), R"({"pageId":1301,"status":"created"})");
}

TEST_F(ApplyRunePage, AFailureEndsTheApplyAtItsStep) {
  struct Case {
    // Names the case in the trace of a failure. An empty path marks the case that runs without a
    // client.
    std::string_view what;
    std::string_view path;
    bj::object answer;
    std::string error;
    Requests sent;
  };
  const std::string status_error = "LCU GET /lol-perks/v1/pages \u2192 500 Internal Server Error";
  // GET and POST share the pages path, so the method in an override decides whether the listing or
  // the creation fails. Each list of sent requests ends with the one that failed, which shows that
  // no later step was tried. Unreadable replies give the reader's own text: in the inventory case
  // the string "yes" ends at column 25.
  const Case cases[] = {
      {"no client", "", {}, "LCU not connected", {}},
      {"page list refused", pages_path, {{"status", 500}}, status_error, {get_pages}},
      {"page list unreadable",
       pages_path,
       {{"method", "GET"},
        {"status", 200},
        {"bodyText", R"([{"id":1201,"name":"PRAVIK","subStyleId":8200,"selectedPerkIds":[]}])"}},
       "missing field `primaryStyleId` at line 1 column 67",
       {get_pages}},
      {"inventory unreadable",
       lcu::endpoints::perk_inventory,
       {{"status", 200}, {"bodyText", R"({"canAddCustomPage":"yes"})"}},
       "invalid type: string \"yes\", expected a boolean at line 1 column 25",
       {get_pages, get_inventory}},
      {"creation refused",
       pages_path,
       {{"method", "POST"}, {"status", 400}},
       "LCU POST /lol-perks/v1/pages \u2192 400 Bad Request",
       {get_pages, get_inventory, post_page}},
      {"created page unreadable",
       pages_path,
       {{"method", "POST"}, {"status", 200}, {"bodyText", "{}"}},
       "missing field `id` at line 1 column 2",
       {get_pages, get_inventory, post_page}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases answer the same paths, and an override left over from the one before could fail an
    // earlier step.
    ASSERT_TRUE(fake_->control("DELETE", "/override"));
    clear_log();
    // A fresh state that nothing has connected, used by the case with the empty path.
    lcu::LcuState away;
    if (!c.path.empty()) override_answer(c.path, c.answer);
    EXPECT_EQ(text_of(apply(c.path.empty() ? away : state_, electrocute())), "error: " + c.error);
    EXPECT_EQ(requests(), c.sent);
  }
}

TEST_F(ApplyRunePage, ARewriteLeftUnselectedIsWrittenAgain) {
  with_own_page(1400);
  // Fails the selection once. By then the page has already been rewritten, so this is a failure
  // between the two writes.
  override_answer(lcu::endpoints::current_perk_page, {{"status", 500}, {"times", 1}});
  EXPECT_EQ(text_of(apply(electrocute())),
            "error: LCU PUT /lol-perks/v1/currentpage \u2192 500 Internal Server Error");
  EXPECT_EQ(requests(), (Requests{get_pages, put_page(1400), select_page}));

  clear_log();
  // The page holds the right perks by now, but the apply that wrote them did not finish. Its
  // content does not count as applied, so the page is written again and not merely selected.
  EXPECT_EQ(text_of(apply(electrocute())), R"({"pageId":1400,"status":"edited"})");
  EXPECT_EQ(requests(), (Requests{get_pages, put_page(1400), select_page}));
  EXPECT_EQ(text_of(apply(electrocute())), R"({"pageId":1400,"status":"skipped"})");
}

TEST_F(ApplyRunePage, ConcurrentAppliesRunOneAfterAnotherInCallOrder) {
  with_own_page(1400);
  // The delay keeps each apply busy in its first request, so a second one running beside it would
  // have time to mix its requests in.
  override_answer(pages_path, {{"method", "GET"}, {"delayMs", 150}});
  clear_log();
  hold_lock();
  launch("first", electrocute());
  ASSERT_TRUE(queued(1));
  // Different content in the middle keeps the third apply from being skipped: it equals the first
  // but not the one just before it.
  launch("second", precision_second());
  ASSERT_TRUE(queued(2));
  launch("third", electrocute());
  ASSERT_TRUE(queued(3));
  let_go();

  const std::string edited = R"({"pageId":1400,"status":"edited"})";
  ASSERT_TRUE(eventually([&] { return finished().size() == 3; }));
  EXPECT_EQ(finished(), (std::vector<std::string>{"first: " + edited, "second: " + edited,
                                                  "third: " + edited}));
  // No request of one apply comes between those of another.
  EXPECT_EQ(requests(), (Requests{get_pages, put_page(1400), select_page, get_pages, put_page(1400),
                                  select_page, get_pages, put_page(1400), select_page}));
  // Each apply sends three requests and its page body is the second of them, so the bodies are at
  // 1, 4 and 7.
  EXPECT_EQ(raw_body(1), page_body_text(electrocute()));
  EXPECT_EQ(raw_body(4), page_body_text(precision_second()));
  EXPECT_EQ(raw_body(7), page_body_text(electrocute()));
}

TEST_F(ApplyRunePage, AStalledClientReleasesTheLockAfterTheTimeOut) {
  // Puts a one-second limit on a whole request, so that the hanging one ends soon. The 1000 ms in
  // the expected text comes from here.
  lcu::install_root_cert(root_, net::Timeouts{.connect = 2s, .request = 1s});
  // One use only: the first listing hangs and the next apply gets a normal answer.
  override_answer(pages_path, {{"method", "GET"}, {"action", "hang"}, {"times", 1}});
  hold_lock();
  launch("stalled", electrocute());
  ASSERT_TRUE(queued(1));
  launch("next", electrocute());
  ASSERT_TRUE(queued(2));
  let_go();

  ASSERT_TRUE(eventually([&] { return finished().size() == 2; }));
  // The order shows that the second apply had to wait for the time-out of the first and then got
  // the lock, although the first ended in an error.
  EXPECT_EQ(finished(),
            (std::vector<std::string>{"stalled: error: error sending request for url (" +
                                          url(fake_->port(), pages_path) +
                                          "): request timed out after 1000 ms",
                                      R"(next: {"pageId":1300,"status":"created"})"}));
}

TEST_F(ApplyRunePage, AnAbortedApplyGivesTheLockUpWhetherWaitingOrHolding) {
  override_answer(pages_path, {{"method", "GET"}, {"action", "hang"}, {"times", 1}});
  hold_lock();
  auto holder = launch("holder", electrocute());
  ASSERT_TRUE(queued(1));
  auto waiter = launch("waiter", electrocute());
  ASSERT_TRUE(queued(2));
  launch("last", electrocute());
  ASSERT_TRUE(queued(3));

  waiter.abort();
  ASSERT_TRUE(waiter.wait_for(10s));
  // Three were queued, and the one in the middle has left. The holder-to-be and the last one keep
  // their places.
  EXPECT_EQ(applies_.apply_lock.queued(), 2u);

  // The holder takes the lock and hangs in its first request.
  let_go();
  // The holder has moved from the queue to the lock, which leaves just the last apply waiting.
  ASSERT_TRUE(queued(1));
  // Waits until the request has reached the fake, so the abort hits an apply in the middle of an
  // exchange and not one about to start.
  ASSERT_TRUE(fake_->wait_for("/log?kind=http",
                              [](const bj::value& log) { return log.as_array().size() == 1; }));
  holder.abort();
  ASSERT_TRUE(holder.wait_for(10s));

  ASSERT_TRUE(eventually([&] { return finished().size() == 1; }));
  EXPECT_EQ(finished(), (std::vector<std::string>{R"(last: {"pageId":1300,"status":"created"})"}));
  // The first listing is the aborted holder's and the other four requests are the last apply's.
  // The aborted waiter sent nothing.
  EXPECT_EQ(requests(), (Requests{get_pages, get_pages, get_inventory, post_page, select_page}));
  EXPECT_EQ(applies_.apply_lock.queued(), 0u);
  // One more apply shows that the lock is free again and that the content of the last one was
  // kept.
  EXPECT_EQ(text_of(apply(electrocute())), R"({"pageId":1300,"status":"skipped"})");
}

}  // namespace
}  // namespace pravik::perks
