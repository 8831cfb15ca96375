#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "TestWindow.h"

namespace GuiTest {

// A test window whose functions posted to the GUI thread wait until the test
// runs them, as a real window's wait for the next loop pass.
class PostingWindow : public TestWindow {
 public:
  template <typename... Arguments>
  explicit PostingWindow(Arguments&&... arguments) : TestWindow(std::forward<Arguments>(arguments)...) {
    setGuiThreadPoster([this](std::function<void()> function) { mPosted.push_back(std::move(function)); });
  }

  void runPosted() {
    std::vector<std::function<void()>> posted;
    posted.swap(mPosted);
    for (const auto& function : posted) function();
  }

 private:
  std::vector<std::function<void()>> mPosted;
};

}  // namespace GuiTest
