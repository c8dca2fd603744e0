#pragma once
// A component that records every tile-map message its game object receives, as
// "OnTilemapChanged 7" or "kOnTilemapTilePreChange (x,y,z) 0x10000", then runs an optional hook
// (which may destroy anything).

#include "Runtime/BaseClasses/Component.h"

#include <functional>
#include <string>
#include <vector>

class TilemapMessageRecorder : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(TilemapMessageRecorder, Component)
public:
    explicit TilemapMessageRecorder(MemLabelId label) : Component(label) {}
    static void InitializeClass();

    static std::vector<std::string> s_Received;
    static std::function<void(TilemapMessageRecorder&)> s_OnMessage;
};

void RegisterTilemapTestTypes();
