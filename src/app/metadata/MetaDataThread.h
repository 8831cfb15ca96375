#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "gui/Thread.h"
#include "metadata/KovaFileHeaderV3.h"
#include "metadata/MetaDataGroup.h"

namespace sefra {
class Gpu;
}

namespace LMR {

class MetaDataPanel;

// The "MetaData" worker: turns the camera header of the frame on screen,
// with the clip's key/value metadata or its look-block items, into the rows
// of the metadata panel's three tabs. Each post drops what is still queued,
// so a burst of posts ends in one cycle for the latest header. Everything a
// cycle reads travels inside its message; the built lists reach the tabs on
// the GUI thread, in the order the cycles ran.
class MetaDataThread : public Gui::Thread {
 public:
  enum MessageType { kUpdate = 0, kLoadConfiguration = 1, kQuit = 2 };

  using ClipMetadata = std::map<std::string, std::string>;
  // Group name -> the names of the entries it hides (none: the whole group).
  using Configuration = std::map<std::string, std::set<std::string>>;

  class UpdateMessage : public Gui::Thread::Message {
   public:
    UpdateMessage(const KovaRawMeta::KovaFileHeaderV3& header, ClipMetadata clipMetadata,
                  std::vector<MetaDataEntry> extraItems);
    KovaRawMeta::KovaFileHeaderV3 header;
    ClipMetadata clipMetadata;
    std::vector<MetaDataEntry> extraItems;
  };

  class LoadConfigurationMessage : public Gui::Thread::Message {
   public:
    LoadConfigurationMessage(const std::string& name, const std::vector<MetaDataGroup>& groups);
    std::string name;
    std::vector<MetaDataGroup> groups;
  };

  // The GPU object is kept for the interface the window uses; the worker
  // itself never draws, so it needs no context of its own.
  MetaDataThread(sefra::Gpu* gpu, MetaDataPanel* panel);
  ~MetaDataThread() override;

  // Any thread. The header alone, with the clip's key/value metadata, or with
  // the ready-made rows of the clip's look block.
  void postHeader(const KovaRawMeta::KovaFileHeaderV3& header);
  void postHeaderWithItems(const KovaRawMeta::KovaFileHeaderV3& header, const std::vector<MetaDataEntry>& items);
  void postHeaderWithMap(const KovaRawMeta::KovaFileHeaderV3& header, ClipMetadata clipMetadata);
  // Queued behind what is waiting; a name already stored keeps its first
  // configuration.
  void postLoadConfiguration(const std::string& name, const std::vector<MetaDataGroup>& groups);

  // Themes: XML files whose element of the given name holds one
  // "MetaDataTheme" per group and, in it, one "MetaDataEntry" per row, both
  // named by their "name" attribute. Nothing of the application uses them
  // yet. An unreadable theme gives no groups; a file that cannot be loaded
  // is not written.
  static std::vector<MetaDataGroup> readTheme(const std::string& source, const std::string& element, bool fromFile);
  static void writeTheme(const std::vector<MetaDataGroup>& groups, const std::string& path,
                         const std::string& element);
  // Removes what the configuration names: a whole group for an empty set,
  // else the group's entries of those names.
  static void hideThemeEntries(std::vector<MetaDataGroup>& groups, const Configuration& configuration);
  // The same for one group; an empty set leaves it without entries.
  static void hideThemeEntriesInGroup(MetaDataGroup& group, const Configuration& configuration);

  // Blocks until the queue is empty and no cycle runs; the lists of the last
  // cycle are then posted to the GUI thread.
  void waitUntilIdle();
  // Update cycles run so far (any thread).
  int getCycleCount() const;
  bool hasConfiguration(const std::string& name) const;
  Configuration getConfiguration(const std::string& name) const;

 protected:
  void run(int index) override;

 private:
  void post(std::unique_ptr<Gui::Thread::Message> message, bool dropQueued);
  void runUpdateCycle(const UpdateMessage& message);
  void storeConfiguration(const LoadConfigurationMessage& message);
  void handOverToTabs(std::vector<std::vector<MetaDataGroup>> lists);
  void finishMessage(bool cycle);

  MetaDataPanel* mPanel;
  Gui::Thread::MessageQueue mQueue;
  // Worker only.
  std::map<std::string, int> mGroupIndex;
  mutable std::mutex mStateMutex;
  std::condition_variable mIdle;
  // Messages posted, dropped by a later post, and handled by the worker.
  int mPosted = 0;
  int mDropped = 0;
  int mHandled = 0;
  int mCycleCount = 0;
  std::map<std::string, Configuration> mConfigurations;
  // Expires with the thread, so that lists still posted to the GUI thread
  // are dropped instead of reaching a panel that is going away.
  std::shared_ptr<bool> mAlive;
};

}  // namespace LMR
