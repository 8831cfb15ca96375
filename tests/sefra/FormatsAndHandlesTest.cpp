#include <gtest/gtest.h>

#include <GL/glew.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/ErrorValue.h"
#include "sefra/BindableProperty.h"
#include "sefra/DeviceContext.h"
#include "sefra/DeviceManager.h"
#include "sefra/Gpu.h"
#include "sefra/ManagedStorage.h"
#include "sefra/OpenGlDeviceContext.h"
#include "sefra/ScopedBind.h"
#include "sefra/StorageProperty.h"
#include "sefra/TextureExternalFormat.h"
#include "sefra/TextureInternalFormat.h"

namespace {

// Atomic because storages are also deleted from several threads. It is shared between tests, so
// each test that uses it first sets it to zero.
std::atomic<int> gDeleted{0};

struct CountedStorage : sefraManagedStorage {
  ~CountedStorage() override { ++gDeleted; }
};

using Handle = sefraStorageProperty<CountedStorage>;

class FakeBindable : public sefra::BindableProperty {
 public:
  std::vector<std::string> calls;
  bool failBind = false;

 protected:
  // The call is logged before it may fail, so the log shows attempts, not just successes.
  ErrorValue doBind(int32_t unit) override {
    calls.push_back("bind" + std::to_string(unit));
    return failBind ? ErrorValue("GL_ERROR: Invalid enum") : ErrorValue();
  }
  ErrorValue doUnbind(int32_t unit) override {
    calls.push_back("unbind" + std::to_string(unit));
    return ErrorValue();
  }
};

}  // namespace

TEST(TexturePixelFormats, InternalChoice) {
  struct Case {
    int planes;
    int bits;
    int format;
    bool isFloat;
  };
  // Bits are rounded up to whole bytes: 9 bits need 2 bytes and give GL_R16, 1 bit needs one. The
  // ends are tolerated too, with 0 bits giving the 8-bit format and 64 bits the 32-bit float one.
  const Case cases[] = {{4, 16, GL_RGBA16, false}, {4, 8, GL_RGBA8, false},   {1, 32, GL_LUMINANCE32F_ARB, true},
                        {4, 0, GL_RGBA8, false},   {4, 1, GL_RGBA8, false},   {4, 64, GL_RGBA32F_ARB, true},
                        {3, 16, GL_RGB16, false},  {1, 8, GL_RED, false},     {1, 9, GL_R16, false}};
  for (const Case& c : cases) {
    sefraTextureInternalFormat format;
    EXPECT_FALSE(format.choose(c.planes, c.bits).isError);
    EXPECT_EQ(format.get(), c.format) << c.planes << "x" << c.bits;
    EXPECT_EQ(format.isFloat(), c.isFloat);
    EXPECT_EQ(format.getColorPlanes(), c.planes);
  }
  sefraTextureInternalFormat format;
  format.choose(4, 8);
  ErrorValue bytes = format.choose(3, 24);
  EXPECT_EQ(bytes.message,
            "Error choosing internal pixel format.\n  - Unhandled bytes per color (color planes: 3, bytes per color: 3)");
  // A failed choice keeps the earlier format but already holds the new plane count. The two do not
  // belong together then, so the error must be checked before either is used.
  EXPECT_EQ(format.get(), GL_RGBA8);
  EXPECT_EQ(format.getColorPlanes(), 3);
  EXPECT_EQ(format.choose(2, 8).message,
            "Error choosing internal pixel format.\n  - Unhandled color plane count (color planes: 2, bytes per color: 1)");

  // Setting a known format derives the rest from it: 4 planes of 2 bytes make 8 bytes per pixel.
  // An unknown value is accepted without error and shows as 0 planes.
  format.set(GL_RGBA16F_ARB);
  EXPECT_EQ(format.getColorPlanes(), 4);
  EXPECT_TRUE(format.isFloat());
  EXPECT_EQ(format.getBytesPerPixel(), 8);
  EXPECT_EQ(format.getName(), "RGBA 16-Bit float");
  format.set(0x1234);
  EXPECT_EQ(format.getColorPlanes(), 0);
  EXPECT_EQ(format.getName(), "Unknown");
}

