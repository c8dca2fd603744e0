#include "Runtime/Camera/RenderingEvents.h"

void RenderingEvents::ExecuteCommandBuffers(int /*event*/, uint32_t /*passMask*/, ShaderPassContext& /*context*/, RenderNodeQueue* /*queue*/) const
{
    // An event without buffers returns at once; no buffer can be attached yet.
}
