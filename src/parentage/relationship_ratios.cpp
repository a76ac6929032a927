#include "parentage/relationship_ratios.h"

namespace morvanti {

void relationship_ratios(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double,
                         double, RelationshipRatios&) {}

}  // namespace morvanti
