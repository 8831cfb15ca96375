// The look stored in a camera MXF clip's metadata: the KLF2 look-LUT set of
// the user-acquisition item with its LUT data in an external set, and the
// RDD 18 ASC CDL halves (numpy's float16 as the reference), in clips written
// by a Python wrapper around the test tree's generator.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

#include "ExtractorTestSupport.h"
#include "base/ErrorValue.h"
#include "clips/mxf/kovamxf.h"
#include "extractor/MetaDataExtractor.h"
#include "extractor/MxfMetadataLook.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"

using ExtractorTest::Messages;

namespace {

// A clip opened read-only through the MXF library's callbacks.
class OpenedClip {
 public:
  // Opens the descriptor first, because the library reads through it during kovamxf_open_read. A
  // failed open leaves the handle null, which the tests check through get() before using the clip.
  explicit OpenedClip(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    kovamxf_callbacks_t callbacks{};
    callbacks.read = &OpenedClip::read;
    // The read callback casts this pointer back to reach the descriptor, so the object must stay
    // at its address while the handle is in use.
    callbacks.user = this;
    int32_t status = 0;
    handle = kovamxf_open_read(&callbacks, KOVAMXF_OPEN_ACCEPT_COMPRESSED, &status);
    if (status != 0) {
      kovamxf_close(handle);
      handle = nullptr;
    }
  }
  // The handle is closed before the descriptor that its read callback depends on.
  ~OpenedClip() {
    kovamxf_close(handle);
    if (fd >= 0) ::close(fd);
  }
  kovamxf_file_t* get() const { return handle; }

 private:
  // Static, so that it can be stored as a plain function pointer; the object arrives through the
  // user argument.
  static int64_t read(kovamxf_media_buffer_t* buffer, uint64_t offset, const kovamxf_position_t* position,
                      uint64_t size, void* user) {
    const int descriptor = static_cast<OpenedClip*>(user)->fd;
    // A position marked negative is added to the file size by SEEK_END, so -16 addresses the last
    // 16 bytes. Other positions count from the start.
    if (::lseek(descriptor, position->position, position->negative ? SEEK_END : SEEK_SET) < 0) return -1;
    // The bytes land at the given offset inside the library's buffer. The result is the number
    // read, which can be less than size, 0 at the end of the file or -1 on failure.
    return ::read(descriptor, buffer->data + offset, size);
  }
  int fd;
  kovamxf_file_t* handle = nullptr;
};

// The order of the members matters: the path is made from the folder, and the message collector is
// bound to an extractor that must already exist.
struct MetadataLook : ::testing::Test {
  TestSupport::TemporaryFolder folder{"lumora-mxfmetalook"};
  std::string path = folder.file("clip.mxf");
  MetaDataExtractor extractor;
  Messages messages{extractor};

