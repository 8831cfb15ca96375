#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "MainWindowFixture.h"
#include "app/MainWindow.h"
#include "app/MetaDataPanel.h"
#include "app/MetaDataTab.h"
#include "app/MetaDataThread.h"
#include "gui/ApplicationWindows.h"
#include "gui/Label.h"
#include "metadata/KovaFileHeaderV3.h"

namespace MainWindowMetaDataThreadTests {

namespace {

constexpr int kReelOffset = 1272;

KovaRawMeta::KovaFileHeaderV3 headerWithReel(const char* reel) {
  KovaRawMeta::KovaFileHeaderV3 header;
  std::memset(header.bytes, 0, sizeof header.bytes);
  std::memcpy(header.bytes + kReelOffset, reel, std::strlen(reel));
  return header;
}

class MainWindowMetaDataThreadTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    window->initGui();
  }

  std::string shownReel() {
    LMR::MetaDataTab& tab = *window->getMetaDataPanel()->getTab("General Information");
    for (auto [name, value] : tab.getRowLabels(tab.getGroupWidget("Clip"))) {
      if (name->isVisible() && name->getText() == "Reel") return value->getText();
    }
    return "<absent>";
  }
};

// The window's worker fills the window's own panel.
TEST_F(MainWindowMetaDataThreadTest, FillsTheWindowsPanel) {
  LMR::MetaDataThread* thread = window->getMetaDataThread();
  ASSERT_NE(thread, nullptr);
  thread->postHeader(headerWithReel("C003"));
  thread->waitUntilIdle();
  application->runPasses(2);
  window->getMetaDataPanel()->setVisible(true);
  application->runPasses(2);
  EXPECT_EQ(shownReel(), "C003 ");
}

// Rows still being built, or still on their way to the GUI thread, when the
// window closes never reach the deleted panel.
TEST_F(MainWindowMetaDataThreadTest, ClosingWithUpdatesUnderWay) {
  LMR::MetaDataThread* thread = window->getMetaDataThread();
  ASSERT_NE(thread, nullptr);
  window->getMetaDataPanel()->setVisible(true);
  std::thread poster([thread] {
    for (int i = 0; i < 50; ++i) thread->postHeader(headerWithReel(i % 2 ? "A001" : "B002"));
  });
  poster.join();
  application->runPasses(1);
  window.reset();
  application->runPasses(2);
}

}  // namespace

}  // namespace MainWindowMetaDataThreadTests
