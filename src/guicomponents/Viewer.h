#pragma once

#include <array>
#include <boost/circular_buffer.hpp>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/HighPerfTimer.h"
#include "gui/Control.h"
#include "gui/Xy.h"
#include "guicomponents/ViewerFragmentText.h"
#include "guicomponents/image/FrameStamp.h"
#include "sefra/Animator.h"
#include "sefra/ScopedBind.h"
#include "sefra/ScopedTextureBinding.h"
#include "sefra/Shader.h"
#include "sefra/sefra1DLUT.h"
#include "sefra/sefra3DLUT.h"

namespace Gui {
class Font;
class TimerInterface;
}

namespace GuiComponents {

class Image;
class QBaker;

// Shows one frame scaled and panned inside the control, through a display
// program generated from the current switches: three 16-bit pre-LUTs, the
// look 3D LUT, the calibration 3D LUT, a channel view and the zebra warning.
// Frames come from the last stage of a baking queue while drawing; the
// stamp of each one drawn is reported as the viewer takes it. Whether
// playback runs is the subclass's to say.
class Viewer : public Gui::Control {
 public:
  Viewer(Gui::Object* parent, QBaker* baker);
  ~Viewer() override;

  void setSize(int width, int height) override;
  void mouseMoveEvent(Gui::MouseEvent& event) override;
  void mousePressEvent(Gui::MouseEvent& event) override;
  void mouseReleaseEvent(Gui::MouseEvent& event) override;
  void mouseWheelEvent(Gui::MouseEvent& event) override;
  void drawEvent() override;
  // Its background fills the whole rectangle before anything else.
  bool coversItsRectangle() const override { return !mDrawingSuppressed; }

  virtual void setZoom(double zoom, bool free);
  virtual bool isPlaying() = 0;
  virtual bool drawPixelReadout();
  virtual int getCoordinateLineHeight(int width, Gui::Xy<int>& pixel);
  virtual void drawCoordinateLine(int x, int y, int width, Gui::Xy<int>& pixel);
  virtual std::array<int, 3> getCrosshairColor(Gui::Xy<int>& pixel);
  virtual std::array<int, 3> getChannelTextColor(Gui::Xy<int>& pixel, int channel);
  virtual void onImageDrawn(double playbackRate, Image* image);
  virtual void onDrawOverlays();
  virtual void onDrawFinished();
  virtual void markDirty();
  virtual std::string getPostPreLutCode(const std::string& variable);
  virtual std::string getPre3dLutCode(const std::string& variable);
  virtual std::string getPostLookLutCode(const std::string& variable);
  // Global declarations the hooks above use (uniforms whose values change
  // without a new program).
  virtual std::string getGlslDeclarations();
  // Gives the bound display program the values of those uniforms; called
  // before every draw with it.
  virtual void setHookUniforms(sefra::Shader& program);

  sefra::Texture& getTexture();
  // The current frame through the display program at full size.
  sefra::Texture renderTo();
  QBaker* setPlaybackRate(double fps);
  void zoomIn();
  void zoomOut();
  void zoomOneToOne();
  void zoomToFit();
  double getFitZoom();
  Gui::Xy<double>& getZoom() { return mZoom; }
  const Gui::Xy<double>& getOffset() const { return mOffset; }
  void setOffset(double x, double y);
  void setOffset(const Gui::Xy<double>& offset) { setOffset(offset.x, offset.y); }
  int getMouseMode() const { return mMouseMode; }
  void setMouseMode(int mode);
  bool isMonochrome() const { return mMonochrome; }
  void setMonochrome(bool monochrome) { mMonochrome = monochrome; }
  int getChannelMode() const { return mChannelMode; }
  void setChannelMode(int mode);
  // New content in the textures already in use needs no new program: only
  // other textures (or a 3D LUT of another size) rebuild it.
  void setPreLuts(sefra1DLUT red, sefra1DLUT green, sefra1DLUT blue);
  void setLookLut(sefra3DLUT lut);
  void setCalibrationLut(sefra3DLUT lut);
  void setPreLutsEnabled(bool enabled);
  void setLookLutEnabled(bool enabled);
  void setCalibrationLutEnabled(bool enabled);
  bool isCalibrationLutEnabled() const { return mCalibrationLutEnabled; }
  void setZebraEnabled(bool enabled);
  bool screenToImage(Gui::Xy<int>& point);
  bool imageToScreen(Gui::Xy<double>& point);
  std::shared_ptr<Image> getImage() const { return mImage; }
  // Shows the still at once in place of the queue's frames; of those that
  // come meanwhile only the newest is kept, the others are let go.
  void holdStill(std::shared_ptr<Image> still);
  // The queue's frames show again, the newest that came behind the still
  // at once; false when none came (or no still was held).
  bool releaseStill();
  bool holdsStill() const { return mStill != nullptr; }

  // Top-left corner of the readout panel for the mouse at (lx, ly): beside
  // the cursor on the side with room.
  static Gui::Xy<int> placeReadout(int lx, int ly, int panelHeight, int width, int height);
  // The readout's dark box at (x, y), leaving the colour white for its text.
  static void drawReadoutBox(int x, int y, int width, int height);
  // The fragment program for the current switches and a frame of that many channels.
  std::string makeFragmentText(int channelCount);
  static constexpr const char* kVertexText = ViewerFragmentText::kVertexText;
  // Where the picture's first pixel lands along one axis of the control: the
  // picture centred when it fits, else moved by the pan offset. Whole pixels,
  // so that at 1:1 each screen pixel shows one texel, not a blend of two.
  static double pictureOrigin(double size, double displayed, double offset, double zoom);

