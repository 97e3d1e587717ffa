// The filters by which an AdaptationSet drops Representation elements before it builds them: a
// profile outside the presentation's customer profile, a placeholder codec, or an
// EssentialProperty whose scheme marks the Representation as not to be played.
#pragma once

#include <cstdint>

namespace MPDSchema {
class CRepresentationType;
}  // namespace MPDSchema

namespace zavdash {

// Whether an AdaptationSet keeps the Representation element `view`, the element at `index` among
// all Representation elements of the set, in a presentation of customer profile
// `cust_profile_type`. A dropped Representation is only logged. An EssentialProperty without
// @schemeIdUri raises the binding's missing-attribute error.
bool keeps_representation(const MPDSchema::CRepresentationType& view, uint32_t index,
                          uint32_t cust_profile_type);

}  // namespace zavdash