TEST(TexturePixelFormats, ExternalChoiceAndSizes) {
  sefraTextureExternalFormat format;
  EXPECT_FALSE(format.choose(4, 16).isError);
  EXPECT_EQ(format.getFormat(), static_cast<uint32_t>(GL_RGBA));
  EXPECT_EQ(format.getType(), static_cast<uint32_t>(GL_UNSIGNED_SHORT));
  ErrorValue both = format.choose(2, 24);
  // Both arguments are unsuitable here, and the byte count is the one reported. Unlike the
  // internal format above, nothing of the earlier choice changes.
  EXPECT_EQ(both.message,
            "Error choosing external pixel format.\n  - Unhandled bytes per color (color planes: 2, bytes per color: 3)");
  EXPECT_EQ(format.getFormat(), static_cast<uint32_t>(GL_RGBA));
  EXPECT_EQ(format.getType(), static_cast<uint32_t>(GL_UNSIGNED_SHORT));

  struct Case {
    uint32_t format;
    uint32_t type;
    int bytes;
    const char* names;
  };
  // The size is components times bytes per component, so RGB with float is 3 * 4 = 12. An unknown
  // pair gives 1, not 0.
  const Case cases[] = {{GL_RGBA, GL_UNSIGNED_SHORT, 8, "RGBA/unsigned short"},
                        {GL_RGB, GL_FLOAT, 12, "RGB/float"},
                        {GL_BGRA, GL_HALF_FLOAT_ARB, 8, "BGRA/half float"},
                        {GL_RED, GL_UNSIGNED_BYTE, 1, "R/unsigned byte"},
                        {0x42, 0x43, 1, "Unknown/Unknown"}};
  for (const Case& c : cases) {
    format.set(c.format, c.type);
    EXPECT_EQ(format.getBytesPerPixel(), c.bytes);
    EXPECT_EQ(format.getFormatName() + "/" + format.getTypeName(), c.names);
  }
}

TEST(DeviceContexts, DefaultsNamesAndVendors) {
  sefra::DeviceContext plain;
  EXPECT_EQ(plain.getFramework(), 0);
  EXPECT_EQ(plain.getFrameworkName(), "Invalid");
  EXPECT_EQ(plain.getRenderer(), "not set");
  EXPECT_TRUE(plain.getOption1());
  EXPECT_EQ(sefra::OpenGlDeviceContext().getFrameworkName(), "OpenGL");
  EXPECT_EQ(sefra::DeviceContext::frameworkName(7), "Unknown");

  // The first and fifth texts both contain the letters "ati" inside "Corporation", yet get types 1
  // and 2. The check behind type 1 must therefore win over a looser match for type 2.
  const std::pair<const char*, int> vendors[] = {
      {"NVIDIA Corporation", 1}, {"Intel Open Source Technology Center", 3}, {"ATI Technologies Inc.", 2},
      {"Advanced Micro Devices, Inc.", 2}, {"VMware, Inc. Corporation", 2}, {"Mesa", 0}, {"", 0}};
  for (const auto& [text, type] : vendors) {
    plain.setVendor(text);
    EXPECT_EQ(plain.getVendorType(), type) << text;
  }
  plain.setRenderer(nullptr);
  plain.setVendor(nullptr);
  // Null is stored as readable text, which differs from the "not set" of a context that was never
  // given a renderer.
  EXPECT_EQ(plain.getRenderer(), "unknown");
  EXPECT_EQ(plain.getVendor(), "");

  sefra::OpenGlDeviceContext a;
  sefra::OpenGlDeviceContext b;
  int one = 0;
  int two = 0;
  a.setHdc(&one);
  // An unset handle matches any other, so the contexts differ only once both are set to different
  // addresses. The two integers serve just as distinct addresses.
  EXPECT_TRUE(a == b);
  b.setHdc(&two);
  EXPECT_FALSE(a == b);
}

