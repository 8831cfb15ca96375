/*
 * Sets up file access for the image readers built on this class. The constructor ties an accessor
 * to a file system object, open splits the path and opens first the folder, then the file in it,
 * and the accessor serves the reads that follow.
 */
#include "fileio/ImgReadOp.h"

#include "base/ErrorValue.h"
#include "base/PathFunctions.h"
#include "fileio/FileSystemUrl.h"
#include "fileio/SingleReadFileAccessor.h"
#include "tobel/ReportError.h"
#include "tobel/StandardMemAllocator.h"

namespace Kova::Trelo {

ImgReadOp::ImgReadOp(const std::string& path) : m_fileName(path), m_fileSystem(std::make_unique<FileSystemUrl>()) {
  Kova::Memory::StandardMemAllocator allocator;
  m_fileSystem->setUseDirectFile(true);
  m_accessor = std::make_unique<SingleReadFileAccessor>(m_fileSystem.get(), allocator);
}

ImgReadOp::~ImgReadOp() {
  // The accessor was built on a raw pointer to the file system, so it goes first.
  m_accessor.reset();
  if (m_fileSystem) m_fileSystem->closeUrl();
}

ErrorValue ImgReadOp::open() {
  std::string folder = m_fileName;
  toForwardSlashes(folder);
  // "/shots/a.dpx" opens folder "/shots" and file "a.dpx"; a bare "a.dpx" opens folder ".". From
  // here on m_fileName holds no folder.
  const size_t slash = folder.rfind('/');
  // The folder of a file directly under the root is the root itself.
  m_fileName = slash == std::string::npos ? folder : folder.substr(slash + 1);
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  ErrorValue result = m_fileSystem->openUrl(folder, false, 0777);
  if (!result.isError) result = m_accessor->open(m_fileName.c_str(), 0, 0777);
  if (result.isError) Tobel::reportError(result.message);
  return result;
}

void ImgReadOp::setReadMemory(Kova::Memory::MemAllocator& allocator) {
  // A new accessor replaces the old one, so a held limit set before is lost.
  m_accessor = std::make_unique<SingleReadFileAccessor>(m_fileSystem.get(), allocator);
}

void ImgReadOp::setHeldLimit(int64_t bytes) { m_accessor->setHeldLimit(bytes); }

ErrorValue ImgReadOp::setLoaderOptions(const std::string& options) { return setLoaderOptions(options.c_str()); }

ErrorValue ImgReadOp::close() { return m_accessor->close(); }

}  // namespace Kova::Trelo
