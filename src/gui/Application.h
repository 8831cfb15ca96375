#pragma once

#include <memory>
#include <string>

namespace sefra {
class ContextManagerBase;
class Gpu;
class OpenGlDeviceContext;
}  // namespace sefra

namespace Gui {

class Offscreen;
class Settings;

// The one process-wide object of the toolkit: the application's name, its
// GPU object, its settings and the hidden window whose OpenGL context is the
// main context shared by all others (current on the constructing thread).
class Application {
 public:
  // Throws an ErrorValue when the window, the GPU object, the main context or
  // GLEW cannot be set up.
  Application(const std::string& name, const sefra::OpenGlDeviceContext* deviceContext,
              sefra::ContextManagerBase* customContextManager = nullptr);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  virtual bool checkSingleInstance(const std::string& name);
  virtual void run() {}
  virtual int getScreenWidth() = 0;
  virtual int getScreenHeight() = 0;
  virtual void showInFileBrowser(const std::string& path) = 0;
  virtual void openFile(const std::string& path) = 0;
  virtual void setClipboardText(const std::string& text) = 0;
  virtual bool getClipboardText(std::string& text) = 0;

  const std::string& getName() const { return mName; }
  sefra::Gpu* getGpu() const { return mGpu.get(); }
  Settings* getSettings() const { return mSettings.get(); }
  Offscreen* getOffscreen() const { return mOffscreen.get(); }

 private:
  void deleteMainContext();

  std::string mName;
  std::unique_ptr<Offscreen> mOffscreen;
  std::unique_ptr<Settings> mSettings;
  std::unique_ptr<sefra::Gpu> mGpu;
  void* mMainContext = nullptr;
};

}  // namespace Gui