  // Writes clip.mxf anew with the given key=value options; the script is also handed the path of
  // lut.bin, which later serves as the reference for the LUT bytes. A failed run ends only this
  // helper, not the calling test.
  void write(const std::vector<std::string>& options) {
    std::vector<std::string> arguments{TestSupport::pythonInterpreter(),
                                       std::string(LUMORA_TEST_DATA_DIR) + "/lookmeta_mxf.py", path,
                                       folder.file("lut.bin")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ASSERT_EQ(TestSupport::runProgram(arguments), 0);
  }
  // The error text the operation throws, or "" when it throws nothing.
  std::string load() {
    // The settings are taken from the extractor at each call, so setLookOutput has to come before
    // load(). The null check is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    OpenedClip clip(path);
    EXPECT_NE(clip.get(), nullptr);
    try {
      MxfMetadataLook(extractor, extractor.getSettings()).loadMxfLookIntoCore(clip.get());
    } catch (const ErrorValue& error) {
      return error.message;
    }
    return "";
  }
};

}  // namespace

// Without CDL items the same clip throws once look output is on, as the next test shows, so an
// empty result means the CDL was not demanded.
TEST_F(MetadataLook, NothingWithoutLookOutput) {
  write({"no_cdl=1"});
  EXPECT_EQ(load(), "");
  EXPECT_TRUE(messages.all().empty());
}

TEST_F(MetadataLook, MissingCdlItemsThrowAfterTheLutPart) {
  extractor.setLookOutput(true);
  write({"no_cdl=1"});
  EXPECT_EQ(load(), "No asc cdl values found");
  // With the LUT gone too the error stays the same: a missing LUT is not what throws.
  write({"no_cdl=1", "no_lut=1"});
  EXPECT_EQ(load(), "No asc cdl values found");
}

TEST_F(MetadataLook, ClipWithoutRdd18TrackThrows) {
  extractor.setLookOutput(true);
  ExtractorTest::writeCameraMxf(path, R"({"frames": 2, "channels": 0})");
  EXPECT_EQ(load(), "No rdd18cam track block found");
}

TEST_F(MetadataLook, BlockAndHalvesAsPythonWroteThem) {
  // numpy's float16 decides what the halves hold.
  std::string halves;
  // Values that float16 cannot hold are rounded here first, 1.3 to 1.2998046875, so the clip
  // stores them without further loss and the comparison below can be exact.
  ASSERT_EQ(TestSupport::runProgram({TestSupport::pythonInterpreter(), "-c",
                                     "import numpy as np\n"
                                     "v = np.array([1.3, 0.7, 1.0, 0.05, -0.1, 0, 1.1, 0.9, 1, 0.8], np.float16)\n"
                                     "print(','.join(repr(float(x)) for x in v))\n"},
                                    &halves),
            0);
  // Drops the newline that print adds, which would otherwise end up in the cdl= option.
  halves.pop_back();
  std::vector<double> expected;
  std::istringstream values(halves);
  for (std::string v; std::getline(values, v, ',');) expected.push_back(std::stod(v));
  // Values 1 and 9 both lead to the rec1886 name.
  const struct {
    const char* colour;
    const char* name;
  } cases[] = {{"colour=1", "com.apple.proapps.colorspace.rec1886"},
               {"colour=3", "com.apple.proapps.colorspace.dci.p3.gamma26"},
               {"colour=6", "com.apple.proapps.colorspace.rec2100.d65.pq"},
               {"colour=8", "com.apple.proapps.colorspace.aces.acesproxy"},
               {"colour=9", "com.apple.proapps.colorspace.rec1886"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    write({"cdl=" + halves, c.colour, "extra_set=1"});
    OpenedClip clip(path);
    ASSERT_NE(clip.get(), nullptr);
    const std::vector<uint8_t> block = MxfMetadataLook::lookLutBlockFromMxf(clip.get());
    // 192 bytes of header and 215622 bytes of LUT data make 215814.
    ASSERT_EQ(block.size(), 215814u);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 8), "KOVLUT3D");
    // Copies the four bytes out, since the block has no alignment guarantee for a direct 32-bit
    // read.
    const auto word = [&](size_t at) {
      uint32_t v;
      std::memcpy(&v, block.data() + at, 4);
      return v;
    };
    EXPECT_EQ(word(8), 3u);
    EXPECT_EQ(word(12), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 100)), c.name);
    // Three pairs of offset and size: the LUT at 192, then the video parameter item and the design
    // data, both absent, shown by offset 0xFFFFFFFF and size 0.
    EXPECT_EQ(std::vector<uint32_t>({word(164), word(168), word(172), word(176), word(180), word(184)}),
              std::vector<uint32_t>({192, 215622, 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0}));
    EXPECT_EQ(std::string(block.begin() + 192, block.end()), TestSupport::readFile(folder.file("lut.bin")));
    const std::array<double, 10> cdl = MxfMetadataLook::ascCdlFromMxf(clip.get());
    EXPECT_EQ(std::vector<double>(cdl.begin(), cdl.end()), expected);
  }
  // With look output the core is given both; it judges the block itself.
  extractor.setLookOutput(true);
  // Uses the clip from the last round of the loop. Messages are allowed afterwards only if they
  // concern setting the LUT key.
  EXPECT_EQ(load(), "");
  for (const auto& [level, text] : messages.all()) EXPECT_EQ(text.rfind("Setting CIC key com.kova.kovaraw.lut3d ", 0), 0u);
}

TEST_F(MetadataLook, IncompleteLookLutSetsGiveNoBlock) {
  // One byte short of 215622 is already too little: the block is given whole or not at all.
  for (const char* option : {"lut_bytes=215621", "lut_bytes=0", "kind=2", "no_lut=1"}) {
    SCOPED_TRACE(option);
    write({option});
    OpenedClip clip(path);
    ASSERT_NE(clip.get(), nullptr);
    EXPECT_TRUE(MxfMetadataLook::lookLutBlockFromMxf(clip.get()).empty());
  }
  extractor.setLookOutput(true);
  // The clip is now the one written with no_lut=1. Its CDL is present, so the missing LUT passes
  // without an error or a message.
  EXPECT_EQ(load(), "");
  EXPECT_TRUE(messages.all().empty());
}
