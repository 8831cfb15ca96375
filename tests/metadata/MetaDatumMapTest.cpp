/*
 * Tests a name with a value of any type, and a map of such datums that can hold several under one
 * name. Copied maps may share their content until one is changed, and a change must stay invisible
 * to the others, even when copies are changed on different threads. set() replaces what a name
 * holds, appendAll() adds behind it, and find() returns the first.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <thread>
#include <vector>

#include "metadata/ImageMetaData.h"
#include "metadata/MetaDatumMap.h"

TEST(MetaDatum, CopiesCloneTheValue) {
  MetaDatum datum("a", std::string("text"));
  MetaDatum& self = datum;
  // Self-assignment must keep name and value; clearing the target before cloning would lose both.
  datum = self;
  EXPECT_EQ(datum.getName(), "a");
  EXPECT_EQ(datum.valueAs<std::string>(), "text");
  MetaDatum copy(datum);
  copy.setValue(std::string("other"));
  EXPECT_EQ(datum.valueAs<std::string>(), "text");
  // The cast needs the exact stored type and throws instead of converting.
  EXPECT_THROW(datum.valueAs<int>(), boost::bad_any_cast);
  auto record = boost::make_shared<ImageMetaData>();
  MetaDatum shared("ImageMetaData", record);
  MetaDatum sharedCopy(shared);
  // Cloning a shared pointer clones the pointer, not the record, so a change made through the copy
  // reaches the original record.
  sharedCopy.valueAs<boost::shared_ptr<ImageMetaData>>()->setReelName("A001");
  EXPECT_EQ(record->getReelName(), "A001");
  datum.clearDatum();
  EXPECT_TRUE(datum.empty());
  EXPECT_EQ(datum.getName(), "");
  // Ordering goes by name: the values 1 and 0 would give the opposite answer.
  EXPECT_TRUE(MetaDatum("a", 1) < MetaDatum("b", 0));
}

TEST(MetaDatumMap, EmptyMapAnswersEmpty) {
  const MetaDatumMap map;
  EXPECT_TRUE(map.find("ImageMetaData").empty());
  EXPECT_EQ(map.find("ImageMetaData").getName(), "");
  EXPECT_EQ(map.count("ImageMetaData"), 0);
  EXPECT_TRUE(map.names().empty());
  EXPECT_EQ(map.nameCount(), 0);
}

TEST(MetaDatumMap, CopiesShareUntilChanged) {
  MetaDatumMap a;
  a.set("x", 1);
  MetaDatumMap b(a);
  b.set("ImageMetaData", 2);
  EXPECT_EQ(a.count("ImageMetaData"), 0);
  EXPECT_EQ(b.count("ImageMetaData"), 1);
  const MetaDatum& held = a.find("x");
  b.set("x", 3);
  // The reference into a must survive b's change, so b has to detach before writing instead of
  // editing shared content.
  EXPECT_EQ(held.valueAs<int>(), 1);
  b.set("x", 4);
  EXPECT_EQ(b.count("x"), 1);
  EXPECT_EQ(b.find("x").valueAs<int>(), 4);
  EXPECT_EQ(b.find("x").getName(), "x");

  MetaDatumMap c = a;
  c.clearAll();
  EXPECT_EQ(c.nameCount(), 0);
  EXPECT_EQ(a.find("x").valueAs<int>(), 1);
  c.eraseName("absent");
  EXPECT_EQ(c.nameCount(), 0);
  c.copyFrom(b);
  // c took over b's content while x was 4, so this later write must not reach it.
  b.set("x", 5);
  EXPECT_EQ(c.find("x").valueAs<int>(), 4);
  EXPECT_EQ(c.names(), (std::vector<std::string>{"ImageMetaData", "x"}));
  c.eraseName("x");
  EXPECT_EQ(c.count("x"), 0);
}

TEST(MetaDatumMap, AppendAllKeepsOwnDatumsFirst) {
  MetaDatumMap two, one;
  two.set("n", 2);
  MetaDatumMap helper;
  helper.set("n", 3);
  two.appendAll(helper);
  ASSERT_EQ(two.count("n"), 2);
  one.set("n", 1);
  one.appendAll(two);
  // Appending a map to itself changes nothing: the count stays at 1 + 2 = 3 and does not grow to
  // 6.
  one.appendAll(one);
  EXPECT_EQ(one.count("n"), 3);
  EXPECT_EQ(one.find("n").valueAs<int>(), 1);
  MetaDatum datum("d", 7);
  one.setDatum(datum);
  EXPECT_EQ(one.find("d").valueAs<int>(), 7);
}

// Copies changed on other threads never disturb each other (run under TSan).
TEST(MetaDatumMap, CopiesChangedOnOtherThreads) {
  MetaDatumMap source;
  source.set("shared", 0);
  std::vector<std::thread> threads;
  std::vector<int> seen(4, -1);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        MetaDatumMap copy(source);
        copy.set("own", t * 1000 + i);
        copy.appendAll(source);
        // Returning early leaves this thread's slot at -1, which the final comparison reports.
        if (copy.find("own").valueAs<int>() != t * 1000 + i) return;
        source.count("shared");
      }
      // Each thread writes its own element, so the vector needs no lock; it is read after the
      // joins.
      seen[t] = MetaDatumMap(source).find("shared").valueAs<int>();
    });
  for (int i = 0; i < 200; ++i) {
    MetaDatumMap other;
    other = source;
    other.set("shared", i);
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(seen, std::vector<int>(4, 0));
  EXPECT_EQ(source.count("own"), 0);
}
