// Binary look files (".kvl") in and out of the look.
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "base/SafeFileWriter.h"
#include "clips/reader/ClipInfo.h"
#include "colorcore/cores/cicLookParameterTable.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "colorcore/errors/cicAttempt.h"
#include "colorcore/lookfile/cicKova2LookFile.h"
#include "colorcore/lookfile/cicLookFile.h"

namespace LMR {

namespace {

// The cameras recognise look files by names of at most this many bytes.
constexpr size_t kMaxCameraFileName = 32;

// The video-look parameters a look file holds at their neutral (default)
// values while a user 3D LUT defines the look.
std::vector<CameraImageCore::LookParameter> neutralVideoLook() {
  std::vector<CameraImageCore::LookParameter> values;
  for (const CameraImageCore::LookParameterRow& row : CameraImageCore::LookParameterTable::kRows) {
    if (row.part == CameraImageCore::LookPart::kVideoLook) {
      values.push_back({row.id, static_cast<float>(row.defaultValue)});
    }
  }
  return values;
}

std::vector<char> readWholeLookFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    throw ErrorValue("Could not open the file %s: %s", path.c_str(), std::system_category().message(errno).c_str());
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (!in || size < 0) throw ErrorValue("Error reading the file %s", path.c_str());
  // Checked before anything is allocated: any file can be picked as a look.
  if (static_cast<uint64_t>(size) > LookModel::kMaxLookFileSize) {
    throw ErrorValue("The file %s is too large to be a look file", path.c_str());
  }
  in.seekg(0, std::ios::beg);
  std::vector<char> buffer(static_cast<size_t>(size));
  in.read(buffer.data(), size);
  if (in.bad()) throw ErrorValue("Error reading the file %s", path.c_str());
  if (in.gcount() < size) throw ErrorValue("Reading incomplete. File %s", path.c_str());
  return buffer;
}

// The core tells why it refused a look file only to its report callback;
// asked again here, the user is told too. Empty when it finds no fault.
std::string lookFileRefusal(const CameraImageCore::Kova2LookFile& file, const std::vector<char>& buffer) {
  return CameraImageCore::cicAttempt([&] { file.validate(buffer.data(), static_cast<unsigned>(buffer.size())); })
      .message;
}

std::string lowerCaseExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// The files users pick for a look by mistake are named for what they are;
// any other refused file gets the core's reason.
ErrorValue refusedLookFile(const std::string& path, const std::string& reason) {
  const std::string extension = lowerCaseExtension(path);
  if (extension == ".3dl") {
    return ErrorValue(
        "The file %s is a Lustre 3D LUT, not a look file.\nLumora does not open it as a look; named with the ending "
        ".lut, it loads as the user 3D LUT.",
        path.c_str());
  }
  if (extension == ".cdl") {
    return ErrorValue("The file %s is an ASC CDL file, not a look file.\nLumora does not open ASC CDL files.",
                      path.c_str());
  }
  return ErrorValue("The look file %s was refused: %s", path.c_str(), reason.c_str());
}

}  // namespace

void LookModel::loadLookFile(const std::string& path) {
  readLookFileIntoCore(path);
  takeUserLutOfLoadedLook();
  finishLoad();
  if (mUserLutEnabled) userLutTakenIn();
}

void LookModel::loadLookFileWithoutLut(const std::string& path) {
  readLookFileIntoCore(path);
  finishLoad();
}

void LookModel::checkLookFile(const std::string& path) const {
  const std::vector<char> buffer = readWholeLookFile(path);
  const std::string reason = lookFileRefusal(mImageCore->lookFile(), buffer);
  if (!reason.empty()) throw refusedLookFile(path, reason);
}

void LookModel::readLookFileIntoCore(const std::string& path) {
  std::vector<char> buffer = readWholeLookFile(path);
  endLookHiding();
  int code = mImageCore->readLookFile(buffer.data(), static_cast<unsigned>(buffer.size()));
  if (code != 0) {
    const std::string reason = lookFileRefusal(mImageCore->lookFile(), buffer);
    if (!reason.empty()) throw refusedLookFile(path, reason);
    throw ErrorValue("Error setting look data. The Camera Image Core error code is %d", code);
  }
  // A note without its terminating zero is stored again with one; a note
  // that filled the whole field loses its last character rather than the
  // load failing half way. A well-formed note stays as the file has it, so
  // the look compares equal with its file.
  const std::string field = coreLookNoteField();
  if (!field.empty() && field.back() != '\0') {
    std::string note = getLookInfo();
    if (note.size() >= CameraImageCore::Kova2LookFile::kNoteField) {
      size_t end = CameraImageCore::Kova2LookFile::kNoteField - 1;
      while (end > 0 && (static_cast<unsigned char>(note[end]) & 0xC0) == 0x80) --end;
      note.resize(end);
    }
    setLookInfo(note);
  }
  updateDerivedData();
  lookReloaded();
}

