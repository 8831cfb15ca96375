/*
 * Builds the metadata panel's lists on a worker thread, away from the threads that post headers. A
 * post counts its message and queues it; run takes messages one at a time, and an update goes
 * through the row catalogue to handOverToTabs, which posts the finished lists to the GUI thread.
 * Counters under mStateMutex record what was posted, dropped and handled, and waitUntilIdle
 * compares them. The group index is touched by the worker alone and needs no lock.
 */
#include "app/metadata/MetaDataThread.h"

#include <exception>
#include <utility>

#include "app/metadata/MetaDataPanel.h"
#include "app/metadata/MetaDataRowCatalogue.h"
#include "app/metadata/MetaDataTab.h"
#include "base/ErrorValue.h"
#include "base/LogFrontEnds.h"
#include "base/WhileAlive.h"
#include "gui/Window.h"

namespace LMR {

// The map and the items are moved in, while the header is copied by copyFileHeader, so the message
// does not depend on the caller's data. Inside the body a plain "header" is the parameter, hence
// this->header for the member.
MetaDataThread::UpdateMessage::UpdateMessage(const KovaRawMeta::KovaFileHeaderV3& header, ClipMetadata clipMetadata,
                                             std::vector<MetaDataEntry> extraItems)
    : Gui::Thread::Message(kUpdate), clipMetadata(std::move(clipMetadata)), extraItems(std::move(extraItems)) {
  KovaRawMeta::copyFileHeader(this->header, header);
}

MetaDataThread::LoadConfigurationMessage::LoadConfigurationMessage(const std::string& name,
                                                                   const std::vector<MetaDataGroup>& groups)
    : Gui::Thread::Message(kLoadConfiguration), name(name), groups(groups) {}

MetaDataThread::MetaDataThread(sefra::Gpu*, MetaDataPanel* panel)
    : Gui::Thread(1), mPanel(panel), mAlive(std::make_shared<bool>(true)) {
  setName("MetaData");
  // Started last, when the members the worker uses have been built.
  start();
}

// Lists still on their way to the GUI thread are dropped with the token, so
// the panel may go right after this thread. The token goes once the worker,
// which copies it, has ended.
MetaDataThread::~MetaDataThread() {
  // The flag is set before the queue is touched, so the worker starts no further update. kQuit is
  // pushed after the clear, which would otherwise remove it, and wakes a worker that is waiting in
  // pop.
  mStop = true;
  mQueue.clear();
  mQueue.push(std::make_unique<Gui::Thread::Message>(kQuit), 1, true);
  join();
  mAlive.reset();
}

// ---- posting operations (any thread) ----

void MetaDataThread::post(std::unique_ptr<Gui::Thread::Message> message, bool dropQueued) {
  {
    // Counted before the push, so waitUntilIdle cannot find the counts equal while the message is
    // still on its way to the queue.
    std::lock_guard<std::mutex> lock(mStateMutex);
    ++mPosted;
  }
  if (dropQueued) {
    int dropped = 0;
    mQueue.removeIf([&dropped](Gui::Thread::Message*) {
      ++dropped;
      return true;
    });
    std::lock_guard<std::mutex> lock(mStateMutex);
    // Waiters need no notice here, because the message pushed next brings one through
    // finishMessage.
    mDropped += dropped;
  }
  mQueue.push(std::move(message), 1, true);
}

void MetaDataThread::postHeader(const KovaRawMeta::KovaFileHeaderV3& header) {
  post(std::make_unique<UpdateMessage>(header, ClipMetadata{}, std::vector<MetaDataEntry>{}), true);
}

void MetaDataThread::postHeaderWithItems(const KovaRawMeta::KovaFileHeaderV3& header,
                                         const std::vector<MetaDataEntry>& items) {
  post(std::make_unique<UpdateMessage>(header, ClipMetadata{}, items), true);
}

// An empty map gives the same result as postHeader, since runUpdateCycle chooses the source of the
// rows by whether the map is empty.
void MetaDataThread::postHeaderWithMap(const KovaRawMeta::KovaFileHeaderV3& header, ClipMetadata clipMetadata) {
  post(std::make_unique<UpdateMessage>(header, std::move(clipMetadata), std::vector<MetaDataEntry>{}), true);
}

void MetaDataThread::postLoadConfiguration(const std::string& name, const std::vector<MetaDataGroup>& groups) {
  post(std::make_unique<LoadConfigurationMessage>(name, groups), false);
}

void MetaDataThread::waitUntilIdle() {
  std::unique_lock<std::mutex> lock(mStateMutex);
  // With three messages posted, one handled and one dropped, 1 + 1 < 3 keeps waiting; handling the
  // third gives 2 + 1 and ends the wait. Messages posted meanwhile prolong it.
  mIdle.wait(lock, [this] { return mHandled + mDropped >= mPosted; });
}

int MetaDataThread::getCycleCount() const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mCycleCount;
}

