#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gui/Object.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/Panel.h"
#include "guicomponents/SaturationUnit.h"
#include "platform/gui/GlContext.h"
#include "sefra/Gpu.h"
#include "sefra/OpenGlDeviceContext.h"
#include "../../tests/gui/KovaWindow.h"
#include "../../tests/support/gui/TestWindow.h"

namespace {

constexpr int kPanelWidth = 950;
constexpr int kPanelHeight = 395;

using ResourceWindow = GuiTest::WithKovaResources<GuiTest::TestWindow>;

// A hidden window's context with the built-in resources loaded, shared by
// both runs.
class PanelEnvironment {
 public:
  static PanelEnvironment* get(benchmark::State& state) {
    static std::unique_ptr<PanelEnvironment> environment;
    if (!environment && std::getenv("DISPLAY")) environment.reset(new PanelEnvironment);
    if (!environment || !environment->window) {
      state.SkipWithError("no OpenGL display (run under xvfb-run)");
      return nullptr;
    }
    return environment.get();
  }

  std::unique_ptr<sefra::Gpu> gpu;
  std::unique_ptr<ResourceWindow> window;

 private:
  PanelEnvironment() {
    std::string reason;
    void* native = Platform::createHiddenGlWindow("panel bench", false, reason);
    if (!native) return;
    sefra::OpenGlDeviceContext device;
    device.setHdc(native);
    auto made = std::make_unique<sefra::Gpu>();
    if (made->init(device, nullptr, nullptr).isError || glewInit() != GLEW_OK) return;
    gpu = std::move(made);
    window = std::make_unique<ResourceWindow>(kPanelWidth + 20, kPanelHeight + 20, gpu.get());
    window->mResources.load(window.get());
  }
};

// The CDL tab's controls: slope, offset and power wheels and the saturation.
struct CdlUnits {
  explicit CdlUnits(Gui::Object* parent) {
    const char* const titles[] = {"Slope", "Offset", "Power"};
    int x = 10;
    for (int index = 0; index < 3; ++index) {
      wheels.push_back(std::make_unique<GuiComponents::ColorWheelUnit>(parent, titles[index], 2, index == 2));
      wheels.back()->setPosition(x, 30, false);
      x += 260;
    }
    saturation = std::make_unique<GuiComponents::SaturationUnit>(parent, "Saturation", 2);
    saturation->setPosition(x, 30, false);
  }
  std::vector<std::unique_ptr<GuiComponents::ColorWheelUnit>> wheels;
  std::unique_ptr<GuiComponents::SaturationUnit> saturation;
};

template <typename Container>
void drawUnits(benchmark::State& state) {
  PanelEnvironment* environment = PanelEnvironment::get(state);
  if (!environment) return;
  {
    Container container(environment->window.get());
    container.setPosition(5, 5, true);
    container.resize(kPanelWidth, kPanelHeight);
    CdlUnits units(&container);
    for (auto _ : state) {
      environment->window->drawWindow();
      glFinish();
    }
  }
}

// A plain object: the units draw straight into the window.
class Straight : public Gui::Object {
 public:
  explicit Straight(Gui::Object* parent) : Gui::Object(parent, 100) {}
};

void BM_CdlUnitsStraight(benchmark::State& state) { drawUnits<Straight>(state); }
void BM_CdlUnitsInOffscreenPanel(benchmark::State& state) { drawUnits<GuiComponents::Panel>(state); }

BENCHMARK(BM_CdlUnitsStraight)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CdlUnitsInOffscreenPanel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