// The core holds a user LUT after a load: take over its name, flags and bytes
// and tell the look editor.
void LookModel::adoptCoreUserLut() {
  mUserLutName = mImageCore->lookFile().lutFileName();
  mUserLutEnabled = true;
  mBadLut = mImageCore->lookFile().lookFeature() != 0;
  restageCoreUserLut();
  userLutModeChanged(true);
  userLutLoaded(true);
}

void LookModel::takeUserLutOfLoadedLook() {
  if (mImageCore->hasUser3DLut()) {
    adoptCoreUserLut();
  } else {
    mUserLutEnabled = false;
    mUserLutName.clear();
    userLutModeChanged(false);
    userLutLoaded(false);
  }
}

void LookModel::finishLoad() {
  markSaved();
  clearChangeMarkers();
}

void LookModel::saveLookFile(const std::string& path) {
  const size_t nameBytes = std::filesystem::path(path).filename().native().size();
  if (nameBytes > kMaxCameraFileName) {
    throw ErrorValue(kInvalidLookFileName,
                     "File names with more than 32 characters will not be recognized by an KOVA camera. \n"
                     "Please shorten the file name by %zu characters to create an KLF-2-compatible look file.",
                     nameBytes - kMaxCameraFileName);
  }

  const std::vector<char> buffer = lookFileBytes(true);
  // A failed save leaves the old file as it was.
  SafeFileWriter writer(path);
  ErrorValue result = writer.open();
  if (result.isError) throw result.append("Could not open the file %s", path.c_str());
  writer.write(std::string_view(buffer.data(), buffer.size()));
  result = writer.commit();
  if (result.isError) throw result.append("Writing the data to the following file failed: %s", path.c_str());
  setModified(false);
}

std::vector<char> LookModel::lookFileBytes(bool forSave) {
  return mLookHidden ? hiddenLookFileData(forSave) : lookFileData(forSave);
}

std::vector<char> LookModel::lookFileData(bool forSave) {
  // While a user 3D LUT defines the look, the file holds the neutral video
  // look. The core writes it from those values; its own stay as they are,
  // so previews and playback never see a look the user did not make.
  // Without a user 3D LUT in force the file leaves out the LUT information:
  // a save forgets it, and the bytes compared with a file are those a save
  // writes, so that a look equal to its file is never marked changed.
  std::vector<CameraImageCore::LookParameter> substitutes;
  CameraImageCore::Kova2LookFile& file = mImageCore->lookFile();
  const bool leaveOut = !mUserLutEnabled;
  LookDescription kept;
  std::string keptName;
  if (mUserLutEnabled) substitutes = neutralVideoLook();
  if (leaveOut && !forSave) {
    kept = getLookDescription();
    keptName.assign(file.lutFileName(), file.lutFileNameLength());
  }
  if (leaveOut) file.clear();
  unsigned size = 0;
  int code = mImageCore->getLookDataSize(false, size);
  std::vector<char> buffer(size);
  if (code == 0) code = mImageCore->writeLookFile(buffer.data(), false, substitutes);
  if (leaveOut && forSave) file.setLookFeature(mBadLut ? 1 : 0);
  if (leaveOut && !forSave) {
    restoreLookDescription(kept);
    file.setLutFileName(keptName.data(), static_cast<unsigned>(keptName.size()));
  }
  if (code != 0) throw ErrorValue("Error reading look data. The Camera Image Core error code is %d", code);
  return buffer;
}

std::vector<char> LookModel::hiddenLookFileData(bool forSave) {
  std::vector<char> buffer;
  withHiddenLookInCore([&] { buffer = lookFileData(forSave); });
  return buffer;
}

void LookModel::checkClipLook(const Clips::ClipInfo& info) {
  if (info.keys.count("com.kova.camera.look.name") == 0) {
    overlayMessageRequested("This file does not contain a look.");
  }
}

void LookModel::checkClipLook(const std::string& path) { checkClipLook(clipInfoOf(path)); }

}  // namespace LMR
