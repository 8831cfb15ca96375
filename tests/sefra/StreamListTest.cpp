/*
 * Checks how a StreamList creates, keeps and synchronises one stream per device index plus a
 * default stream. The list asks a Job for a stream when it has none for that job's device; the job
 * counts these requests, and its streams write their device index to a shared log when
 * synchronised. The log therefore shows both which streams exist and the order in which the list
 * visits them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/ErrorValue.h"
#include "sefra/Device.h"
#include "sefra/Stream.h"
#include "sefra/StreamJob.h"
#include "sefra/StreamList.h"

namespace {

class NamedDevice : public sefra::Device {
 public:
  explicit NamedDevice(int index) : sefra::Device(index) {}
  std::string describe() const override { return "device " + std::to_string(getIndex()); }
};

// Counts the synchronisations of every stream it makes.
class CountingStream : public sefra::Stream {
 public:
  CountingStream(std::shared_ptr<sefra::Device> device, std::vector<int>* log)
      : sefra::Stream(std::move(device)), log(log) {}
  void synchronize() override { log->push_back(getDevice()->getIndex()); }

 private:
  std::vector<int>* log;
};

class Job : public sefra::StreamJob {
 public:
  // The log is borrowed and must outlive the job and its streams.
  Job(std::shared_ptr<sefra::Device> device, std::vector<int>* log) : device(std::move(device)), log(log) {}
  sefra::Device& getDevice() override { return *device; }
  std::unique_ptr<sefra::Stream> createStream() override {
    ++made;
    return std::make_unique<CountingStream>(device, log);
  }
  ErrorValue run(sefra::Stream&) override { return ErrorValue(); }
  int made = 0;

 private:
  std::shared_ptr<sefra::Device> device;
  std::vector<int>* log;
};

}  // namespace

TEST(StreamList, StreamsPerDeviceIndex) {
  std::vector<int> log;
  sefra::StreamList empty;
  empty.synchronize();
  EXPECT_EQ(empty.size(), 0u);

  sefra::StreamList streams;
  Job third(std::make_shared<NamedDevice>(3), &log);
  Job first(std::make_shared<NamedDevice>(1), &log);
  ASSERT_FALSE(streams.getStream(third).isError);
  // Index 3 needs four slots; slots 0 to 2 stay null until a job for them arrives.
  EXPECT_EQ(streams.size(), 4u);
  EXPECT_EQ(streams.at(0), nullptr);
  EXPECT_NE(streams.at(3), nullptr);
  ASSERT_FALSE(streams.getStream(third).isError);
  EXPECT_EQ(third.made, 1) << "one stream per device";
  ASSERT_FALSE(streams.getStream(first).isError);
  // The default stream is separate from the one stored under index 1, so device 1 appears twice in
  // the log.
  ASSERT_FALSE(streams.getDefaultStream(first).isError);
  streams.synchronize();
  EXPECT_EQ(log, (std::vector<int>{1, 1, 3})) << "default stream first, then by index";

  // The base class throws its ErrorValue here instead of returning it.
  NamedDevice device(0);
  try {
    device.createStream();
    FAIL() << "devices make no streams";
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Creating a stream on this device is unsupported.");
  }
}
