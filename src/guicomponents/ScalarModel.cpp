/*
 * Gives the interface's virtual destructor its one definition.
 */
#include "guicomponents/ScalarModel.h"

namespace GuiComponents {

ScalarModel::~ScalarModel() = default;

}  // namespace GuiComponents
