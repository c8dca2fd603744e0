/*
 * Stores the tiling block as templates, kept in a header so that each collider's .cpp can
 * instantiate them for its own transfer types.
 */
#pragma once
// The tiling block's transfer, for the .cpp files of the colliders that store it.

#include "Modules/Physics2D/Public/ColliderTilingExtension.h"
#include "Runtime/Serialize/MathSerializeTraits.h"

template<class TransferFunction>
void SpriteTilingProperty::Transfer(TransferFunction& transfer)
{
    constexpr uint32_t kFlowMappingStyle = 0x200000;
    // The order of these calls is the order of the stored fields, so moving one changes the
    // layout.
    transfer.Transfer(border, "border");
    transfer.Transfer(pivot, "pivot", kFlowMappingStyle);
    transfer.Transfer(oldSize, "oldSize", kFlowMappingStyle);
    transfer.Transfer(newSize, "newSize", kFlowMappingStyle);
    transfer.Transfer(adaptiveTilingThreshold, "adaptiveTilingThreshold");
    transfer.Transfer(drawMode, "drawMode");
    transfer.Transfer(adaptiveTiling, "adaptiveTiling");
    transfer.Align();
}

template<class TransferFunction>
void ColliderTilingExtension::TransferTiling(TransferFunction& transfer)
{
    // The nested block comes first and ends aligned; the flag follows and is aligned in turn, so
    // what the collider transfers next starts on a boundary.
    transfer.Transfer(m_SpriteTilingProperty, "m_SpriteTilingProperty", 0x800011);
    transfer.Transfer(m_AutoTiling, "m_AutoTiling", 0x800000);
    transfer.Align();
}
