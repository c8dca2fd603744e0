#pragma once
// TrelmEngine.Gradient: a script object owning a native colour gradient through its first field
// (nativeGradient), and TrelmEngine.GradientColorKey, one colour key. The members are internal
// calls (main thread); the finaliser frees the native gradient on the finaliser pump.
//
// Equals compares the keys and mode natively; GetHashCode hashes the colour keys (part of what
// Equals compares, not the pointer), so equal gradients hash equal.
#include "Scripts/Engine/Core/Color.h"

namespace Tarnix
{
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
struct GradientColorKey
{
    TARNIX_VALUE_TYPE(GradientColorKey)
    Color color;
    float time;
};
static_assert(sizeof(GradientColorKey) == 20 && offsetof(GradientColorKey, time) == 16);

class Gradient : public Tarnix::Object
{
    TARNIX_CLASS(Gradient, Tarnix::Object)
public:
    // Two white, opaque keys at 0 and 1.
    void Ctor();
    static Gradient* New();
    void Finalize();

    // A new array, one element per colour key, alpha 1.
    Tarnix::ArrayOf<GradientColorKey>* GetColorKeys();

    bool Equals(Tarnix::Object* other) override;
    bool Equals(Gradient* other);
    int32_t GetHashCode() override;

    static void* Init();
    void Cleanup();
    bool Internal_Equals(void* other);

    void* m_Ptr;
};

void RegisterGradient(Tarnix::Image* coreModule);
} // namespace TrelmEngine
