#pragma once

#include <string>

#include "guicomponents/ScalarModel.h"

namespace LMR {

class LookModel;

// One numbered look parameter as the value of a slider unit. The name is the
// parameter's display name; the look model puts it into its error messages,
// which are not caught here.
class TarvoSingleParameterModel : public GuiComponents::ScalarModel {
 public:
  TarvoSingleParameterModel(LookModel& model, unsigned parameterId, const std::string& name);

  // The unit's flag does not matter: every value goes through the change check.
  void setValue(double value, bool final) override;
  double getValue() override;

  unsigned getParameterId() const { return mParameterId; }
  const std::string& getName() const { return mName; }

 private:
  LookModel* mLookModel;
  unsigned mParameterId;
  std::string mName;
};

}  // namespace LMR
