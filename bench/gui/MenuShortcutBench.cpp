#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gui/KeyEvent.h"
#include "gui/MenuBar.h"
#include "gui/MenuItem.h"
#include "gui/MenuLinux.h"

#include "BenchDesktop.h"

namespace MenuShortcutBenchCases {

namespace {

// The main menu's size: five closed drop-downs of twelve entries, each with
// a Ctrl shortcut of its own letter or digit.
struct MainMenu {
  explicit MainMenu(Gui::Window* window) : bar(window, 1000), menu(&bar, window) {
    bar.resize(kWidth, 20);
    const std::string keys = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWX";
    for (int top = 0; top < 5; ++top) {
      Gui::Menu* dropDown = menu.addItem("Menu " + std::to_string(top), "", 0)->createSubmenu();
      for (int entry = 0; entry < 12; ++entry) {
        const char key = keys[static_cast<size_t>(top * 12 + entry)];
        const int modifiers = key >= 'A' && key <= 'Z' ? Gui::kModifierCtrl | Gui::kModifierShift : Gui::kModifierCtrl;
        dropDown->addItem("Entry " + std::to_string(entry), std::string(1, key), modifiers)->activated.connect(
            [this] { ++fired; });
      }
    }
  }
  Gui::MenuBar bar;
  Gui::MenuLinux menu;
  long fired = 0;
};

Gui::KeyRecord letter(char code) {
  Gui::KeyRecord record;
  record.code = static_cast<std::uint8_t>(code);
  record.text[0] = code;
  return record;
}

// One key press through the window to the shortcut of the menu's first
// entry, which is asked last (arg 1), or to none (arg 0).
void BM_MenuShortcutDispatch(benchmark::State& state) {
  if (!haveDisplay(state)) return;
  Desktop desktop;
  MainMenu main(desktop.window.get());
  const bool hit = state.range(0) == 1;
  const Gui::KeyRecord key = letter(hit ? 'a' : ';');
  const Gui::Modifiers modifiers = Gui::kModifierCtrl;
  for (auto _ : state) {
    Gui::KeyEvent event(0, 0, key, modifiers);
    desktop.window->keyPressEvent(event);
    benchmark::DoNotOptimize(event.isAccepted());
  }
  if (hit && main.fired != static_cast<long>(state.iterations())) state.SkipWithError("the shortcut did not fire");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MenuShortcutDispatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace MenuShortcutBenchCases
