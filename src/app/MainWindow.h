#pragma once

#include <memory>
#include <string>

#include "gui/WindowWindows.h"

class ThreadPool;

namespace Gui {
class KovaResource;
}

namespace GuiComponents {
class QBaker;
class TextureImage;
}  // namespace GuiComponents

namespace Kova {
template <class T>
class ResourcePool;
}

namespace LMR {

class PlaybackThread;
class Viewer;

// The program's one top-level window and the owner of what the user works
// with. The constructor prepares the shared resources (thread pool, resource
// table, the one-stage frame queue from playback to viewer and the pool of
// four texture images the frames are rendered into); initGui builds the
// viewer and the playback thread on them.
class MainWindow : public Gui::WindowWindows {
 public:
  // Throws the GUI layer's ErrorValue when the window cannot be made.
  explicit MainWindow(Gui::Application* application);
  ~MainWindow() override;

  void initGui() override;

  PlaybackThread* getPlaybackThread() const { return mPlaybackThread.get(); }
  Viewer* getViewer() const { return mViewer.get(); }
  GuiComponents::QBaker* getFramePipeline() const { return mFramePipeline.get(); }
  Kova::ResourcePool<GuiComponents::TextureImage>* getTexturePool() const { return mTexturePool.get(); }
  ThreadPool* getThreadPool() const { return mThreadPool.get(); }
  Gui::KovaResource* getResources() const { return mResources.get(); }
  std::string getCurrentClipPath() const { return mCurrentClipPath; }

  Gui::Resource* getResource() override;
  Gui::Font* getDefaultFont() override;
  Gui::Font* getItalicFont() override;
  Gui::Png* getButtonImage() override;
  Gui::Png* getRadioButtonImage() override;
  Gui::Png* getCheckboxImage() override;
  Gui::Png* getScrollbarImage() override;
  Gui::Png* getSliderImage() override;
  Gui::Png* getTextFieldImage() override;
  Gui::Png* getTabImage() override;
  Gui::Png* getTabCloseImage() override;
  Gui::Png* getFileLocatorImage() override;
  Gui::Png* getTooltipImage() override;
  Gui::Png* getDropdownImage() override;
  Gui::Png* getDropdownArrowImage() override;
  Gui::Png* getDropdownListImage() override;
  Gui::Png* getColorWheelImage() override;
  Gui::Png* getColorWheelPickerImage() override;
  Gui::Font* getDialogTitleFont() override;
  Gui::Png* getDialogImage() override;
  Gui::Png* getDialogShadowImage() override;
  Gui::Font* getMessageBoxTitleFont() override;
  Gui::Font* getMessageBoxTextFont() override;
  Gui::Font* getGroupTitleFont() override;
  Gui::Png* getGroupWithTitleImage() override;
  Gui::Png* getGroupWithoutTitleImage() override;
  Gui::Png* getGroupSmallImage() override;
  Gui::Png* getGroupSeparatorImage() override;
  Gui::Png* getTreeArrowRightImage() override;
  Gui::Png* getTreeArrowDownImage() override;
  Gui::Png* getTreeProgressImage() override;
  Gui::Png* getWarningIconImage() override;
  Gui::Png* getBorderSunkenImage() override;

  // The least client size the window takes.
  static constexpr int kMinimumWidth = 1350;
  static constexpr int kMinimumHeight = 700;
  // Frames in flight between playback and viewer.
  static constexpr int kTextureImageCount = 4;

 private:
  std::unique_ptr<ThreadPool> mThreadPool;
  std::unique_ptr<Gui::KovaResource> mResources;
  std::unique_ptr<GuiComponents::QBaker> mFramePipeline;
  std::unique_ptr<Kova::ResourcePool<GuiComponents::TextureImage>> mTexturePool;
  std::unique_ptr<Viewer> mViewer;
  std::unique_ptr<PlaybackThread> mPlaybackThread;
  std::string mCurrentClipPath;
  std::string mDiscardQuestion;
};

}  // namespace LMR