bool MetaDataThread::hasConfiguration(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mConfigurations.count(name) != 0;
}

// Returns a copy, because a reference would be used after the lock is gone. An unknown name gives
// an empty configuration; hasConfiguration tells it from a stored empty one.
MetaDataThread::Configuration MetaDataThread::getConfiguration(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  auto found = mConfigurations.find(name);
  return found == mConfigurations.end() ? Configuration{} : found->second;
}

// ---- worker ----

void MetaDataThread::run(int) {
  while (!mStop) {
    std::unique_ptr<Gui::Thread::Message> message = mQueue.pop();
    // Without a message there is nothing to count, and the loop tests mStop again.
    if (!message) continue;
    bool cycle = false;
    if (message->mType == kUpdate && !mStop) {
      runUpdateCycle(static_cast<const UpdateMessage&>(*message));
      cycle = true;
    } else if (message->mType == kLoadConfiguration) {
      storeConfiguration(static_cast<const LoadConfigurationMessage&>(*message));
    }
    // Runs for each message taken from the queue, whatever its type, or waitUntilIdle would wait
    // forever for one that was skipped.
    finishMessage(cycle);
  }
}

void MetaDataThread::finishMessage(bool cycle) {
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    ++mHandled;
    // A cycle whose failure was logged counts too, since runUpdateCycle returns normally after it.
    if (cycle) ++mCycleCount;
  }
  mIdle.notify_all();
}

// One bad value must not leave the panel frozen for the rest of the
// session: the cycle's failure is logged and the next header is handled.
void MetaDataThread::runUpdateCycle(const UpdateMessage& message) {
  try {
    std::vector<MetaDataGroup> groups = MetaDataRowCatalogue::buildHeaderGroups(message.header, mGroupIndex);
    if (!message.extraItems.empty()) {
      // The header's groups take the positions 0 to 7, so this one lands at 8, the position
      // entered in the index below.
      groups.emplace_back(MetaDataRowCatalogue::kLutInformationGroup);
      groups.back().entries = message.extraItems;
      mGroupIndex.emplace(MetaDataRowCatalogue::kLutInformationGroup, MetaDataRowCatalogue::kLutInformationPosition);
    }
    MetaDataTabLists lists =
        message.clipMetadata.empty()
            ? MetaDataRowCatalogue::fromHeaderGroups(groups, mGroupIndex, message.header)
            : MetaDataRowCatalogue::fromClipMetadata(message.clipMetadata, message.header);
    // The order of the three lists has to match the tab names in handOverToTabs, which pairs them
    // by position.
    handOverToTabs({std::move(lists.generalInformation), std::move(lists.clipCameraImage),
                    std::move(lists.lookAndColor)});
  } catch (const ErrorValue& error) {
    logError("Metadata update: %s", error.message.c_str());
  } catch (const std::exception& error) {
    logError("Metadata update: %s", error.what());
  }
}

// The tabs make and lay out their label widgets in the GUI thread's object
// tree, so the lists are handed over there, in the order the cycles ran.
void MetaDataThread::handOverToTabs(std::vector<std::vector<MetaDataGroup>> lists) {
  Gui::Window* window = mPanel->getWindow();
  // Without a window there is no GUI thread to post to, and this cycle's lists are dropped.
  if (!window) return;
  // Copies of the posted function share one set of lists through this pointer instead of copying
  // the rows.
  auto shared = std::make_shared<std::vector<std::vector<MetaDataGroup>>>(std::move(lists));
  // The function captures the panel's pointer rather than this thread object, and mAlive decides
  // whether it still runs.
  MetaDataPanel* panel = mPanel;
  window->postToGuiThread(Kova::whileAlive(mAlive, [panel, shared] {
    const char* tabs[] = {MetaDataRowCatalogue::kGeneralInformationTab, MetaDataRowCatalogue::kClipCameraImageTab,
                          MetaDataRowCatalogue::kLookAndColorTab};
    for (size_t i = 0; i < shared->size(); ++i) {
      if (MetaDataTab* tab = panel->getTab(tabs[i])) tab->setGroups((*shared)[i]);
    }
  }));
}

// A later configuration of a name already stored is ignored, as is a later
// group of a name already in the configuration.
void MetaDataThread::storeConfiguration(const LoadConfigurationMessage& message) {
  // Built before the lock is taken, so other threads wait only for the insertion. A group without
  // entries is stored with an empty set, which stands for the whole group.
  Configuration configuration;
  for (const MetaDataGroup& group : message.groups) {
    std::set<std::string> names;
    for (const MetaDataEntry& entry : group.entries) names.insert(entry.name);
    configuration.emplace(group.name, std::move(names));
  }
  std::lock_guard<std::mutex> lock(mStateMutex);
  mConfigurations.emplace(message.name, std::move(configuration));
}

}  // namespace LMR
