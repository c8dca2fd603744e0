#pragma once
// A behaviour of the binding tests ("OxbelTests" of the game image) with public fields of each
// kind a binding converts, an accessor property over a private count, and a text property over
// the words whose getter destroys the victim, when one is set.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace OxbelTest
{
class BindingProbe : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(BindingProbe, TrelmEngine::MonoBehaviour)
public:
    int32_t GetCount() { return count; }
    void SetCount(int32_t value) { count = value; }
    Tarnix::String* GetDoomed();
    void SetDoomed(Tarnix::String* value);

    int32_t number;
    float single;
    double wide;
    Tarnix::String* words;
    bool flag;
    int32_t count;
    TrelmEngine::GameObject* victim;
};

void RegisterBindingTestScripts(Tarnix::Image* game);
} // namespace OxbelTest
