/*
 * Times redrawing one set of CDL controls under two kinds of parent, a plain object and a
 * GuiComponents::Panel, so that the gap between the results is what the panel costs or saves. Both
 * benchmarks run drawUnits and differ only in the container type: it builds container and controls
 * once in the shared window, then redraws that window in each timed pass.
 */
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/Object.h"
#include "guicomponents/ColorWheelUnit.h"
#include "guicomponents/Panel.h"
#include "guicomponents/SaturationUnit.h"
#include "sefra/Gpu.h"
#include "ResourceWindowEnvironment.h"

namespace PanelBenchCases {

namespace {

constexpr int kPanelWidth = 950;
constexpr int kPanelHeight = 395;

// The CDL tab's controls: slope, offset and power wheels and the saturation.
struct CdlUnits {
  explicit CdlUnits(Gui::Object* parent) {
    const char* const titles[] = {"Slope", "Offset", "Power"};
    // Columns are 260 apart: the wheels land at x = 10, 270 and 530, and the loop leaves 790 for
    // the saturation unit.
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
  BenchSupport::ResourceWindowEnvironment* environment = BenchSupport::ResourceWindowEnvironment::get(state);
  if (!environment) return;
  {
    Container container(environment->window.get());
    container.setPosition(5, 5, true);
    container.resize(kPanelWidth, kPanelHeight);
    // Declared after the container, so the units are destroyed before their parent.
    CdlUnits units(&container);
    for (auto _ : state) {
      environment->window->drawWindow();
      // Waits for the GPU to finish; otherwise a pass could end with its drawing still queued.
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

}  // namespace PanelBenchCases
