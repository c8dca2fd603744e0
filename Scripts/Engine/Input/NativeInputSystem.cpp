/*
 * Each notification reads its static handler field on every call, packs its arguments into a local
 * array of pointers and invokes the delegate, or takes its fallback when the field is null.
 * ShouldRunUpdate is the one that hands an answer back, through its reference parameter. The type
 * initialiser and the property setter share one call site, so whichever runs last decides the
 * engine's flag. Registration creates the class first, then its nested delegates, then its
 * members.
 */
#include "Scripts/Engine/Input/NativeInputSystem.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cstring>

namespace TrelmEngineInternal
{
namespace Input
{
namespace
{
    Tarnix::InternalCallSite<void(bool)> s_SetHasDeviceDiscoveredCallback(
        "TrelmEngineInternal.Input.NativeInputSystem::set_hasDeviceDiscoveredCallback(System.Boolean)");
    Tarnix::InternalCallSite<bool(NativeInputUpdateType)> s_ShouldUpdateFallback(
        "TrelmEngineInternal.Input.NativeInputSystem::ShouldUpdateFallback(TrelmEngineInternal.Input.NativeInputUpdateType)");

    // The native event buffer's two counts, behind its pointer-sized event data.
    constexpr size_t kEventCountOffset = 8;
    // Follows the four-byte event count: 8 + 4 = 12. The 8 itself presumes eight-byte pointers.
    constexpr size_t kSizeInBytesOffset = 12;
}

void NativeInputSystem::Cctor()
{
    // Goes to the call site directly: the property setter would first ask for the initialisation
    // that is already running here.
    s_SetHasDeviceDiscoveredCallback(false);
}

void NativeInputSystem::NotifyBeforeUpdate(NativeInputUpdateType updateType)
{
    if (s_OnBeforeUpdate == nullptr)
        return;
    // An enum is a value, so its address is passed; it points at this call's own parameter and is
    // good only until this method returns.
    void* arguments[] = { &updateType };
    s_OnBeforeUpdate->Invoke(arguments, nullptr);
}

void NativeInputSystem::NotifyUpdate(NativeInputUpdateType updateType, void* eventBuffer)
{
    if (s_OnUpdate != nullptr)
    {
        // The buffer pointer is itself the value here, so its address goes in, one level above the
        // buffer.
        void* arguments[] = { &updateType, &eventBuffer };
        s_OnUpdate->Invoke(arguments, nullptr);
        // With a handler installed this method leaves the counts alone, and a null buffer is
        // passed on unchecked.
        return;
    }
    if (eventBuffer == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
    const int32_t zero = 0;
    std::memcpy(static_cast<char*>(eventBuffer) + kEventCountOffset, &zero, sizeof(zero));
    std::memcpy(static_cast<char*>(eventBuffer) + kSizeInBytesOffset, &zero, sizeof(zero));
}

void NativeInputSystem::NotifyDeviceDiscovered(int32_t deviceId, Tarnix::String* description)
{
    if (s_OnDeviceDiscovered == nullptr)
        return;
    // The string is an object reference and goes in as it is, while the integer goes in by
    // address.
    void* arguments[] = { &deviceId, description };
    s_OnDeviceDiscovered->Invoke(arguments, nullptr);
}

void NativeInputSystem::ShouldRunUpdate(NativeInputUpdateType updateType, bool& result)
{
    if (s_OnShouldRunUpdate == nullptr)
    {
        result = s_ShouldUpdateFallback(updateType);
        return;
    }
    void* arguments[] = { &updateType };
    Tarnix::Object* answer = s_OnShouldRunUpdate->Invoke(arguments, nullptr);
    // The answer is a boxed boolean, read as one byte. No object at all counts as false.
    result = answer != nullptr && *static_cast<const uint8_t*>(Tarnix::Unbox(answer)) != 0;
}

void NativeInputSystem::SetHasDeviceDiscoveredCallback(bool value)
{
    // The type initialiser would clear the flag if it ran later.
    StaticClass()->EnsureInitialized();
    s_SetHasDeviceDiscoveredCallback(value);
}

void RegisterInputModule(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace TrelmEngine::RegistrationHelpers;
    constexpr uint32_t kDelegate = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    constexpr uint16_t kPublicStatic = FieldAttributes::Public | FieldAttributes::Static;
    const char* const kNamespace = "TrelmEngineInternal.Input";
    ClassBuilder<NativeInputUpdateType>(module, kNamespace, "NativeInputUpdateType");
    typedef NativeInputSystem S;
    Class* system = ClassBuilder<S>(module, kNamespace, "NativeInputSystem", kStaticClass).Get();
    ClassBuilder<S::InputUpdateCallback>(system, "InputUpdateCallback", kDelegate);
    ClassBuilder<S::BeforeUpdateCallback>(system, "BeforeUpdateCallback", kDelegate);
    ClassBuilder<S::ShouldRunUpdateCallback>(system, "ShouldRunUpdateCallback", kDelegate);
    ClassBuilder<S::DeviceDiscoveredCallback>(system, "DeviceDiscoveredCallback", kDelegate);
    // The class is reopened for its members once the delegate types of its fields are registered.
    ClassBuilder<S>::Extend(system)
        .TypeInitializer<&S::Cctor>()
        .StaticField("s_OnUpdate", &S::s_OnUpdate, kPublicStatic)
        .StaticField("s_OnBeforeUpdate", &S::s_OnBeforeUpdate, kPublicStatic)
        .StaticField("s_OnShouldRunUpdate", &S::s_OnShouldRunUpdate, kPublicStatic)
        .StaticField("s_OnDeviceDiscovered", &S::s_OnDeviceDiscovered, kPublicStatic)
        .Method("NotifyBeforeUpdate", &S::NotifyBeforeUpdate, kInternal)
        .Method("NotifyUpdate", &S::NotifyUpdate, kInternal)
        .Method("NotifyDeviceDiscovered", &S::NotifyDeviceDiscovered, kInternal)
        .Method("ShouldRunUpdate", &S::ShouldRunUpdate, kInternal)
        .Method("set_hasDeviceDiscoveredCallback", &S::SetHasDeviceDiscoveredCallback, kAccessor);
}
} // namespace Input
} // namespace TrelmEngineInternal
