/*
 * Binds the script-visible atlas classes to the engine and carries late-atlas requests from the
 * engine to script handlers. A request goes out through RequestAtlas together with a delegate over
 * Register; when a handler calls that delegate with an atlas, Register passes it on to the
 * engine's internal call. PostRegisteredAtlas then tells the onAtlasRegistered listeners. The
 * handlers and the cached delegate are static fields of the manager, and RegisterSpriteAtlas must
 * have built the classes before that delegate can be created.
 */
#include "Scripts/Engine/Core/SpriteAtlas.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/EventAccessors.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Sprite.h"

namespace TrelmEngine
{
namespace U2D
{
namespace
{
Tarnix::InternalCallSite<bool(SpriteAtlas*, Sprite*)> s_CanBindTo("TrelmEngine.U2D.SpriteAtlas::CanBindTo(TrelmEngine.Sprite)");
Tarnix::InternalCallSite<void(SpriteAtlas*)> s_Register("TrelmEngine.U2D.SpriteAtlasManager::Register(TrelmEngine.U2D.SpriteAtlas)");
} // namespace

bool SpriteAtlas::CanBindTo(Sprite* sprite)
{
    return s_CanBindTo(this, sprite);
}

void SpriteAtlasManager::AddOnAtlasRegistered(AtlasRegisteredCallback* handler) { AddEventHandler(s_OnAtlasRegistered, handler); }

void SpriteAtlasManager::RemoveOnAtlasRegistered(AtlasRegisteredCallback* handler) { RemoveEventHandler(s_OnAtlasRegistered, handler); }

void SpriteAtlasManager::Register(SpriteAtlas* atlas)
{
    s_Register(atlas);
}

bool SpriteAtlasManager::RequestAtlas(Tarnix::String* tag)
{
    // The field is read once into a local, so the null test and the call use the same delegate.
    AtlasRequestedCallback* handler = ReadEventHandler(s_AtlasRequested);
    if (handler == nullptr)
        return false;
    if (s_RegisterDelegate == nullptr)
    {
        // Register is static, so the delegate has no target object. It is looked up by name and
        // parameter count, so both must agree with the Register entry in RegisterSpriteAtlas.
        auto* callback = static_cast<AtlasRegisteredCallback*>(
            Tarnix::Delegate::Create(AtlasRegisteredCallback::StaticClass(), nullptr, StaticClass()->FindOwnMethod("Register", 1)));
        Tarnix::Collector::StoreReference(&s_RegisterDelegate, callback);
    }
    // The order follows the AtlasRequestedCallback signature: the tag, then the registering
    // callback.
    void* arguments[] = {tag, s_RegisterDelegate};
    handler->Invoke(arguments, nullptr);
    return true;
}

void SpriteAtlasManager::PostRegisteredAtlas(SpriteAtlas* atlas)
{
    AtlasRegisteredCallback* handler = ReadEventHandler(s_OnAtlasRegistered);
    if (handler == nullptr)
        return;
    void* arguments[] = {atlas};
    handler->Invoke(arguments, nullptr);
}
} // namespace U2D

void RegisterSpriteAtlas(Tarnix::Image* core)
{
    using namespace Tarnix;
    using namespace U2D;
    using RegistrationHelpers::kAccessor;
    using RegistrationHelpers::kPrivateStatic;
    constexpr const char* kNamespace = "TrelmEngine.U2D";
    constexpr uint32_t kDelegate = TypeAttributes::NestedPublic | TypeAttributes::Sealed;
    ClassBuilder<SpriteAtlas>(core, kNamespace, "SpriteAtlas").Method("CanBindTo", &SpriteAtlas::CanBindTo);
    // The manager comes first because both delegate types are nested in it. Its fields and methods
    // are added afterwards through Extend, when the delegate classes they use exist.
    Class* manager = ClassBuilder<SpriteAtlasManager>(core, kNamespace, "SpriteAtlasManager", RegistrationHelpers::kStaticClass).Get();
    ClassBuilder<AtlasRegisteredCallback>(manager, "AtlasRegisteredCallback", kDelegate);
    ClassBuilder<AtlasRequestedCallback>(manager, "AtlasRequestedCallback", kDelegate);
    ClassBuilder<SpriteAtlasManager>::Extend(manager)
        .StaticField("atlasRequested", &SpriteAtlasManager::s_AtlasRequested, kPrivateStatic)
        .StaticField("onAtlasRegistered", &SpriteAtlasManager::s_OnAtlasRegistered, kPrivateStatic)
        .StaticField("s_RegisterDelegate", &SpriteAtlasManager::s_RegisterDelegate, kPrivateStatic)
        .Method("add_onAtlasRegistered", &SpriteAtlasManager::AddOnAtlasRegistered, kAccessor)
        .Method("remove_onAtlasRegistered", &SpriteAtlasManager::RemoveOnAtlasRegistered, kAccessor)
        .Method("Register", &SpriteAtlasManager::Register)
        .Method("RequestAtlas", &SpriteAtlasManager::RequestAtlas, RegistrationHelpers::kInternal)
        .Method("PostRegisteredAtlas", &SpriteAtlasManager::PostRegisteredAtlas, RegistrationHelpers::kInternal);
}
} // namespace TrelmEngine
