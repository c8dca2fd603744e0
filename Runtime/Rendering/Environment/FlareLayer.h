#pragma once
// FlareLayer (class 124): on a camera's game object, lets that camera draw lens flares. While
// enabled and active it keeps the camera registered with the flare manager (a fresh brightness
// per flare each time it is added). Main thread.

#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

class FlareLayer final : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)
public:
    static constexpr int32_t kClassID = 124;

    explicit FlareLayer(MemLabelId label) : Behaviour(label) {}

    static void RegisterClass(const char* module);

    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~FlareLayer() override {}

private:
    // The camera registered, found again by ID when it went first.
    int32_t m_CameraID = 0;
};
