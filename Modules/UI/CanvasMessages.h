#pragma once
// The canvas system's messages to a transform's subtree: the transform's game object first, then
// each child's subtree in order. Every object is looked up by ID at its turn, so receivers may
// destroy or re-parent anything. Main thread.

#include <cstdint>

class MessageIdentifier;

namespace UI
{
    void SendToTransformSubtree(int32_t rootTransformID, const MessageIdentifier& message);
}
