/*
 * Bakes an RGB lattice into a LUT file through OpenColorIO. bakeCanonicalLut writes the lattice to
 * a temporary text file, wraps that file in a transform, builds a configuration around it and runs
 * the baker. The order matters, since createConfig uses groupTransform and runBaker uses config,
 * both filled by the step before. Failures inside these steps travel as exceptions, which
 * bakeCanonicalLut turns into its returned ErrorValue after cleaning up.
 */
#include "extractor/CanonicalLutBaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"

namespace OCIO = OCIO_NAMESPACE;

namespace {

// OpenColorIO picks its reader by the extension; without one it tries every
// format on the file in turn, which costs several times the bake itself.
constexpr char kLatticeExtension[] = ".spi3d";

// Where the temporary lattice goes: $TMPDIR, else the system's folder.
std::string latticeTemplate() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = P_tmpdir;
  return std::string(folder) + "/lumora-lattice-XXXXXX" + kLatticeExtension;
}

void appendUnsigned(std::string& out, uint64_t value) {
  // A 64-bit value has at most 20 digits, so the conversion cannot run out of room.
  std::array<char, 24> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// Six decimals as "%f" writes them, without the process locale.
void appendFixed(std::string& out, double value) {
  // The largest double has 309 digits before the point; with sign, point and six decimals that
  // makes 317, which fits.
  std::array<char, 400> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, 6).ptr;
  out.append(digits.data(), end);
}

}  // namespace

std::string CanonicalLutBaker::spiLut3dText() const {
  std::string text = "SPILUT 1.0\n3 3\n";
  for (int axis = 0; axis < 3; ++axis) {
    appendUnsigned(text, size);
    text += axis < 2 ? ' ' : '\n';
  }
  const uint32_t n = static_cast<uint32_t>(size);
  // 40 bytes a line is an estimate that spares reallocations, not a limit: 33 points per axis make
  // 35,937 lines, about 1.4 MB.
  text.reserve(text.size() + static_cast<size_t>(n) * n * n * 40);
  const double* point = lattice;
  for (uint32_t r = 0; r < n; ++r) {
    for (uint32_t g = 0; g < n; ++g) {
      // point moves on by one RGB triple per innermost step, so the nesting of the loops must
      // match the lattice's order.
      for (uint32_t b = 0; b < n; ++b, point += 3) {
        for (uint32_t index : {r, g, b}) {
          appendUnsigned(text, index);
          text += ' ';
        }
        appendFixed(text, point[0]);
        text += ' ';
        appendFixed(text, point[1]);
        text += ' ';
        appendFixed(text, point[2]);
        text += '\n';
      }
    }
  }
  return text;
}

void CanonicalLutBaker::writeSpiLut3d(int descriptor) const {
  const std::string text = spiLut3dText();
  size_t done = 0;
  while (done < text.size()) {
    // write may take only part of the text, so the loop continues from where it stopped. errno is
    // cleared first so that a return of 0 does not report an older error.
    errno = 0;
    const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
    if (written <= 0) throw ErrorValue("Error on writing tmp lut file: %s", std::strerror(errno));
    done += static_cast<size_t>(written);
  }
}

void CanonicalLutBaker::createGroupTransform(const std::string& latticePath) {
  groupTransform = OCIO::GroupTransform::Create();
  OCIO::FileTransformRcPtr file = OCIO::FileTransform::Create();
  file->setSrc(latticePath.c_str());
  file->setInterpolation(OCIO::INTERP_BEST);
  groupTransform->appendTransform(file);
}

void CanonicalLutBaker::createConfig() {
  config = OCIO::Config::Create();
  OCIO::ColorSpaceRcPtr input = OCIO::ColorSpace::Create();
  input->setName(inputSpace.c_str());
  config->addColorSpace(input);
  OCIO::ColorSpaceRcPtr target = OCIO::ColorSpace::Create();
  target->setName(targetSpace.c_str());
  // The input space has no transform and so equals the reference space, which makes the lattice
  // the whole conversion from input to target.
  target->setTransform(groupTransform, OCIO::COLORSPACE_DIR_FROM_REFERENCE);
  config->addColorSpace(target);
}

void CanonicalLutBaker::runBaker() {
  OCIO::BakerRcPtr baker = OCIO::Baker::Create();
  baker->setConfig(config);
  baker->setFormat(format.c_str());
  baker->setInputSpace(inputSpace.c_str());
  baker->setShaperSpace("");
  baker->setLooks("");
  baker->setTargetSpace(targetSpace.c_str());
  baker->setCubeSize(static_cast<int>(size));
  // A bake that fails halfway, or a full disk, leaves an earlier LUT of the
  // same name as it was.
  SafeFileWriter output(outputPath, SafeFileWriter::Links::Replace);
  const ErrorValue opened = output.open();
  if (opened.isError) throw ErrorValue("Could not open LUT file `%s': %s", outputPath.c_str(), opened.message.c_str());
  baker->bake(output.stream());
  const ErrorValue written = output.commit();
  if (written.isError)
    throw ErrorValue("Could not write LUT file `%s': %s", outputPath.c_str(), written.message.c_str());
}

ErrorValue CanonicalLutBaker::bakeCanonicalLut() {
  std::string latticePath = latticeTemplate();
  // mkstemps fills in the X's within latticePath itself and needs the length of the suffix behind
  // them: 6 here, as sizeof also counts the terminating zero.
  int descriptor = ::mkstemps(latticePath.data(), sizeof kLatticeExtension - 1);
  if (descriptor < 0)
    return ErrorValue("Could not open temporary canonical LUT file from template `%s': %s", latticePath.c_str(),
                      std::strerror(errno));
  ErrorValue result;
  try {
    writeSpiLut3d(descriptor);
    const int closed = ::close(descriptor);
    // Cleared before the result is checked, so that a failed close is not followed by a second one
    // in the clean-up.
    descriptor = -1;
    if (closed != 0)
      throw ErrorValue("Could not close file descriptor for temporary canonical LUT file `%s': %s", latticePath.c_str(),
                       std::strerror(errno));
    createGroupTransform(latticePath);
    createConfig();
    runBaker();
  } catch (const ErrorValue& error) {
    result = error;
  } catch (const std::exception& error) {
    // Passed through "%s" so that a percent sign in the message is not read as a format.
    result = ErrorValue("%s", error.what());
  }
  // The descriptor is still open here only when writing the lattice failed.
  if (descriptor >= 0) ::close(descriptor);
  ::unlink(latticePath.c_str());
  // Every bake reads a new temporary name; the file cache would keep them all.
  OCIO::ClearAllCaches();
  return result;
}
