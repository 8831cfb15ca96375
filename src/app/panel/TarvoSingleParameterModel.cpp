/*
 * Passes a slider's reads and writes straight to one parameter of the look model, chosen by the id
 * fixed at construction, and keeps no value itself.
 */
#include "app/panel/TarvoSingleParameterModel.h"

#include "app/look/LookModel.h"

namespace LMR {

TarvoSingleParameterModel::TarvoSingleParameterModel(LookModel& model, unsigned parameterId, const std::string& name)
    : mLookModel(&model), mParameterId(parameterId), mName(name) {}

void TarvoSingleParameterModel::setValue(double value, bool) { mLookModel->setParameter(mParameterId, value, mName); }

double TarvoSingleParameterModel::getValue() {
  double value = 0.0;
  mLookModel->getParameter(mParameterId, value, mName);
  return value;
}

}  // namespace LMR
