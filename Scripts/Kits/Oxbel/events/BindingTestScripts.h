#pragma once
// A behaviour of the binding tests ("OxbelTests" of the game image) with public fields of each
// kind a binding converts and an accessor property over a private count.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace OxbelTest
{
class BindingProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BindingProbe, TrelmEngine::MonoBehaviour)
public:
    int32_t GetCount() { return count; }
    void SetCount(int32_t value) { count = value; }

    int32_t number;
    float single;
    double wide;
    Tarnix::String* words;
    bool flag;
    int32_t count;
};

void RegisterBindingTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
