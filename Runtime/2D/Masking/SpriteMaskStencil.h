#pragma once
// The stencil states through which sprites interact with sprite masks: masks write 1, and a
// sprite drawn with reference 1 shows inside them (1 <= stored) or outside them (1 > stored).

#include "Runtime/2D/Masking/SpriteMaskInteraction.h"

class DeviceStencilState;
class GfxDevice;

// None: stencil off; inside or outside masks; any other value null (drawn without one).
const DeviceStencilState* CreateSpriteMaskStencilState(GfxDevice& device, SpriteMaskInteraction maskInteraction);
void SetSpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state);
