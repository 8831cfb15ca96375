#pragma once

#include <string>
#include <vector>

#include "gui/KeyEvent.h"
#include "gui/MouseEvent.h"
#include "gui/Window.h"

namespace GuiTest {

// Answers every resource getter with null: the tests draw no skins.
template <typename Base>
class WithoutResources : public Base {
 public:
  using Base::Base;

  Gui::Resource* getResource() override { return nullptr; }
  Gui::Font* getDefaultFont() override { return nullptr; }
  Gui::Font* getItalicFont() override { return nullptr; }
  Gui::Png* getButtonImage() override { return nullptr; }
  Gui::Png* getRadioButtonImage() override { return nullptr; }
  Gui::Png* getCheckboxImage() override { return nullptr; }
  Gui::Png* getScrollbarImage() override { return nullptr; }
  Gui::Png* getSliderImage() override { return nullptr; }
  Gui::Png* getTextFieldImage() override { return nullptr; }
  Gui::Png* getTabImage() override { return nullptr; }
  Gui::Png* getTabCloseImage() override { return nullptr; }
  Gui::Png* getFileLocatorImage() override { return nullptr; }
  Gui::Png* getTooltipImage() override { return nullptr; }
  Gui::Png* getDropdownImage() override { return nullptr; }
  Gui::Png* getDropdownArrowImage() override { return nullptr; }
  Gui::Png* getDropdownListImage() override { return nullptr; }
  Gui::Png* getColorWheelImage() override { return nullptr; }
  Gui::Png* getColorWheelPickerImage() override { return nullptr; }
  Gui::Font* getDialogTitleFont() override { return nullptr; }
  Gui::Png* getDialogImage() override { return nullptr; }
  Gui::Png* getDialogShadowImage() override { return nullptr; }
  Gui::Font* getMessageBoxTitleFont() override { return nullptr; }
  Gui::Font* getMessageBoxTextFont() override { return nullptr; }
  Gui::Font* getGroupTitleFont() override { return nullptr; }
  Gui::Png* getGroupWithTitleImage() override { return nullptr; }
  Gui::Png* getGroupWithoutTitleImage() override { return nullptr; }
  Gui::Png* getGroupSmallImage() override { return nullptr; }
  Gui::Png* getGroupSeparatorImage() override { return nullptr; }
  Gui::Png* getTreeArrowRightImage() override { return nullptr; }
  Gui::Png* getTreeArrowDownImage() override { return nullptr; }
  Gui::Png* getTreeProgressImage() override { return nullptr; }
  Gui::Png* getWarningIconImage() override { return nullptr; }
  Gui::Png* getBorderSunkenImage() override { return nullptr; }
};

// A window without platform: fixed client size, services that do nothing.
class TestWindow : public WithoutResources<Gui::Window> {
 public:
  explicit TestWindow(int width = 800, int height = 600) : WithoutResources<Gui::Window>(nullptr) {
    setSize(width, height);
  }

  void close() override {}
  void hide() override {}
  void show() override {}
  void setTitle(const std::string&) override {}
  Gui::Xy<int> getPosition() const override { return {0, 0}; }
  int getClientWidth() const override { return mWidth; }
  int getClientHeight() const override { return mHeight; }
  Gui::Modifiers getKeyboardModifiers() const override { return 0; }
  std::vector<std::string> showFileDialog(const std::string&, bool, const std::string&,
                                          const std::vector<std::string>&, bool, bool,
                                          const std::string&) override {
    return {};
  }
  void hideCursor() override {}
  void showCursor() override {}
  void postToGuiThread(std::function<void()> function) override { function(); }
};

// Records what reaches it; accepts events when told to.
class Recorder : public Gui::Object {
 public:
  Recorder(Gui::Object* parent, int layer, std::string name, std::vector<std::string>* log)
      : Gui::Object(parent, layer), mLog(log) {
    mName = std::move(name);
  }

  void mousePressEvent(Gui::MouseEvent& event) override { record("press", event); }
  void mouseDoubleClickEvent(Gui::MouseEvent& event) override { record("double", event); }
  void mouseReleaseEvent(Gui::MouseEvent& event) override { record("release", event); }
  void mouseMoveEvent(Gui::MouseEvent& event) override { record("move", event); }
  void mouseWheelEvent(Gui::MouseEvent& event) override { record("wheel", event); }
  void keyPressEvent(Gui::KeyEvent& event) override { record("key", event); }
  void keyReleaseEvent(Gui::KeyEvent& event) override { record("keyup", event); }

  bool accepting = false;
  bool participating = false;

 private:
  template <typename EventType>
  void record(const char* kind, EventType& event) {
    if (mLog) mLog->push_back(mName + ":" + kind);
    if (participating) event.addParticipant(this);
    if (accepting) event.accept();
  }

  std::vector<std::string>* mLog;
};

}  // namespace GuiTest
