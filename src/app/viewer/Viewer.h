#pragma once

#include <array>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>

#include "app/viewer/ViewerShaderProgram.h"
#include "guicomponents/Viewer.h"
#include "sefra/Shader.h"
#include "sefra/Texture.h"

class ThreadPool;

namespace Gui {
class GuiMessageBox;
}

namespace LMR {

class PlaybackResources;
class ReferenceImageDecode;

// The large image view of the main window: the viewer control with the
// look's CDL matrix and video normalisation as uniforms of its display
// program, NACRE mode (the camera's log picture without look processing),
// the reference still shown from construction on (unless the window holds it
// back for a clip of the command line), desqueezing, the pixel
// picker readout and a render of the current image with the look but
// without display calibration. GUI thread only.
class Viewer : public GuiComponents::Viewer {
 public:
  // A decode of the reference still that its owner may have started early;
  // null when there is none (any more).
  using ReferenceDecodeSource = std::function<std::unique_ptr<ReferenceImageDecode>()>;

  // Shows the frames of playback's pipeline and asks playback's thread,
  // while there is one, whether it plays; the reference still is decoded
  // on threadPool. Without showReferenceImage the viewer starts empty.
  Viewer(Gui::Object* parent, PlaybackResources& playback, ThreadPool* threadPool,
         ReferenceDecodeSource takeReferenceDecode, bool showReferenceImage);
  ~Viewer() override;

  void setZoom(double zoom, bool ignoreLimits) override;
  bool isPlaying() override;
  bool drawPixelReadout() override;
  // The matrix hook after the pre-LUTs and the normalisation hook after the
  // look 3D LUT; both empty in NACRE mode.
  std::string getPostPreLutCode(const std::string& variable) override;
  std::string getPostLookLutCode(const std::string& variable) override;
  std::string getGlslDeclarations() override;
  void setHookUniforms(sefra::Shader& program) override;

  // Nine values, first row first. A value that is not finite as a 32-bit
  // float is refused with an ErrorValue and the previous matrix stays.
  void setCdlMatrix(const std::array<double, 9>& values);
  // Gains and offsets for red, green and blue; refused like the matrix when
  // one is not finite.
  void setNormalization(const std::array<double, 3>& gain, const std::array<double, 3>& offset);
  void setVideoNormalization(bool enabled);
  bool getVideoNormalization() const { return videoNormalization; }
  void nacreMode(bool enabled);
  bool isNacreMode() const { return nacreModeEnabled; }
  bool isPictraShown() const { return pictraShown; }
  void setPictraShown(bool shown) { pictraShown = shown; }

  using GuiComponents::Viewer::hasTexture;
  // Remembers what is on screen and shows "pictra.dpx" of the helper folder;
  // while the reference image counts as shown it is held in the clip's
  // place (holdStill).
  void loadPictraImage();
  // The same for any still: a file that cannot be shown is named in a
  // message box and the viewer stays empty.
  void loadReferenceImage(const std::string& path);
  // The same for a still whose decode started earlier.
  void loadReferenceImage(ReferenceImageDecode& decode);
  // Brings back the image remembered by the last load, or the newest frame
  // that waited behind a held still; nothing when there is neither.
  void submitPendingImage();
  // The message box of the last failed load, if any.
  Gui::GuiMessageBox* getLoadMessage() const { return loadMessage.get(); }

  void setPixelPickerEnabled(int on);
  int isPixelPickerEnabled() const { return pixelPickerEnabled; }
  void setPixelPickerType(const std::string& type);
  const std::string& getPixelPickerType() const { return pixelPickerType; }

  void setSqueezeFactor(double factor);
  void setDesqueezeEnabled(bool on);
  double getSqueeze() const { return squeeze; }
  void applySqueeze();

  // The current image through the application program into out (a new
  // texture of the image's size; a desqueezed picture fills height/squeeze
  // rows). Resets the pan offset. Throws ErrorValue.
  sefra::Texture& renderWithoutCalibration(sefra::Texture& out);
  void refreshPickerTextures(bool force);
  void buildApplicationProgram();

  boost::signals2::signal<void()> pixelPickerChanged;

 private:
  // Refuses values that a float uniform cannot hold.
  static void requireFinite(const double* values, int count, const char* what);
  // Tells playback how much smaller than the frame the picture shows: the
  // largest whole factor the zoom allows in both directions, 1 while the
  // pixel picker looks at the frame's own pixels.
  void publishPlayedFrameReduction();
  void showLoadMessage(const std::string& path, const std::string& detail);

  PlaybackResources& playback;
  ThreadPool* threadPool;
  ReferenceDecodeSource takeReferenceDecode;
  std::shared_ptr<GuiComponents::Image> rememberedImage;
  sefra::Texture magnifierTexture;
  sefra::Texture valueTexture;
  sefra::Texture sourceTexture;
  sefra::Shader applicationProgram;
  // The text applicationProgram was built from; the same text needs no new build.
  std::string applicationProgramText;
  std::unique_ptr<Gui::GuiMessageBox> loadMessage;
  int pixelPickerEnabled = 0;
  bool nacreModeEnabled = false;
  bool videoNormalization = true;
  bool pictraShown = false;
  std::string pixelPickerType;
  ViewerShaderProgram::LookValues lookValues;
  double squeeze = 1;
  double clipSqueeze = 1;
  bool desqueezeEnabled = false;
};

}  // namespace LMR
