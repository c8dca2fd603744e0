/*
 * Copies the table of Euler signs into static storage that holds zeros until the init call, so
 * that call must precede lookups, which index unchecked by the order's value.
 */
#include "Modules/Animation/orvane/RotationOrderSigns.h"

#include <cstring>

namespace orvane
{
namespace
{
    RotationOrderSigns gSigns[6];
}

void InitRotationOrderSigns()
{
    static_assert(sizeof(gSigns) == sizeof(kEulerSigns), "one pair of four signs per order");
    std::memcpy(gSigns, kEulerSigns, sizeof(gSigns));
}

const RotationOrderSigns& GetRotationOrderSigns(RotationOrder order)
{
    return gSigns[order];
}
} // namespace orvane
