/*
 * Counts model objects against the allowance active on the calling thread: a scope installs its
 * budget in a thread-local pointer, take_model_object spends from it, and the scope's end puts the
 * previous pointer back.
 */
#include "mpd_parser/model_budget.h"

#include "mpd_parser/all_exceptions.h"
#include "mpd_parser/operation_names.h"
#include "runtime/log.h"

namespace zavdash {

namespace {

thread_local ModelBudget* t_active_budget = nullptr;

constexpr char kBudgetSpent[] = "too many objects in the MPD\n";

}  // namespace

bool ModelBudget::take_object() {
  // Tested before the decrement, since taking one from an unsigned zero would wrap to a huge
  // allowance.
  if (remaining_ == 0) return false;
  --remaining_;
  return true;
}

ModelBudgetScope::ModelBudgetScope(ModelBudget& budget) : outer_(t_active_budget) {
  t_active_budget = &budget;
}

ModelBudgetScope::~ModelBudgetScope() { t_active_budget = outer_; }

void take_model_object(const char* kind, const char* operation) {
  if (t_active_budget == nullptr || t_active_budget->take_object()) return;
  MPD_LOG_ERROR_AS(operation,
                   "no %s made: the MPD asks for more model objects than one parse allows\n", kind);
  throw MPDSchema::all_exceptions(kBudgetSpent);
}

}  // namespace zavdash
