/*
 * Turns rows of 16-bit or 10-bit pixels into an 8-bit RGB JPEG and puts it in place only once it
 * is whole. open() starts a temporary file, and each write method checks its tables, packs its
 * pointers into a small source struct and passes it to compress() with the matching row filler.
 * compress() owns the buffers and has runCompressor() drive libjpeg, which pulls one row at a time
 * through the filler. The flag complete, set after a successful flush, tells close() whether to
 * rename the temporary file or delete it.
 */
#include "fileio/JpegFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// libjpeg's header needs the C declarations of FILE and size_t first.
#include <jpeglib.h>

namespace {

constexpr int kFullChromaQuality = 90;

// libjpeg reports errors by calling error_exit; ours jumps back to the frame
// that started compression. That frame (runCompressor) holds plain C data
// only, so the jump skips no destructor.
struct JumpingErrorManager {
  // Must stay the first member: libjpeg only knows the address of this part, and jumpBack() casts
  // it back to the whole struct.
  jpeg_error_mgr manager;
  jmp_buf back;
  char message[4096];
};

void jumpBack(j_common_ptr info) {
  auto* errors = reinterpret_cast<JumpingErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  // libjpeg requires that error_exit does not return, so the text is formatted first and control
  // then resumes at the setjmp in runCompressor().
  longjmp(errors->back, 1);
}

enum CompressResult { kCompressed, kLibraryError, kRowRefused };

struct CompressJob {
  std::FILE* file;
  int height, width, quality;
  bool optimize;
  JpegFileWriter::RowFiller fill;
  // Untyped so that one loop serves all pixel layouts. Only the filler stored beside it knows the
  // real type, so the two must be set as a matching pair.
  const void* source;
  uint8_t* row;
  int refusedRow;
};

CompressResult runCompressor(CompressJob* job, JumpingErrorManager* errors) {
  jpeg_compress_struct info;
  // jpeg_std_error() fills in the whole manager, so error_exit can only be replaced after it.
  info.err = jpeg_std_error(&errors->manager);
  errors->manager.error_exit = jumpBack;
  if (setjmp(errors->back)) {
    jpeg_destroy_compress(&info);
    return kLibraryError;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, job->file);
  info.image_width = static_cast<JDIMENSION>(job->width);
  info.image_height = static_cast<JDIMENSION>(job->height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set before. They also reset quality and
  // sampling, so both are adjusted after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, job->quality, FALSE);
  // Halved chroma would throw away at high quality what the quality keeps:
  // from 90 on every component is sampled at full resolution (4:4:4).
  if (job->quality >= kFullChromaQuality) {
    // For RGB input the defaults give the brightness component factors of 2x2 and the colour
    // components 1x1. Setting all to 1 makes them equal, so no component is reduced.
    for (int component = 0; component < info.num_components; ++component) {
      info.comp_info[component].h_samp_factor = 1;
      info.comp_info[component].v_samp_factor = 1;
    }
  }
  info.optimize_coding = job->optimize ? TRUE : FALSE;
  jpeg_start_compress(&info, TRUE);
  // jpeg_write_scanlines() advances next_scanline, which therefore serves as both loop counter and
  // source row index. The one row buffer is refilled on each turn.
  while (info.next_scanline < info.image_height) {
    job->fill(job->source, static_cast<int>(info.next_scanline), job->row);
    JSAMPROW rows[1] = {job->row};
    if (jpeg_write_scanlines(&info, rows, 1) != 1) {
      job->refusedRow = static_cast<int>(info.next_scanline) - 1;
      jpeg_finish_compress(&info);
      jpeg_destroy_compress(&info);
      return kRowRefused;
    }
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return kCompressed;
}

struct Planes16 {
  const uint16_t* const* planes[3];
  const uint8_t* tables[3];
  int width;
};

// Pixel by pixel, each output byte written once and in order; the tables
// are none or all three, so one test settles the row.
void fillFromPlanes16(const void* source, int row, uint8_t* out) {
  const auto* s = static_cast<const Planes16*>(source);
  const uint16_t* red = s->planes[0][row];
  const uint16_t* green = s->planes[1][row];
  const uint16_t* blue = s->planes[2][row];
  if (s->tables[0] == nullptr) {
    for (int x = 0; x < s->width; ++x, out += 3) {
      // Keeps the high byte: 0xABCD becomes 0xAB.
      out[0] = static_cast<uint8_t>(red[x] >> 8);
      out[1] = static_cast<uint8_t>(green[x] >> 8);
      out[2] = static_cast<uint8_t>(blue[x] >> 8);
    }
    return;
  }
  const uint8_t* redTable = s->tables[0];
  const uint8_t* greenTable = s->tables[1];
  const uint8_t* blueTable = s->tables[2];
  for (int x = 0; x < s->width; ++x, out += 3) {
    out[0] = redTable[red[x]];
    out[1] = greenTable[green[x]];
    out[2] = blueTable[blue[x]];
  }
}

// A pixel is words[row][x], with its three codes packed in one 32-bit word. The tables are all
// null or all set, which lets the filler test only the first.
struct Dpx10 {
  const uint32_t* const* words;
  const uint32_t* tables[3];
  int width, shift;
};

void fillFromDpx10(const void* source, int row, uint8_t* out) {
  const auto* s = static_cast<const Dpx10*>(source);
  const uint32_t* words = s->words[row];
  const int shift = s->shift;
  if (s->tables[0] == nullptr) {
    for (int x = 0; x < s->width; ++x, out += 3) {
      // The shift binds tighter than the mask, so the code is moved down and then cut to 10 bits.
      // With shift 2, code 1023 becomes 255 and code 512 becomes 128; the cast keeps just the low
      // 8 bits of the result.
      out[0] = static_cast<uint8_t>((words[x] >> 22 & 0x3FFu) >> shift);
      out[1] = static_cast<uint8_t>((words[x] >> 12 & 0x3FFu) >> shift);
      out[2] = static_cast<uint8_t>((words[x] >> 2 & 0x3FFu) >> shift);
    }
    return;
  }
  const uint32_t* redTable = s->tables[0];
  const uint32_t* greenTable = s->tables[1];
  const uint32_t* blueTable = s->tables[2];
  for (int x = 0; x < s->width; ++x, out += 3) {
    // Here shift applies to the table entry, not to the code, which is used whole as the index.
    out[0] = static_cast<uint8_t>(redTable[words[x] >> 22 & 0x3FFu] >> shift);
    out[1] = static_cast<uint8_t>(greenTable[words[x] >> 12 & 0x3FFu] >> shift);
    out[2] = static_cast<uint8_t>(blueTable[words[x] >> 2 & 0x3FFu] >> shift);
  }
}

struct Rgb16 {
  const uint16_t* const* rows;
  int width;
};

void fillFromRgb16(const void* source, int row, uint8_t* out) {
  const auto* s = static_cast<const Rgb16*>(source);
  // The samples are already interleaved in output order, so one index runs over all 3 x width of
  // them.
  for (int i = 0; i < 3 * s->width; ++i) out[i] = static_cast<uint8_t>(s->rows[row][i] >> 8);
}

// None or all three tables.
ErrorValue checkTables(const void* r, const void* g, const void* b) {
  const int given = (r != nullptr) + (g != nullptr) + (b != nullptr);
  return given == 0 || given == 3 ? ErrorValue() : ErrorValue("partial luts");
}

}  // namespace

// A complete image is still renamed into place here, but the result of close() is dropped. A
// caller who needs to know whether the rename worked must call close() itself.
JpegFileWriter::~JpegFileWriter() { close(); }

ErrorValue JpegFileWriter::open(const std::string& path, const std::string&) {
  close();
  const size_t slash = path.find_last_of('/');
  // The temporary file must share the target's folder, because rename() cannot move a file across
  // file systems. For "out/a.jpg" the folder is "out/"; without a slash it is empty, meaning the
  // current directory.
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = folder + ".lumora-jpeg-XXXXXX";
  // mkstemp() overwrites the X characters in place, so name holds the real file name from here on.
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return ErrorValue("failed to open Jpeg file '%s'", path.c_str());
  // The finished file keeps the mode of the one it replaces, else the usual 0644.
  struct stat existing;
  // mkstemp() creates the file readable by its owner only, so the mode has to be set explicitly.
  // The mask drops the file type bits that stat() reports along with the permissions.
  fchmod(descriptor, stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644);
  file = fdopen(descriptor, "wb");
  // The stream takes over the descriptor only if fdopen() succeeds; otherwise it must be closed
  // here, and the temporary file removed.
  if (file == nullptr) {
    ::close(descriptor);
    unlink(name.c_str());
    return ErrorValue("failed to open Jpeg file '%s'", path.c_str());
  }
  // Recorded only once the stream exists. After a failed open() file stays null, and close() has
  // nothing to do.
  targetPath = path;
  temporaryPath = name;
  complete = false;
  return ErrorValue();
}

ErrorValue JpegFileWriter::close() {
  if (file == nullptr) return ErrorValue();
  // fclose() stands first so that the stream is closed even when complete is false. It also comes
  // before the rename, so buffered bytes are written before the target name changes hands.
  const bool written = std::fclose(file) == 0 && complete;
  file = nullptr;
  if (written && std::rename(temporaryPath.c_str(), targetPath.c_str()) == 0) return ErrorValue();
  // Reached for an unfinished image, which is dropped without an error, and after a failed rename,
  // which is reported.
  unlink(temporaryPath.c_str());
  return written ? ErrorValue("failed to write Jpeg file '%s'", targetPath.c_str()) : ErrorValue();
}

ErrorValue JpegFileWriter::setQuality(int32_t value) {
  // The cast turns negative values into huge ones, so one comparison covers both ends: -1 becomes
  // 4294967295 and is refused.
  if (static_cast<uint32_t>(value) > 100) return ErrorValue("invalid jpeg quality value %d (must be 0..100)", value);
  quality = value;
  return ErrorValue();
}

ErrorValue JpegFileWriter::writeFromPlanes16(const uint16_t* const* red, const uint16_t* const* green,
                                             const uint16_t* const* blue, int height, int width,
                                             const uint8_t* redTable, const uint8_t* greenTable,
                                             const uint8_t* blueTable, int tableSize) {
  ErrorValue result = checkTables(redTable, greenTable, blueTable);
  if (result.isError) return result;
  // A 16-bit sample can be as large as 65535, and the filler indexes without a bounds check, so
  // this test is what keeps its reads inside the tables.
  if (redTable && tableSize < 65536)
    return ErrorValue("lut of size %d is not suitable to convert 16bit data to linear data", tableSize);
  const Planes16 source{{red, green, blue}, {redTable, greenTable, blueTable}, width};
  return compress(height, width, fillFromPlanes16, &source);
}

ErrorValue JpegFileWriter::writeFromDpx10Bit(const uint32_t* const* words, int height, int width, int shift,
                                             const uint32_t* redTable, const uint32_t* greenTable,
                                             const uint32_t* blueTable, int tableSize) {
  ErrorValue result = checkTables(redTable, greenTable, blueTable);
  if (result.isError) return result;
  if (redTable && tableSize < 1024)
    return ErrorValue("lut of size %d is not suitable to convert cineon data to linear data", tableSize);
  // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined in C++.
  if (shift < 0 || shift > 31) return ErrorValue("invalid shift %d for 10bit data", shift);
  // Holds only pointers into the caller's data and lives on this stack frame, which is enough
  // because compress() finishes with it before returning.
  const Dpx10 source{words, {redTable, greenTable, blueTable}, width, shift};
  return compress(height, width, fillFromDpx10, &source);
}

ErrorValue JpegFileWriter::writeFromRgb16(const uint16_t* const* pixels, int height, int width) {
  const Rgb16 source{pixels, width};
  return compress(height, width, fillFromRgb16, &source);
}

ErrorValue JpegFileWriter::compress(int height, int width, RowFiller fill, const void* source) {
  // Negative sizes must be caught before the casts to unsigned types below. A zero width or height
  // passes here and is refused by libjpeg as an empty image, which comes back as kLibraryError.
  if (width < 0 || height < 0) return ErrorValue("invalid image size %dx%d", width, height);
  std::vector<uint8_t> row;
  try {
    row.resize(static_cast<size_t>(width) * 3);
  } catch (const std::bad_alloc&) {
    return ErrorValue("failed to allocate scanline buffer");
  }
  if (file == nullptr) return ErrorValue("no open file");
  // Owned here rather than in runCompressor(), so that longjmp passes over no owner and the
  // message can still be read after the return.
  auto errors = std::make_unique<JumpingErrorManager>();
  CompressJob job{file, height, width, quality, optimizeCoding, fill, source, row.data(), 0};
  switch (runCompressor(&job, errors.get())) {
    case kLibraryError: return ErrorValue("jpeg error writting file: %s", errors->message);
    case kRowRefused: return ErrorValue("jpg error writing scanline %d\n", job.refusedRow);
    case kCompressed: break;
  }
  // Flushing now brings out a write failure, such as a full disk, while complete is still false,
  // so close() will not replace the target.
  if (std::fflush(file) != 0 || std::ferror(file)) return ErrorValue("failed to write Jpeg file '%s'", targetPath.c_str());
  complete = true;
  return ErrorValue();
}
