/*
 * Ties the lifetime of a native gradient to a managed object and lets scripts compare and hash it.
 * Ctor stores the pointer that Init returns in m_Ptr, and Finalize hands it back through Cleanup.
 * Equality goes through shared native-record helpers, while the hash is worked out here from a
 * fetched copy of the colour keys.
 */
#include "Scripts/Engine/Core/Gradient.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/NativeRecordEquals.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <new>

namespace TrelmEngine
{
namespace
{
Tarnix::InternalCallSite<void*()> s_Init("TrelmEngine.Gradient::Init()");
Tarnix::InternalCallSite<void(Gradient*)> s_Cleanup("TrelmEngine.Gradient::Cleanup()");
Tarnix::InternalCallSite<bool(Gradient*, void*)> s_Equals("TrelmEngine.Gradient::Internal_Equals(System.IntPtr)");
Tarnix::InternalCallSite<Tarnix::ArrayOf<GradientColorKey>*(Gradient*)> s_GetColorKeys("TrelmEngine.Gradient::get_colorKeys()");
} // namespace

// Run it once per object: a second run would overwrite m_Ptr and lose the only reference to the
// first native gradient.
void Gradient::Ctor() { m_Ptr = Init(); }

Gradient* Gradient::New()
{
    auto* gradient = static_cast<Gradient*>(StaticClass()->NewObject());
    // Checked before Ctor, which would otherwise write m_Ptr through a null pointer.
    if (gradient == nullptr)
        throw std::bad_alloc();
    gradient->Ctor();
    return gradient;
}

// A gradient whose Init never ran (or that is already clean) has nothing to free: Cleanup would
// refuse it and the pump log the refusal.
void Gradient::Finalize()
{
    if (m_Ptr != nullptr)
        Cleanup();
}

void* Gradient::Init() { return s_Init(); }
void Gradient::Cleanup() { s_Cleanup(this); }
bool Gradient::Internal_Equals(void* other) { return s_Equals(this, other); }
Tarnix::ArrayOf<GradientColorKey>* Gradient::GetColorKeys() { return s_GetColorKeys(this); }

bool Gradient::Equals(Tarnix::Object* other) { return EqualsNativeRecordObject(*this, other); }
bool Gradient::Equals(Gradient* other) { return EqualsNativeRecord(*this, other); }

// Starts from the key count and folds in red, green, blue and time for each key, in order; two
// keys start at 2 and take eight folds. Alpha is left out because it is 1 in every key. Gradients
// that differ only in mode hash alike, which the hash contract allows as Equals still tells them
// apart.
int32_t Gradient::GetHashCode()
{
    // Each call allocates a new key array, so hashing in a tight loop creates garbage.
    Tarnix::ArrayOf<GradientColorKey>* keys = GetColorKeys();
    int32_t hash = keys->GetLength();
    for (const GradientColorKey& key : *keys)
    {
        hash = FoldHash(hash, HashOfFloat(key.color.r));
        hash = FoldHash(hash, HashOfFloat(key.color.g));
        hash = FoldHash(hash, HashOfFloat(key.color.b));
        hash = FoldHash(hash, HashOfFloat(key.time));
    }
    return hash;
}

void RegisterGradient(Tarnix::Image* coreModule)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<GradientColorKey>(coreModule, "TrelmEngine", "GradientColorKey", kValueType)
        .Field("color", &GradientColorKey::color)
        .Field("time", &GradientColorKey::time);
    // The void* member is registered as an IntPtr under its managed name, and the two Equals
    // overloads are told apart by signature; only the Object one is an override.
    ClassBuilder<Gradient>(coreModule, "TrelmEngine", "Gradient", TypeAttributes::Public | TypeAttributes::Serializable)
        .FieldAs("nativeGradient", &Gradient::m_Ptr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private)
        .Method(".ctor", &Gradient::Ctor, kConstructor)
        .Method("Init", &Gradient::Init, kInternal)
        .Method("Cleanup", &Gradient::Cleanup, kInternal)
        .Method("Internal_Equals", &Gradient::Internal_Equals, kInternal)
        .Method("get_colorKeys", &Gradient::GetColorKeys)
        .Method("Equals", Member<Gradient, bool(Tarnix::Object*)>(&Gradient::Equals), kOverride)
        .Method("Equals", Member<Gradient, bool(Gradient*)>(&Gradient::Equals))
        .Method("GetHashCode", &Gradient::GetHashCode, kOverride)
        .Finalizer<&Gradient::Finalize>();
}
} // namespace TrelmEngine
