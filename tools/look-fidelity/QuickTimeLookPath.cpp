/*
 * Sends the session's look through a movie file and shows it again. The keys are read from the
 * model's colour core and handed as JSON to a generator script, which writes the movie; the
 * session's own look model then loads that movie and the viewer renders it. The keys must be
 * gathered before the load, since both work on the same model.
 */
#include "QuickTimeLookPath.h"

#include <filesystem>

#include "ErrorBudget.h"
#include "FidelityPicture.h"
#include "FidelitySession.h"
#include "ViewerGpuPath.h"
#include "app/look/LookModel.h"
#include "base/ErrorValue.h"
#include "colorcore/cores/cicNoCamImageCore.h"
#include "sefra/GlTurn.h"
#include "support/ExternalProgram.h"
#include "support/FileContents.h"

namespace LookFidelity {

namespace {

constexpr const char* kLookNameKey = "com.kova.camera.look.name";
constexpr const char* kCdlKey = "com.apple.proapps.color.asc-cdl";
constexpr const char* kVideoKey = "com.kova.camera.look.video_param_v2";
constexpr const char* kMasterLutKey = "com.kova.camera.look.lut3d.master";
// The older LUT key, which stands for a look in Rec. 709: the master key
// exists only for the other targets.
constexpr const char* kRec709LutKey = "com.kova.camera.look.lut3d";

// The core's value of a key as the generator's hexadecimal text.
std::string atomHex(CameraImageCore::NoCamImageCore& core, const char* key) {
  unsigned size = 0;
  // The size call comes first because the buffer must fit the value; if it fails the second call
  // is skipped and its code reaches the check below.
  int code = core.getMetaDataAtomSize(key, size);
  std::string bytes(size, '\0');
  if (code == 0) code = core.getMetaDataAtom(key, bytes.data());
  if (code != 0) throw ErrorValue("The core gave no '%s' (code %d).", key, code);
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The unsigned byte keeps both digit indices in 0..15: 0xA5 gives 10 and 5, hence "a5".
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

// A JSON string of text, which holds no control characters.
std::string jsonString(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

FidelityPicture QuickTimeLookPath::render(FidelitySession& session) {
  const std::string path = session.workFile("look.mov");
  // Without this, a movie left at the path could be loaded in place of the new one.
  std::filesystem::remove(path);
  writeMovie(session, path, lookKeys(session));
  {
    // The turn ends with this block, before ViewerGpuPath::render takes its own.
    const sefra::GlTurn turn;
    session.model().loadQuicktimeLook(path);
    session.model().updateDerivedData();
  }
  return ViewerGpuPath().render(session);
}

std::vector<QuickTimeLookPath::Key> QuickTimeLookPath::lookKeys(FidelitySession& session) {
  LMR::LookModel& model = session.model();
  CameraImageCore::NoCamImageCore& core = *model.getCameraImageCore();
  const char* lutKey = model.getTargetColorSpaceName() == "Rec. 709" ? kRec709LutKey : kMasterLutKey;
  // Without a user LUT the target's name has no effect on the key.
  const char* lookKey = model.isUserLutEnabled() ? lutKey : kVideoKey;
  return {
      {kLookNameKey, "1:fidelity"}, {kCdlKey, "0:" + atomHex(core, kCdlKey)}, {lookKey, "0:" + atomHex(core, lookKey)}};
}

// The keys go through a JSON file: a LUT's value is longer than one
// program argument may be.
void QuickTimeLookPath::writeMovie(FidelitySession& session, const std::string& path, const std::vector<Key>& keys) {
  std::string json = "[";
  for (const auto& [name, value] : keys) {
    // Splits at the first colon, so each value needs one and later colons stay in the text. The
    // type goes out unquoted: "1:fidelity" ends its entry with 1, "fidelity".
    const size_t colon = value.find(':');
    json += std::string(json.size() > 1 ? ", " : "") + "[" + jsonString(name) + ", " + value.substr(0, colon) + ", " +
            jsonString(value.substr(colon + 1)) + "]";
  }
  const std::string keysFile = session.workFile("keys.json");
  TestSupport::writeFile(keysFile, json + "]");
  std::string output;
  const int status = TestSupport::runProgram(
      {TestSupport::pythonInterpreter(), LUMORA_SOURCE_DIR "/tests/clips/qtgen/make_camera_movie.py", path, "--frames",
       "2", "--admd-layout", "3", "--fake-frame-size", "64", "--no-default-keys", "--keys-json", keysFile},
      &output);
  if (status != 0) throw ErrorValue("The movie generator failed (%d): %s", status, output.c_str());
}

Allowance QuickTimeLookPath::allowance(const ErrorBudget& budget, size_t sample) const {
  // The reload's error adds to the viewer's own against the look, but stands alone against the
  // viewer's earlier render. With slope 2 and table error 0.5, reload is 7 and the pair is 10.5
  // and 7.
  const double reload = ViewerGpuPath::reloadAllowance(budget, sample);
  return {ViewerGpuPath::lookAllowance(budget, sample) + reload, reload};
}

}  // namespace LookFidelity
