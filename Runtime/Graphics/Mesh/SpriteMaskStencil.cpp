/*
 * Turns a mask interaction into a device stencil state that tests without writing, and binds
 * whichever state it is given with the one reference value that both comparisons are built around.
 */
#include "Runtime/Graphics/Mesh/SpriteMaskStencil.h"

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
        state.writeMask = 0;
        // Both faces get the same comparison, so a sprite mirrored by a negative scale is tested
        // like an unmirrored one.
        state.frontCompare = state.backCompare = compare;
        return state;
    }
}

const DeviceStencilState* CreateSpriteMaskStencilState(GfxDevice& device, int maskInteraction)
{
    switch (maskInteraction)
    {
    case 0: return device.CreateStencilState(GfxStencilState());
    case 1: return device.CreateStencilState(SpriteMaskStencilDetail::ReadOnlyTest(kCompareLessEqual));
    case 2: return device.CreateStencilState(SpriteMaskStencilDetail::ReadOnlyTest(kCompareGreater));
    default: return nullptr;
    }
}

void SetSpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state)
{
    device.SetStencilState(state, SpriteMaskStencilDetail::kMaskReference);
}
