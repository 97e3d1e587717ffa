// The allowance of document-model objects that one MPD parse may build: its Periods,
// AdaptationSets, Representations and Preselections together. Each level has a bound of its own,
// but those multiply to far more objects than the television has memory for, and Preselections
// have none; this one allowance bounds their sum. Each object is counted before it is made.
#pragma once

#include <cstdint>

namespace zavdash {

// Real presentations build a few hundred objects; 10,000 Periods (the Period bound) of one
// AdaptationSet with eight Representations each still fit. A Representation object with its segment
// information takes about 1.7 KB on x86-64; an MPD of 100,000 bare Representations, its document
// included, parses within about 260 MB.
inline constexpr uint64_t kMaxModelObjectsPerParse = 100'000;

// The allowance of one parse. Used by one thread at a time, like the parse itself.
class ModelBudget {
 public:
  explicit ModelBudget(uint64_t objects = kMaxModelObjectsPerParse) : remaining_(objects) {}

  // Takes one object; false, taking nothing, when none remains.
  bool take_object();

 private:
  uint64_t remaining_;
};

// Makes `budget` the allowance that the objects made on this thread count against, until the
// scope ends. The parser facade opens one scope per parse; scopes nest and restore the outer one.
class ModelBudgetScope {
 public:
  explicit ModelBudgetScope(ModelBudget& budget);
  ~ModelBudgetScope();
  ModelBudgetScope(const ModelBudgetScope&) = delete;
  ModelBudgetScope& operator=(const ModelBudgetScope&) = delete;

 private:
  ModelBudget* outer_;
};

// Counts one object of the kind named by `kind` against the allowance of the parse running on
// this thread, before the object is made; the refusal's log line names `kind` and carries the
// name of the `operation` that makes the object. Outside any scope (an object built on
// its own) nothing is counted. Throws MPDSchema::all_exceptions when the allowance is spent.
void take_model_object(const char* kind, const char* operation);

}  // namespace zavdash
