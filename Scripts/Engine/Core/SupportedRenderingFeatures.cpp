/*
 * Answers which mixed lighting modes, bake types and lightmap modes are supported by testing bits
 * in one shared settings object, s_Active. Each query reaches that object through GetActive, which
 * makes a default one when none is set. The rules build on each other: a mixed mode needs bake
 * type 1, and bake type 1 in turn needs bake type 2 and at least one mixed mode flag. The ByRef
 * methods compute an answer and copy its bytes to the caller's memory, and these, not the plain
 * rule methods, are what the registration at the end exposes.
 */
#include "Scripts/Engine/Core/SupportedRenderingFeatures.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cstring>
#include <new>

namespace TrelmEngine::Rendering
{
namespace
{
// These are flag values that are masked against lightmapBakeTypes, not positions in a list.
constexpr int32_t kBakeType1 = 1, kBakeType2 = 2;

// Copies exactly one byte, so the caller needs to provide no more than that. Going through memcpy
// puts no alignment or type demand on the untyped pointer.
void WriteAnswer(void* answer, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    std::memcpy(answer, &byte, 1);
}
} // namespace

SupportedRenderingFeatures* SupportedRenderingFeatures::New()
{
    auto* features = static_cast<SupportedRenderingFeatures*>(StaticClass()->NewObject());
    // Checked before Ctor, which would otherwise write its fields through a null pointer.
    if (features == nullptr)
        throw std::bad_alloc();
    features->Ctor();
    return features;
}

void SupportedRenderingFeatures::Ctor()
{
    // No preferred mode (0) makes FallbackMixedLightingMode search for one. The masks of 7 are 1 +
    // 2 + 4, so all three flags are set, while lightmapsModes 1 accepts the modes 0 and 1 but not
    // 2.
    leadingSetting = 0;
    defaultMixedLightingModes = 0;
    mixedLightingModes = 7;
    lightmapBakeTypes = 7;
    lightmapsModes = 1;
    toggle0 = toggle1 = toggle2 = toggle3 = true;
    trailingSetting = 0;
    lastToggle = true;
}

// Registered as the type initializer, so the EnsureInitialized calls below can rely on it to
// install the default instance.
void SupportedRenderingFeatures::Cctor()
{
    Tarnix::Collector::Store(&s_Active, New());
}

SupportedRenderingFeatures* SupportedRenderingFeatures::GetActive()
{
    StaticClass()->EnsureInitialized();
    // Still needed after initialization, because SetActive accepts null. Setting null therefore
    // means that the next query installs fresh defaults.
    if (s_Active == nullptr)
        Tarnix::Collector::Store(&s_Active, New());
    return s_Active;
}

void SupportedRenderingFeatures::SetActive(SupportedRenderingFeatures* features)
{
    // Initialization comes first: a type initializer that ran after the store would replace the
    // caller's instance with a default one.
    StaticClass()->EnsureInitialized();
    Tarnix::Collector::Store(&s_Active, features);
}

// Calls itself at most one level deep, since the inner question is about bake type 2 and the
// dependency applies to type 1. With lightmapBakeTypes 1, asking for type 1 asks for type 2 first,
// 2 & ~1 leaves 2, and the answer is false.
bool SupportedRenderingFeatures::IsLightmapBakeTypeSupported(int32_t bakeType)
{
    SupportedRenderingFeatures* active = GetActive();
    // Mixed baking needs baked lighting and at least one mixed mode.
    if (bakeType == kBakeType1 && (!IsLightmapBakeTypeSupported(kBakeType2) || active->mixedLightingModes == 0))
        return false;
    // Each requested bit must be present in the mask. Against 7, type 4 leaves 0 and passes, while
    // 8 leaves 8 and fails.
    return (bakeType & ~active->lightmapBakeTypes) == 0;
}

bool SupportedRenderingFeatures::IsMixedLightingModeSupported(int32_t mode)
{
    if (!IsLightmapBakeTypeSupported(kBakeType1))
        return false;
    // The stored value is a set of flags but the argument is a plain mode number, so the switch
    // maps 0, 1 and 2 to the bits 1, 2 and 4. Other numbers are unsupported.
    const int32_t modes = GetActive()->mixedLightingModes;
    switch (mode)
    {
    case 0: return (modes & 1) != 0;
    case 1: return (modes & 2) != 0;
    case 2: return (modes & 4) != 0;
    default: return false;
    }
}

int32_t SupportedRenderingFeatures::FallbackMixedLightingMode()
{
    SupportedRenderingFeatures* active = GetActive();
    const int32_t preferred = active->defaultMixedLightingModes;
    // A preferred flag counts only when mixedLightingModes contains it, and is then turned from
    // flag to mode number. Preferred 2 with modes 3 gives mode 1; preferred 4 with modes 3 leaves
    // bit 4 over and goes on to the search.
    if (preferred != 0 && (preferred & ~active->mixedLightingModes) == 0)
        return preferred == 4 ? 2 : preferred == 2 ? 1 : 0;
    // The search runs from the highest mode down. It also ends at 0 when no mode is supported, so
    // a result of 0 does not prove that mode 0 is available.
    return IsMixedLightingModeSupported(2) ? 2 : IsMixedLightingModeSupported(1) ? 1 : 0;
}

void SupportedRenderingFeatures::FallbackMixedLightingModeByRef(void* mode)
{
    const int32_t value = FallbackMixedLightingMode();
    std::memcpy(mode, &value, sizeof(value));
}

void SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(int32_t mode, void* answer)
{
    WriteAnswer(answer, IsMixedLightingModeSupported(mode));
}

void SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(int32_t bakeType, void* answer)
{
    WriteAnswer(answer, IsLightmapBakeTypeSupported(bakeType));
}

void SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(int32_t mode, void* answer)
{
    // The same mask test as for bake types, without any dependency on other settings. Mode 0 has
    // no bits and so always passes.
    WriteAnswer(answer, (mode & ~GetActive()->lightmapsModes) == 0);
}

void RegisterSupportedRenderingFeatures(Tarnix::Image* core)
{
    using namespace RegistrationHelpers;
    typedef SupportedRenderingFeatures S;
    const uint16_t kEngineCalled = Tarnix::MethodAttributes::Private;
    Tarnix::ClassBuilder<S>(core, "TrelmEngine.Rendering", "SupportedRenderingFeatures")
        .TypeInitializer<&S::Cctor>()
        .Field("leadingSetting", &S::leadingSetting, Tarnix::FieldAttributes::Private)
        .Field("defaultMixedLightingModes", &S::defaultMixedLightingModes, Tarnix::FieldAttributes::Private)
        .Field("mixedLightingModes", &S::mixedLightingModes, Tarnix::FieldAttributes::Private)
        .Field("lightmapBakeTypes", &S::lightmapBakeTypes, Tarnix::FieldAttributes::Private)
        .Field("lightmapsModes", &S::lightmapsModes, Tarnix::FieldAttributes::Private)
        .Field("toggle0", &S::toggle0, Tarnix::FieldAttributes::Private)
        .Field("toggle1", &S::toggle1, Tarnix::FieldAttributes::Private)
        .Field("toggle2", &S::toggle2, Tarnix::FieldAttributes::Private)
        .Field("toggle3", &S::toggle3, Tarnix::FieldAttributes::Private)
        .Field("trailingSetting", &S::trailingSetting, Tarnix::FieldAttributes::Private)
        .Field("lastToggle", &S::lastToggle, Tarnix::FieldAttributes::Private)
        .StaticField("s_Active", &S::s_Active, kPrivateStatic)
        .Method(".ctor", &S::Ctor, kConstructor)
        .Method("get_active", &S::GetActive, kAccessor)
        .Method("set_active", &S::SetActive, kAccessor)
        .Method("get_defaultMixedLightingModes", &S::GetDefaultMixedLightingModes, kAccessor)
        .Method("get_mixedLightingModes", &S::GetMixedLightingModes, kAccessor)
        .Method("get_lightmapBakeTypes", &S::GetLightmapBakeTypes, kAccessor)
        .Method("get_lightmapsModes", &S::GetLightmapsModes, kAccessor)
        .Method("FallbackMixedLightingModeByRef", &S::FallbackMixedLightingModeByRef, kEngineCalled)
        .Method("IsMixedLightingModeSupportedByRef", &S::IsMixedLightingModeSupportedByRef, kEngineCalled)
        .Method("IsLightmapBakeTypeSupportedByRef", &S::IsLightmapBakeTypeSupportedByRef, kEngineCalled)
        .Method("IsLightmapsModeSupportedByRef", &S::IsLightmapsModeSupportedByRef, kEngineCalled);
}
} // namespace TrelmEngine::Rendering