  boost::signals2::signal<void(const Gui::Xy<double>&)> zoomChanged;
  boost::signals2::signal<void(int, int, int)> pixelPicked;
  // The stamp of a frame a render made, once, in the draw that takes the
  // frame (on the GUI thread): what its slots change is drawn with the
  // picture. Frames the viewer passes over (past due at a rate, behind a
  // still it holds) raise nothing.
  boost::signals2::signal<void(const FrameStamp&)> frameShown;

 protected:
  // A display program bound for one draw with the hook uniforms set and the
  // textures it reads bound: the picture on unit 0 when given (a draw that
  // binds it itself passes none), the pre-LUTs on units 1 to 3 and the look
  // 3D LUT on 4 while switched on, and the calibration 3D LUT on 5 while
  // switched on and withCalibration. All is unbound in reverse order.
  class BoundDisplayProgram {
   public:
    BoundDisplayProgram(Viewer& viewer, sefra::Shader& program, sefra::Texture* picture, bool withCalibration);

   private:
    sefra::scoped_bind mProgram;
    std::optional<sefra::ScopedTextureBinding> mPicture;
    std::optional<sefra::ScopedTextureBinding> mLuts[5];
  };

  // The display program's stages for the current switches and a frame of
  // that many channels, and how it differs from other viewer programs.
  ViewerFragmentText::Stages displayStages(int channelCount);
  ViewerFragmentText::Options displayOptions() const;
  void buildDisplayShader();
  void takeFrames(double& measuredRate);
  void keepNewestBehindStill();
  // Raises frameShown for the frame taken last, unless it was raised for it.
  void reportFrameShown();
  // A draw when the playback's frame of that number (counted from its first)
  // is due; now is the playback clock's time in milliseconds.
  void askForFrameDue(int64_t frame, double now);
  void drawFrame(Image& image, double measuredRate);
  // Scales the image's texture, drawn at its own size, over the image's
  // size: a texture smaller than its frame (a played frame that went up
  // reduced) covers the frame's place all the same.
  static void scaleToFrame(const Image& image, const sefra::Texture& texture);
  void drawErrorText(const std::string& message);
  // The glyphs are alpha textures: without blending they draw as blocks.
  static void enableTextBlending();
  void fitNow();
  // Whether the display program written for one LUT serves the other.
  static bool sameProgramLut(const sefra3DLUT& a, const sefra3DLUT& b);
  bool hasTexture();

  // Where the pixel readout's text goes: the channel names' row, the step
  // down to each of the two value rows and the centres of the three columns.
  struct ReadoutRows {
    int top;
    int step;
    std::array<int, 3> columns;
  };
  using ReadoutValues = std::function<void(Gui::Xy<int>& pixel, const ReadoutRows& rows)>;
  static constexpr std::array<int, 3> kReadoutLabelColour{145, 145, 145};
  // The pixel readout beside the mouse for the picture pixel under it: the
  // box, the 5x5 pixels around it magnified from magnifier (the square left
  // dark without one), the crosshair, the header and the labels "10bit" and
  // lowerLabel of the value rows; drawValues fills the rows. False, drawing
  // nothing, when the mouse is not over the picture.
  bool drawReadout(sefra::Texture* magnifier, const char* lowerLabel, const ReadoutValues& drawValues);
  // One text of the readout centred on centre.
  void drawReadoutText(int centre, int y, const std::string& text, const std::array<int, 3>& colour);

  Gui::Font* mFont = nullptr;
  QBaker* mBaker;
  std::shared_ptr<Image> mImage;
  std::shared_ptr<Image> mStill;
  std::shared_ptr<Image> mNewestBehindStill;
  // The render of the last frame reported by frameShown.
  uint64_t mReportedRender = 0;
  Gui::Xy<double> mOffset{0, 0};
  Gui::Xy<double> mZoom{1, 1};
  bool mFitMode = true;
  int mMouseMode = 1;
  bool mDragging = false;
  Gui::Xy<double> mDragStartOffset;
  Gui::Xy<int> mDragStartMouse{0, 0};
  int mChannelMode = 4;
  bool mMonochrome = false;
  bool mZebraEnabled = false;
  bool mZebraUpperEnabled = true;
  int mZebraUpperLimit = 65535;
  bool mZebraLowerEnabled = true;
  int mZebraLowerLimit = 0;
  sefra::Animator mZebraAnimator;
  bool mPreLutsEnabled = false;
  sefra1DLUT mPreLuts[3];
  bool mLookLutEnabled = false;
  bool mCalibrationLutEnabled = false;
  sefra3DLUT mLookLut;
  sefra3DLUT mCalibrationLut;
  sefra::Shader mShader;
  bool mReadoutShown = false;
  Kova::HighPerfTimer mPlaybackClock;
  // Asks for a frame when the next picture of a playback at a rate is due.
  std::unique_ptr<Gui::TimerInterface> mNextFrameTimer;
  double mLastFrameTime = 0;
  double mPlaybackRate = 0;
  int64_t mFrameNoOffset = 0;
  boost::circular_buffer<double> mFrameIntervals;
  double mPlaybackFps = 0;
  bool mShaderDirty = false;
  // Why the last display program failed to build; shown until a build succeeds,
  // so the later bind errors of the failed program do not hide the cause.
  std::string mShaderFailure;
};

}  // namespace GuiComponents
