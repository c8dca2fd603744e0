/*
 * Turns a mask interaction into a device stencil state and binds such a state together with the
 * reference value its comparison relies on. The state holds only the comparison, so a state made
 * here should be bound through the setter here.
 */
#include "Runtime/2D/Masking/SpriteMaskStencil.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"

namespace SpriteMaskStencilDetail
{
    constexpr int kMaskReference = 1;

    GfxStencilState ReadOnlyTest(uint8_t compare)
    {
        GfxStencilState state;
        state.enabled = true;
        state.readMask = 0xFF;
        // Drawing a sprite leaves the stencil as the masks wrote it, so later sprites test the
        // same values.
        state.writeMask = 0;
        // Both faces compare alike, so a mirrored sprite is masked the same way.
        state.frontCompare = state.backCompare = compare;
        return state;
    }
}

const DeviceStencilState* CreateSpriteMaskStencilState(GfxDevice& device, SpriteMaskInteraction maskInteraction)
{
    switch (maskInteraction)
    {
    case SpriteMaskInteraction::kNone: return device.CreateStencilState(GfxStencilState());
    case SpriteMaskInteraction::kVisibleInsideMask: return device.CreateStencilState(SpriteMaskStencilDetail::ReadOnlyTest(kCompareLessEqual));
    case SpriteMaskInteraction::kVisibleOutsideMask: return device.CreateStencilState(SpriteMaskStencilDetail::ReadOnlyTest(kCompareGreater));
    default: return nullptr;
    }
}

void SetSpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state)
{
    device.SetStencilState(state, SpriteMaskStencilDetail::kMaskReference);
}
