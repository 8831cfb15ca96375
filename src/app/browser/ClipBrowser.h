#pragma once

#include <memory>

class ThreadPool;

namespace Gui {
class Object;
}

namespace LMR {

class FileSystem;
class ImagePreviewThread;

// The clip browser with its preview worker, which outlives the browser's
// rows: the tiles of the browser's preview mode ask the worker, so it is
// made first and ends last. Both are children of the given window.
class ClipBrowser {
 public:
  ClipBrowser(Gui::Object* window, ThreadPool* threadPool);
  ~ClipBrowser();
  ClipBrowser(const ClipBrowser&) = delete;
  ClipBrowser& operator=(const ClipBrowser&) = delete;

  FileSystem* getFileSystem() const { return mFileSystem.get(); }
  ImagePreviewThread* getImagePreviewThread() const { return mImagePreviewThread.get(); }

 private:
  std::unique_ptr<ImagePreviewThread> mImagePreviewThread;
  std::unique_ptr<FileSystem> mFileSystem;
};

}  // namespace LMR
