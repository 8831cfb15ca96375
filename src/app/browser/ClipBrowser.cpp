#include "app/browser/ClipBrowser.h"

#include "app/browser/FileSystem.h"
#include "app/browser/ImagePreviewThread.h"

namespace LMR {

ClipBrowser::ClipBrowser(Gui::Object* window, ThreadPool* threadPool)
    : mImagePreviewThread(std::make_unique<ImagePreviewThread>(window, threadPool)) {
  mImagePreviewThread->start();
  mFileSystem = std::make_unique<FileSystem>(window, mImagePreviewThread.get());
}

// The browser's rows withdraw their requests from the worker as they go,
// so the worker ends after them.
ClipBrowser::~ClipBrowser() {
  mFileSystem.reset();
  mImagePreviewThread.reset();
}

}  // namespace LMR