TEST(DeviceContexts, ManagersAndGpuErrors) {
  sefra::Gpu gpu;
  EXPECT_EQ(gpu.getFrameworkFlags(), 1u);
  sefra::OpenGlDeviceContext found;
  // Nothing has been initialized, so the manager exists but knows no devices.
  EXPECT_EQ(gpu.getOpenGlDeviceManager()->getFirstDevice(found).message, "DeviceManager: no device found");
  found.setDeviceIndex(1);
  EXPECT_EQ(gpu.getOpenGlDeviceManager()->findDevice(found).message, "DeviceManager: device not found");

  sefra::DeviceContext invalid;
  EXPECT_EQ(gpu.init(invalid, nullptr, nullptr).message,
            "Error creating GPU.\n  - Device context is invalid or uninitialized.");
  sefra::DeviceContext cuda(3, 0);
  // This expectation holds only for a build without CUDA.
  EXPECT_EQ(gpu.init(cuda, nullptr, nullptr).message, "Error creating GPU.\n  - compiled without CUDA support");
  sefra::DeviceContext other(5, 0);
  EXPECT_EQ(gpu.init(other, nullptr, nullptr).message, "Error creating GPU.\n  - Not yet implemented");

  // Turns a thrown ErrorValue into its message so each case fits one comparison. A call that does
  // not throw yields "no error", and exceptions of other types pass through and fail the test.
  auto thrown = [&gpu](auto call) {
    try {
      call();
    } catch (const ErrorValue& error) {
      return error.message;
    }
    return std::string("no error");
  };
  EXPECT_EQ(thrown([&] { gpu.getContextManager(0); }), "invalid context manager requested");
  EXPECT_EQ(thrown([&] { gpu.getContextManager(3); }), "invalid context manager requested");
  // Numbers 1 and 2 are valid, but their managers are still null before initialization, hence a
  // different message from 0 and 3.
  EXPECT_EQ(thrown([&] { gpu.getContextManager(2); }), "internal error: OpenCL context manager is null");
  EXPECT_EQ(thrown([&] { gpu.getContextManager(1); }), "internal error: OpenGL context manager is null");
  EXPECT_EQ(thrown([&] { gpu.getDeviceManager(0); }), "invalid device manager requested");
  // Number 3 is refused for context managers above but has a device manager.
  EXPECT_EQ(gpu.getDeviceManager(3), gpu.getCudaDeviceManager());
}

TEST(StorageHandles, CopiesShareOneStorageDeletedWithTheLastHandle) {
  gDeleted = 0;
  int signals = 0;
  {
    Handle first(new CountedStorage);
    testing::internal::CaptureStdout();
    first.print("made");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "class (anonymous namespace)::CountedStorage - made [ref count 1]\n");
    Handle second(first);
    // Self-assignment must leave the count alone, as must assigning a handle that already shares
    // the storage.
    second = second;
    EXPECT_EQ(first.getStorage()->getRefCount(), 2u);
    second = first;
    EXPECT_EQ(first.getStorage()->getRefCount(), 2u);
    Handle third(new CountedStorage);
    // The counter is declared outside the block, so it outlives this handle should its destructor
    // signal again.
    third.mReleased.connect([&signals] { ++signals; });
    const int serial = third.getStorage()->getSerialNumber();
    EXPECT_GT(serial, first.getStorage()->getSerialNumber());
    // The third handle was the only owner of its storage, so assigning deletes that storage and
    // signals once, while the shared count rises from 2 to 3. When the block ends, the shared
    // storage is the second deletion.
    third = first;
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(first.getStorage()->getRefCount(), 3u);
  }
  EXPECT_EQ(gDeleted, 2);
}

