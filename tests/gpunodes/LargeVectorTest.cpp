/*
 * Checks an array whose copies share one buffer until one of them is written, while each copy has
 * its own set of properties. The non-const at() separates a handle from the others, so reads that
 * should keep sharing go through a const reference.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gpunodes/LargeVector.h"

using sefra::LargeVector;

namespace {
const unsigned short kSamples[] = {10, 20, 30, 40};
}

TEST(LargeVector, CopiesShareUntilWritten) {
  const LargeVector<unsigned char> empty;
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.data(), nullptr);

  LargeVector<unsigned short> a(kSamples, 4);
  a.setProperty("channel", std::string("green"));
  LargeVector<unsigned short> b(a);
  EXPECT_EQ(a.useCount(), 2);
  // Selects the reading at(). Called on b itself, at() would give b a separate buffer, as the
  // write below does.
  const LargeVector<unsigned short>& readOnly = b;
  EXPECT_EQ(*readOnly.at(2), 30);
  EXPECT_EQ(readOnly.data(), static_cast<const LargeVector<unsigned short>&>(a).data()) << "reading keeps sharing";
  *b.at(2) = 99;
  EXPECT_EQ(*static_cast<const LargeVector<unsigned short>&>(a).at(2), 30);
  EXPECT_EQ(*readOnly.at(2), 99);
  EXPECT_EQ(a.useCount(), 1);
  EXPECT_EQ(b.useCount(), 1);
  EXPECT_EQ(boost::any_cast<std::string>(b.property("channel")), "green") << "copies take the properties";
}

TEST(LargeVector, ResetAssignAndProperties) {
  LargeVector<unsigned short> a(kSamples, 4);
  LargeVector<unsigned short> b;
  b = a;
  b.setProperty("gain", 1.0);
  b.setProperty("gain", 2.0);
  EXPECT_EQ(boost::any_cast<double>(b.property("gain")), 2.0);
  EXPECT_TRUE(b.property("missing").empty());
  EXPECT_TRUE(a.property("gain").empty()) << "properties are not shared";

  // Drops only b's share of the buffer: a keeps its 4 samples and its count falls from 2 to 1.
  b.reset();
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(a.size(), 4u);
  EXPECT_EQ(a.useCount(), 1);
  EXPECT_EQ(boost::any_cast<double>(b.property("gain")), 2.0) << "reset keeps the properties";

  a.setProperty("name", std::string("hist"));
  LargeVector<unsigned short>& self = a;
  // With a count of 1, giving up the old buffer before taking the new one would free the very
  // samples being assigned.
  a = self;
  EXPECT_EQ(a.size(), 4u);
  EXPECT_EQ(*a.at(3), 40);
  EXPECT_EQ(boost::any_cast<std::string>(a.property("name")), "hist");
  EXPECT_EQ(a.useCount(), 1);
}

TEST(LargeVector, CopiesMadeAndDroppedOnManyThreads) {
  // The temporary vector is gone after this statement, so the array must hold its own copy of the
  // 64 bytes.
  const LargeVector<unsigned char> shared(std::vector<unsigned char>(64, 7).data(), 64);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 2000; ++i) {
        // Each round takes and drops two references. Over 8 threads and 2000 rounds, a lost update
        // would leave the final count at something other than 1.
        LargeVector<unsigned char> copy(shared);
        LargeVector<unsigned char> other;
        other = copy;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(shared.useCount(), 1);
  EXPECT_EQ(*shared.at(63), 7);
}
