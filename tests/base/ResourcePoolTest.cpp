/*
 * Tests a pool that lends objects as shared pointers and takes each one back when its last
 * reference goes. The fixture fills a pool with textures numbered from 0 whose destructors bump a
 * counter, so a test can tell which object it got and how many were deleted. The global allocation
 * functions are replaced for the whole program, with a per-thread switch that makes one allocation
 * throw; the last test uses it to break an acquire. Tests of waiting make the blocking call on a
 * second thread and release it from the first.
 */
#include "base/ResourcePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <latch>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Lets a test make the next allocation of its own thread fail.
namespace {
thread_local bool failNextAllocation = false;
}

void* operator new(std::size_t size) {
  if (failNextAllocation) {
    // Cleared before the throw, so exactly one allocation fails and later ones go through.
    failNextAllocation = false;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhausted memory here, so a request for zero
  // bytes asks for one.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

// The other forms take the same heap, so that every pair matches whichever
// form allocates (the standard library's sort buffers use the nothrow one)
// and every heap checker sees malloc and free match.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
// Goes through the form above, so the switch reaches array allocations too; the nothrow forms call
// malloc directly and ignore it.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace {

struct Texture {
  Texture(int id, std::atomic<int>& deleted) : id(id), deleted(deleted) {}
  ~Texture() { deleted.fetch_add(1); }
  int id;
  std::atomic<int>& deleted;
};

using Pool = Kova::ResourcePool<Texture>;

class ResourcePoolTest : public ::testing::Test {
 protected:
  void fill(Pool& pool, int count) {
    for (int i = 0; i < count; ++i) pool.add(std::make_unique<Texture>(i, deleted));
  }

  // Outlives the pools, which are locals of the test bodies, so the textures' destructors can
  // still count here.
  std::atomic<int> deleted{0};
};

std::string acquireError(Pool& pool) {
  try {
    pool.acquire();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

TEST_F(ResourcePoolTest, HandsOutTheLowestFreeObject) {
  Pool pool;
  fill(pool, 4);
  std::vector<std::shared_ptr<Texture>> held;
  for (int i = 0; i < 4; ++i) held.push_back(pool.acquire());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(held[i]->id, i);
  // Object 2 comes back before object 0, so a pool that served in order of return would give 2
  // below.
  held[2].reset();
  held[0].reset();
  EXPECT_EQ(pool.acquire()->id, 0);
}

TEST_F(ResourcePoolTest, AcquireWaitsForTheObjectThatComesBack) {
  Pool pool;
  fill(pool, 4);
  std::vector<std::shared_ptr<Texture>> held;
  for (int i = 0; i < 4; ++i) held.push_back(pool.acquire());
  // With all four held, this call can finish only once held[3] is reset, whichever thread gets
  // there first.
  auto fifth = std::async(std::launch::async, [&] { return pool.acquire()->id; });
  held[3].reset();
  EXPECT_EQ(fifth.get(), 3);
}

// tryAcquire never waits: the lowest free object, none while all are held,
// and the one handed back; the object it gives comes back like any other.
TEST_F(ResourcePoolTest, TryAcquireGivesAFreeObjectOrNone) {
  Pool pool;
  EXPECT_EQ(pool.tryAcquire(), nullptr);
  fill(pool, 2);
  std::shared_ptr<Texture> first = pool.tryAcquire();
  std::shared_ptr<Texture> second = pool.tryAcquire();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->id, 0);
  EXPECT_EQ(second->id, 1);
  EXPECT_EQ(pool.tryAcquire(), nullptr);
  second.reset();
  std::shared_ptr<Texture> again = pool.tryAcquire();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, 1);
  again.reset();
  EXPECT_EQ(pool.acquire()->id, 1);
}

TEST_F(ResourcePoolTest, AcquireOnAnEmptyPoolWaitsForAdd) {
  Pool pool;
  auto first = std::async(std::launch::async, [&] { return pool.acquire()->id; });
  fill(pool, 1);
  EXPECT_EQ(first.get(), 0);
}

TEST_F(ResourcePoolTest, ShutdownWakesWaitersAndRefusesLaterAcquires) {
  Pool pool;
  fill(pool, 1);
  std::shared_ptr<Texture> held = pool.acquire();
  // The waiter may reach acquire before or after the shutdown; both ways must end in the same
  // error, so no timing is needed.
  auto waiting = std::async(std::launch::async, [&] { return acquireError(pool); });
  pool.shutdown();
  EXPECT_EQ(waiting.get(), "Wake up!");
  EXPECT_EQ(acquireError(pool), "Wake up!");
  held.reset();
  EXPECT_EQ(deleted.load(), 0);
}

TEST_F(ResourcePoolTest, DestructionWaitsForHeldObjectsThenDeletesEachOnce) {
  auto pool = std::make_unique<Pool>();
  fill(*pool, 4);
  std::shared_ptr<Texture> held = pool->acquire();
  std::latch destroying(1);
  std::thread destroyer([&] {
    destroying.count_down();
    pool.reset();
  });
  // The latch shows only that the thread has started, not that it is inside the destructor; the
  // count of 0 must hold in either case because one object is still held.
  destroying.wait();
  EXPECT_EQ(deleted.load(), 0);
  held.reset();
  destroyer.join();
  EXPECT_EQ(deleted.load(), 4);
}

TEST_F(ResourcePoolTest, FailedAcquireLeavesTheObjectFree) {
  Pool pool;
  fill(pool, 1);
  // Set directly before the call, as any allocation on this thread would use it up.
  failNextAllocation = true;
  EXPECT_THROW(pool.acquire(), std::bad_alloc);
  // The switch is off again only if an allocation consumed it, so the exception came from there.
  EXPECT_FALSE(failNextAllocation);
  EXPECT_EQ(pool.acquire()->id, 0);
}

}  // namespace