TEST(StorageHandles, LastReleaseAcrossThreadsDeletesExactlyOnce) {
  gDeleted = 0;
  for (int round = 0; round < 200; ++round) {
    auto* original = new Handle(new CountedStorage);
    std::vector<Handle*> copies;
    for (int i = 0; i < 8; ++i) copies.push_back(new Handle(*original));
    // The original goes first, so the last release always happens in one of the eight racing
    // threads. A total of 200 after 200 rounds rules out both a missed and a doubled deletion.
    delete original;
    std::vector<std::thread> threads;
    for (Handle* copy : copies) threads.emplace_back([copy] { delete copy; });
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(gDeleted, 200);
}

TEST(BindingGuards, NestedBindsAndUnitConflicts) {
  FakeBindable bindable;
  EXPECT_FALSE(bindable.bind(2).isError);
  // A repeated bind to the same unit only raises the count; the log still holds one call. A
  // conflicting unit is refused without touching the count, so it needs no matching unbind.
  EXPECT_FALSE(bindable.bind(2).isError);
  EXPECT_EQ(bindable.getBindCount(), 2u);
  EXPECT_EQ(bindable.calls, (std::vector<std::string>{"bind2"}));
  ErrorValue conflict = bindable.bind(3);
  EXPECT_EQ(conflict.message, "Error binding texture.\n  - Property is already bound on unit 2 (!= 3).");
  EXPECT_EQ(bindable.getBindCount(), 2u);
  bindable.unbind();
  EXPECT_EQ(bindable.calls.size(), 1u);
  bindable.unbind();
  EXPECT_EQ(bindable.calls, (std::vector<std::string>{"bind2", "unbind2"}));
  EXPECT_EQ(bindable.getBindCount(), 0u);
  // An unbind without a bind still reaches doUnbind, with unit 0.
  bindable.unbind();
  EXPECT_EQ(bindable.calls.back(), "unbind0");

  // A copy shares the binding state.
  FakeBindable copy;
  // Assigning through the base type shares the binding state but leaves the copy's own call log
  // separate.
  static_cast<sefraStorageProperty<sefra::BindableStorage>&>(copy) = bindable;
  bindable.bind(1);
  EXPECT_TRUE(copy.bind(4).isError);
  bindable.unbind();

  // Another thread binds in its own context: it gets its own bind.
  bindable.bind(1);
  // Joined at once, so the two threads never touch the log at the same time.
  std::thread([&bindable] {
    EXPECT_FALSE(bindable.bind(5).isError);
    bindable.unbind();
  }).join();
  bindable.unbind();
  // Entries 0 to 5 are bind2, unbind2, unbind0, bind1, unbind1 and bind1. The thread adds bind5
  // and unbind5, and the final unbind1 makes nine.
  EXPECT_EQ(bindable.calls[6], "bind5");
  EXPECT_EQ(bindable.calls.size(), 9u);
}

TEST(BindingGuards, FailedBindLeavesNothingBoundAndGuardThrows) {
  FakeBindable bindable;
  bindable.failBind = true;
  try {
    sefra::scoped_bind guard(&bindable, 1);
    FAIL();
  } catch (const ErrorValue& error) {
    EXPECT_EQ(error.message, "Error binding texture.\n  - GL_ERROR: Invalid enum");
  }
  // The guard's constructor threw, so its destructor never ran and no unbind was logged. The same
  // object can be bound normally afterwards.
  EXPECT_EQ(bindable.calls, (std::vector<std::string>{"bind1"}));
  EXPECT_EQ(bindable.getBindCount(), 0u);
  bindable.failBind = false;
  {
    sefra::scoped_bind guard(&bindable, 1);
    EXPECT_EQ(bindable.getBindCount(), 1u);
  }
  EXPECT_EQ(bindable.calls, (std::vector<std::string>{"bind1", "bind1", "unbind1"}));
}
