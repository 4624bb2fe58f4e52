/*
 * Runs small scripts of puts, finds, releases and budget changes against RecentCache, then
 * compares what it keeps and what it can still find. The cache holds recent assets up to a byte
 * budget, and one pushed out stays findable while someone else owns it. The test's own shared
 * pointers play that other owner.
 */
#include "engine/core/RecentCache.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

using namespace yl;

namespace {

// Steps, one word each: "a4" puts a (4 bytes), "a" finds a, "-a" lets go of the test's own hold
// on a, "b=3" sets the budget.
struct Case {
  const char* name;
  size_t budget;
  const char* steps;
  const char* kept;      // kept keys, newest first
  const char* findable;  // keys found afterwards (held or kept)
};

// In the third row a, b and c take 4 bytes each, 12 against a budget of 10. Finding a before c
// arrives makes b the oldest, so b goes.
const Case kCases[] = {
    {"within budget everything stays", 10, "a3 b3 c3 -a -b -c", "c b a", "a b c"},
    {"past the budget the oldest goes", 10, "a4 b4 c4 -a -b -c", "c b", "b c"},
    {"a use makes an asset the newest", 10, "a4 b4 a c4 -a -b -c", "c a", "a c"},
    {"a held asset is found after it left", 10, "a4 b4 c4 -b -c", "c b", "a b c"},
    {"bigger than the budget: found only while held", 5, "a6 b2", "b", "a b"},
    {"bigger than the budget and let go", 5, "a6 -a b2 -b", "b", "b"},
    {"a lower budget drops the oldest", 10, "a4 b4 -a -b b=5", "b", "b"},
    {"putting a key again replaces it", 10, "a4 a8 -a b4", "b", "b"},
    {"no budget keeps nothing", 0, "a1 -a b1", "", "b"},
};

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& k : v) s += (s.empty() ? "" : " ") + k;
  return s;
}

}  // namespace

TEST(RecentCache, KeepsTheNewestWithinItsBudget) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RecentCache<int> cache(c.budget);
    std::map<std::string, std::shared_ptr<int>> held;
    std::map<std::string, size_t> sizes;
    std::istringstream steps(c.steps);
    for (std::string w; steps >> w;) {
      if (w[0] == '-') {
        held.erase(w.substr(1));
      } else if (w.rfind("b=", 0) == 0) {
        // Budget steps must be recognised before the put branch, which would otherwise try to
        // parse "=5" as a size.
        cache.SetBudget(std::stoul(w.substr(2)));
      } else if (w.size() > 1) {
        std::string key = w.substr(0, 1);
        sizes[key] = std::stoul(w.substr(1));
        // The asset's value is its own size, so a later lookup can tell a replaced asset from the
        // earlier one.
        held[key] = std::make_shared<int>(int(sizes[key]));
        cache.Put(key, held[key], sizes[key]);
      } else {
        EXPECT_TRUE(cache.Find(w)) << w;
      }
    }
    EXPECT_LE(cache.KeptBytes(), cache.Budget());
    EXPECT_EQ(Join(cache.KeptKeys()), c.kept);
    // The lookups come after the kept keys were compared, so they cannot influence that check.
    std::vector<std::string> found;
    for (const char* k : {"a", "b", "c"})
      if (auto v = cache.Peek(k)) {
        found.push_back(k);
        EXPECT_EQ(size_t(*v), sizes[k]) << k;
      }
    EXPECT_EQ(Join(found), c.findable);
  }
}

TEST(RecentCache, DropKeptLetsGoButHeldStayFound) {
  RecentCache<int> cache(100);
  auto a = std::make_shared<int>(1);
  cache.Put("a", a, 10);
  cache.Put("b", std::make_shared<int>(2), 10);
  EXPECT_EQ(cache.KeptBytes(), 20u);
  cache.DropKept();
  EXPECT_EQ(cache.KeptBytes(), 0u);
  EXPECT_EQ(cache.Find("a"), a);
  // Nobody but the cache owned b, so dropping it destroyed it.
  EXPECT_FALSE(cache.Find("b"));
  EXPECT_EQ(cache.KeptBytes(), 10u);  // found again: kept again
  // The test's own hold has to go first, leaving the cache as the last owner when it is cleared.
  a.reset();
  cache.Clear();
  EXPECT_FALSE(cache.Find("a"));
}
