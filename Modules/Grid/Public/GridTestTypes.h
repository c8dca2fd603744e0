#pragma once
// A component that records every "OnGridDimensionsChanged" its game object receives, by the
// game object's name, and then runs an optional hook (which may destroy anything).

#include "Runtime/BaseClasses/Component.h"

#include <functional>
#include <string>
#include <vector>

class GridDimensionsRecorder : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(GridDimensionsRecorder, Component)
public:
    explicit GridDimensionsRecorder(MemLabelId label) : Component(label) {}
    static void InitializeClass();

    static std::vector<std::string> s_Received;
    static std::function<void(GridDimensionsRecorder&)> s_OnMessage;
};

void RegisterGridTestTypes();
