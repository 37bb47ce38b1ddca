/*
 * Polls the area's list and starts the delayed finish once.
 */
#include "training/BaseMod_Carry.h"

#include "training/AreaDetecte.h"

namespace furnish {

void BaseMod_Carry::ConditionTrigger() {
    if (Area && !Area->ColliderList.empty()) Over(SettleSeconds);
}

}  // namespace furnish
