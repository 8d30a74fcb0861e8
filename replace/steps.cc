/*
 * Builds the step table on first use and returns that same one afterwards.
 */
#include "replace/steps.h"

namespace replace {

const ReplaceSteps& Steps() {
  static const ReplaceSteps steps = OwnSteps();
  return steps;
}

}  // namespace replace
