#pragma once
// TrelmEngine.AnimationCurve: a script object owning a native curve through its first field.
// Every member is an internal call (main thread); the finaliser frees the native curve on the
// finaliser pump. Not an engine object: no instance ID, no registry entry.
//
// Equals compares the keys and wrap modes natively; GetHashCode hashes the same contents (not
// the pointer), so equal curves fall in one bucket of a hash container.
#include "Scripts/Engine/Core/Keyframe.h"

namespace Tarnix
{
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
// Before the first and after the last key. Clamp is Once; a curve reports Clamp as ClampForever.
enum class WrapMode : int32_t
{
    Default = 0,
    Once = 1,
    Clamp = 1,
    Loop = 2,
    PingPong = 4,
    ClampForever = 8,
};
TARNIX_ENUM(WrapMode)

class AnimationCurve : public Tarnix::Object
{
    TARNIX_CLASS(AnimationCurve, Tarnix::Object)
public:
    // The keys are copied and sorted by time; null gives a curve without keys.
    void Ctor(Tarnix::ArrayOf<Keyframe>* keys);
    void Ctor() { Ctor(nullptr); }
    static AnimationCurve* New(Tarnix::ArrayOf<Keyframe>* keys);
    void Finalize();

    float Evaluate(float time);
    // A new array of the keys in time order.
    Tarnix::ArrayOf<Keyframe>* GetKeys();
    // The new key's index, or -1 (nothing added) when a key has exactly that time.
    int32_t AddKey(Keyframe key);
    int32_t AddKey(float time, float value) { return AddKey(Keyframe::Make(time, value)); }
    // Raises IndexOutOfRangeException "GetKey" outside [0, length).
    Keyframe GetKey(int32_t index);
    int32_t GetLength();
    WrapMode GetPreWrapMode();
    void SetPreWrapMode(WrapMode mode);
    WrapMode GetPostWrapMode();
    void SetPostWrapMode(WrapMode mode);

    bool Equals(Tarnix::Object* other) override;
    bool Equals(AnimationCurve* other);
    int32_t GetHashCode() override;

    static void* Internal_Create(Tarnix::ArrayOf<Keyframe>* keys);
    static void Internal_Destroy(void* curve);
    bool Internal_Equals(void* other);

    void* m_Ptr;
};

void RegisterAnimationCurve(Tarnix::Image* coreModule);
} // namespace TrelmEngine
