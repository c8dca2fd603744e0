#pragma once
// The stencil states through which sprites interact with sprite masks: masks write 1, and a
// sprite drawn with reference 1 shows inside them (interaction 1: 1 <= stored) or outside
// them (interaction 2: 1 > stored).

class DeviceStencilState;
class GfxDevice;

// 0: stencil off; 1 inside masks; 2 outside; any other value null (drawn without one).
const DeviceStencilState* CreateSpriteMaskStencilState(GfxDevice& device, int maskInteraction);
void SetSpriteMaskStencilState(GfxDevice& device, const DeviceStencilState* state);
