#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/MessageLoopThread.h"
#include "guicomponents/FileSystemListing.h"

namespace Gui {
class Tree;
}

namespace GuiComponents {

class FileSystemItem;
class FileSystemItemOwner;

// The browser panel's background worker: fills folder items of its tree with
// one child per sub-folder and per admitted file or sequence, in natural
// order, while driving the item's progress bar and honouring its
// cancellation. Requests are served one at a time in the order posted. The
// filters may be changed at any time; they apply from the next folder.
class FileSystemScanner : public Gui::MessageLoopThread {
 public:
  // A scan request; whoever waits for it keeps the shared completion.
  class QueueElement : public Gui::Thread::Message {
   public:
    struct Completion {
      std::mutex mutex;
      std::condition_variable condition;
      bool done = false;
      void signal();
      void wait();
    };

    QueueElement(FileSystemItem* item, std::string path, bool recursive);
    // A request dropped unserved (the scanner stopped) still releases its
    // waiter.
    ~QueueElement() override;

    FileSystemItem* item;
    std::string path;
    bool recursive;
    std::shared_ptr<Completion> completion;
  };

  FileSystemScanner(FileSystemItemOwner* panel, Gui::Tree* tree);
  ~FileSystemScanner() override;

  void setShowKov(bool show);
  bool getShowKov() const;
  // Raw metadata sidecars and DPX frames.
  void setShowDpx(bool show);
  bool getShowDpx() const;
  void setShowPng(bool show);
  bool getShowPng() const;
  void setShowMxfType1(bool show);
  bool getShowMxfType1() const;
  void setShowMxfProRes(bool show);
  bool getShowMxfProRes() const;
  void setShowExr(bool show);
  bool getShowExr() const;
  void setShowKox(bool show);
  bool getShowKox() const;
  void setShowImageSequences(bool show);
  // Further extensions, compared exactly.
  void setExtensions(const std::vector<std::string>& list);
  void setExtension(const std::string& extension);
  std::vector<std::string> getExtensions() const;
  std::string getExtension() const;

  // GUI thread. With wait, returns when the scan is done (at once when the
  // thread is not running, the request then waiting for its start).
  void requestScan(FileSystemItem* item, const std::string& path, bool recursive, bool wait);

  // Whether a request for the item waits in the queue.
  bool isQueued(const FileSystemItem* item);
  // Drops the item's waiting requests (an item going away).
  void withdrawRequests(const FileSystemItem* item);

  static bool naturalLess(const std::string& a, const std::string& b);
  static std::string findSequenceOfFile(const std::string& path, bool& hasGaps);

 protected:
  void handleMessage(std::unique_ptr<Gui::Thread::Message> message, int index) override;

 private:
  FileSystemListing currentFilters() const;
  template <typename Setter, typename Value>
  void setFilter(Setter setter, const Value& value);
  template <typename Getter>
  auto getFilter(Getter getter) const;
  void scanFolder(FileSystemItem* item, const std::string& path, bool recursive);
  void appendFolders(FileSystemItem* item, const std::string& path, const FolderContents& contents, bool recursive);
  void appendFiles(FileSystemItem* item, const std::string& path, const FolderContents& contents);
  void reportStep(FileSystemItem* item, size_t step, size_t total) const;
  FileSystemItem* newChild(int type, const std::string& name, const std::string& childPath, const ItemIcon& icon);

  FileSystemItemOwner* panel;
  Gui::Tree* tree;
  mutable std::mutex filterMutex;
  FileSystemListing filters;
};

}  // namespace GuiComponents
