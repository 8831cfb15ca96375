/*
 * Checks the raw and text file formats of vec, first against a Python oracle and then byte by
 * byte. The vector's length decides how much is read, so it must be sized beforehand. The failure
 * tests also look at what stays behind in the vector or the file, since an error can come after
 * part of the work is done.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MatrixFixtures.h"
#include "base/ErrorValue.h"
#include "support/FileContents.h"
#include "support/TemporaryFolder.h"
#include "support/ThrownMessage.h"
#include "tobel/vec.h"

using Fixtures::readRaw;
using Fixtures::runOracle;
using TestSupport::readFile;
using TestSupport::thrownMessage;
using TestSupport::writeFile;
using Tobel::vec;

namespace {

template <class T>
vec<T> make(std::vector<T> values) {
  // Goes through the assignment from std::vector, so that tests can write their values as a list.
  vec<T> v;
  v = values;
  return v;
}

}  // namespace

// numpy reads what writeRAW and writeASCII write, and python's struct writes
// what readRAW reads.
TEST(VecFile, NumpyReadsOurFilesAndWeReadStructs) {
  const TestSupport::TemporaryFolder folder("lumora-tobel-vecfile");
  const std::vector<unsigned short> words = {0, 1, 0x1234, 0xFF00, 65535, 40000};
  vec<unsigned short> v = make(words);
  ASSERT_TRUE(v.writeRAW(folder.file("u16_little.raw"), 0));
  ASSERT_TRUE(v.writeRAW(folder.file("u16_big.raw"), 1));
  // Writing in big-endian order must leave the vector's own bytes unswapped.
  EXPECT_EQ(v.toStdVector(), words);
  ASSERT_TRUE(make<int>({5, -7, 2147483647}).writeASCII(folder.file("int_indexed.txt"), true, nullptr));
  // Several of these values are whitespace codes (9, 10, 13, 32), so writing bytes as characters
  // instead of numbers would lose them on reading.
  ASSERT_TRUE(make<unsigned char>({0, 9, 10, 13, 32, 255}).writeASCII(folder.file("u8.txt"), false, nullptr));
  ASSERT_TRUE(make<double>({0.5, -1.25, 1e6}).writeASCII(folder.file("f64.txt"), false, nullptr));
  ASSERT_TRUE(runOracle("vecfile", folder.path()));

  EXPECT_EQ(readRaw<unsigned short>(folder.file("u16_little.decoded")), words);
  EXPECT_EQ(readRaw<unsigned short>(folder.file("u16_big.decoded")), words);
  // The decoded file is flat: index and value alternate.
  EXPECT_EQ(readRaw<double>(folder.file("int_indexed.decoded")), (std::vector<double>{0, 5, 1, -7, 2, 2147483647}));
  EXPECT_EQ(readRaw<double>(folder.file("u8.decoded")), (std::vector<double>{0, 9, 10, 13, 32, 255}));
  EXPECT_EQ(readRaw<double>(folder.file("f64.decoded")), (std::vector<double>{0.5, -1.25, 1e6}));
  EXPECT_EQ(readFile(folder.file("int_indexed.txt")), "0   5\n1   -7\n2   2147483647\n");

  // Three elements make readRAW expect 6 bytes.
  vec<unsigned short> big(3);
  ASSERT_TRUE(big.readRAW(folder.file("struct_big.raw"), 1));
  EXPECT_EQ(big.toStdVector(), (std::vector<unsigned short>{1, 0x1234, 65535}));
  vec<int> little(2);
  ASSERT_TRUE(little.readRAW(folder.file("struct_little.raw"), 2));
  EXPECT_EQ(little.toStdVector(), (std::vector<int>{-5, 1000000}));
}

TEST(VecFile, ShortFilesAndRefusedOrders) {
  const TestSupport::TemporaryFolder folder("lumora-tobel-vecfile");
  writeFile(folder.file("six.raw"), std::string("\x01\x00\x02\x00\x03\x00", 6));
  // Four shorts need 8 bytes and the file has 6. The three that arrive are stored before the error
  // is thrown, and the last element keeps its 9.
  vec<short> four = make<short>({9, 9, 9, 9});
  EXPECT_EQ(thrownMessage([&] { four.readRAW(folder.file("six.raw"), 0); }), "vec<T>::freadRAW : error reading data");
  EXPECT_EQ(four.toStdVector(), (std::vector<short>{1, 2, 3, 9}));
  vec<short> none;
  EXPECT_EQ(thrownMessage([&] { none.readRAW(folder.file("six.raw"), 0); }), "vec<T>::freadRAW : no data");
  EXPECT_EQ(thrownMessage([&] { four.readRAW(folder.file("missing.raw"), 0); }),
            "vec<T>::readRAW: failed to open file " + folder.file("missing.raw") + " for reading");

  vec<int> ints(1);
  EXPECT_EQ(thrownMessage([&] { ints.readRAW(folder.file("six.raw"), 1); }),
            "vec<T>::swapBytes() : not implemented for that data type");
  // The swap fails after the read, so the elements already hold the file's first four bytes, 01 00
  // 02 00, in little-endian order.
  EXPECT_EQ(ints[0], 0x00020001);
  vec<float> floats(1);
  EXPECT_EQ(thrownMessage([&] { floats.writeRAW(folder.file("float.raw"), 1); }),
            "vec<T>::swapBytes() : not implemented for that data type");
  // On writing, the swap is refused before output starts, but the file has been created by then
  // and stays empty.
  EXPECT_EQ(readFile(folder.file("float.raw")), "");

  vec<short> word = make<short>({0x0102});
  // Order 7 swaps just as 1 does: 0x0102 reaches the file high byte first.
  ASSERT_TRUE(word.writeRAW(folder.file("swapped.raw"), 7));
  EXPECT_EQ(readFile(folder.file("swapped.raw")), std::string("\x01\x02", 2));
  EXPECT_EQ(word[0], 0x0102);
  // Single bytes have no order, so asking for a swap is accepted and changes nothing.
  vec<unsigned char> bytes = make<unsigned char>({1, 2});
  ASSERT_TRUE(bytes.writeRAW(folder.file("bytes.raw"), 1));
  EXPECT_EQ(readFile(folder.file("bytes.raw")), std::string("\x01\x02", 2));
  EXPECT_EQ(thrownMessage([] { vec<int>(1).freadRAW(nullptr, 0); }), "vec<T>::freadRAW : fin == NULL");
  EXPECT_EQ(thrownMessage([] { vec<int>().fwriteRAW(stdout, 0); }), "vec<T>::fwriteRAW : no data");
}

TEST(VecFile, AFullDiskIsReported) {
  // Writes to /dev/full fail for lack of space. The raw check compares only the start of the
  // message.
  vec<double> v(100000);
  EXPECT_EQ(thrownMessage([&] { v.writeRAW("/dev/full", 0); }).find("vec<T>::"), 0u);
  EXPECT_EQ(thrownMessage([&] { v.writeASCII("/dev/full", false, nullptr); }),
            "vec<T>::writeASCII : error writing /dev/full");
  EXPECT_EQ(thrownMessage([&] { vec<int>(1).writeASCII("/no/such/folder/x.txt", false, nullptr); }),
            "failed to open file /no/such/folder/x.txt for writing");
}

TEST(VecFile, CallerFormatsAndEmptyVectors) {
  const TestSupport::TemporaryFolder folder("lumora-tobel-vecfile");
  // The caller's format replaces the default entirely, including the line break, so the values run
  // together on one line.
  ASSERT_TRUE(make<float>({0.5f, 1.0f}).writeASCII(folder.file("line.txt"), false, "%.1f;"));
  EXPECT_EQ(readFile(folder.file("line.txt")), "0.5;1.0;");
  // An empty vector is fine as text and gives an empty file, whereas fwriteRAW refuses it with "no
  // data".
  ASSERT_TRUE(vec<int>().writeASCII(folder.file("empty.txt"), true, nullptr));
  EXPECT_EQ(readFile(folder.file("empty.txt")), "");
}
