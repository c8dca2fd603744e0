#pragma once
// A component that runs an optional hook (which may destroy anything) on each
// "OnRectTransformDimensionsChange" its game object receives, and counts the
// "OnCanvasGroupChanged" messages of all receivers.

#include "Runtime/BaseClasses/Component.h"

#include <functional>

class CanvasDimensionsReceiver : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(CanvasDimensionsReceiver, Component)
public:
    explicit CanvasDimensionsReceiver(MemLabelId label) : Component(label) {}
    static void InitializeClass();

    static std::function<void(CanvasDimensionsReceiver&)> s_OnMessage;
    static int s_GroupMessages;
};

void RegisterUITestTypes();
