/*
 * Keeps the kit's settings asset and resolves assets through it. A load by name scans the resource
 * index for a load key, then continues as a load by key, which fetches a holder from the resources
 * and returns the asset inside if its class fits. The held instance and the current platform name
 * are class-wide state, so the functions that use them first make sure the type initializer has
 * run. get_inst creates settings when none can be loaded, while GetInstanceIfLoaded answers null.
 */
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;

namespace
{
void EnsureClassInitialised()
{
    // Runs Cctor if it has not run yet; before that currentPlatform is null, not the empty string
    // that callers expect.
    pnroSystem::StaticClass()->EnsureInitialized();
}

pnroSystem* LoadSettings()
{
    return static_cast<pnroSystem*>(TE::Resources::LoadAs(Text(kSettingsResourcePath), pnroSystem::StaticClass()));
}

// The script-visible forms take the asset type as a type object.
TE::Object* LoadByKeyOfType(String* key, Tarnix::TypeObject* type)
{
    // Turns the type object into the class that the native overload checks against.
    return pnroSystem::LoadByKey(key, Tarnix::GetClassFromTypeObject(type));
}

TE::Object* LoadByNameOfType(String* name, Tarnix::TypeObject* type)
{
    return pnroSystem::LoadByName(name, Tarnix::GetClassFromTypeObject(type));
}
} // namespace

// --- pnroPlatformEntry, pnroResourceIndexEntry ---------------------------------------------------

void pnroPlatformEntry::Ctor()
{
    Collector::StoreReference(&platformName, String::Empty());
    platformScale = 1.0f;
}

void pnroPlatformEntry::CtorWith(String* name, float scale)
{
    // Runs first so that every field has a value before the arguments replace the defaults.
    Ctor();
    Collector::StoreReference(&platformName, name);
    platformScale = scale;
}

pnroPlatformEntry* pnroPlatformEntry::New(String* name, float scale)
{
    // NewObject is followed by an explicit constructor call, which sets the fields.
    pnroPlatformEntry* entry = static_cast<pnroPlatformEntry*>(StaticClass()->NewObject());
    entry->CtorWith(name, scale);
    return entry;
}

void pnroResourceIndexEntry::Ctor()
{
    Collector::StoreReference(&sourceRef, String::Empty());
    Collector::StoreReference(&assetName, String::Empty());
    Collector::StoreReference(&loadKey, String::Empty());
}

// --- pnroSystem ----------------------------------------------------------------------------------

void pnroSystem::Ctor()
{
    // The array and both tables below have three slots and must stay the same length: slot 1, for
    // example, becomes the "2x" entry with scale 2.
    Tarnix::ArrayOf<pnroPlatformEntry*>* defaults = Tarnix::ArrayOf<pnroPlatformEntry*>::New(3);
    const char* const names[] = {kPlatformName1x, kPlatformName2x, kPlatformName4x};
    const float scales[] = {1.0f, 2.0f, 4.0f};
    for (int32_t i = 0; i < 3; ++i)
        Collector::StoreReference(&(*defaults)[i], pnroPlatformEntry::New(Text(names[i]), scales[i]));
    Collector::StoreReference(&platforms, defaults);
    // An empty array, not null, so a fresh asset's index can be read without a null test.
    Collector::StoreReference(&resourceIndex, Tarnix::ArrayOf<pnroResourceIndexEntry*>::New(0));
}

void pnroSystem::Cctor()
{
    Collector::StoreReference(&instance, nullptr);
    Collector::StoreReference(&currentPlatform, String::Empty());
}

pnroSystem* pnroSystem::get_inst()
{
    EnsureClassInitialised();
    // Covers both a reference that was never set and one whose engine object has since been
    // destroyed; either way the settings are looked up again.
    if (!IsLive(instance))
    {
        Collector::StoreReference(&instance, LoadSettings());
        // The load may have found nothing, so the result is tested again before a fresh asset is
        // made.
        if (!IsLive(instance))
            Collector::StoreReference(&instance, TE::ScriptableObject::CreateInstance<pnroSystem>());
        TE::Object::DontDestroyOnLoad(instance);
    }
    return instance;
}

pnroSystem* pnroSystem::GetInstanceIfLoaded()
{
    EnsureClassInitialised();
    // A failed load stores null or a dead reference, so the next call tries the resources again.
    if (!IsLive(instance))
        Collector::StoreReference(&instance, LoadSettings());
    return IsLive(instance) ? instance : nullptr;
}

String* pnroSystem::CurrentPlatform()
{
    EnsureClassInitialised();
    return currentPlatform;
}

void pnroSystem::SetCurrentPlatform(String* name)
{
    EnsureClassInitialised();
    // An equal name keeps the string object already stored; null is accepted and replaces a
    // non-null name.
    if (!SameText(name, currentPlatform))
        Collector::StoreReference(&currentPlatform, name);
}

pnroPlatformEntry* pnroSystem::FindPlatform(String* name)
{
    // Uses the form that never creates, so asking for a platform does not bring a settings asset
    // into being.
    pnroSystem* settings = GetInstanceIfLoaded();
    if (settings == nullptr || settings->platforms == nullptr)
        return nullptr;
    // Stored data may hold empty slots: they match nothing.
    for (pnroPlatformEntry* entry : *settings->platforms)
        if (entry != nullptr && SameText(entry->platformName, name))
            return entry;
    return nullptr;
}

TE::Object* pnroSystem::LoadAssetByKey(String* key, Tarnix::Class* klass)
{
    // The key "atlas-2x" gives the path "PennaroAssets/atlas-2x"; a null key converts to "" and
    // leaves the bare prefix.
    String* path = Text(kHolderPathPrefix + Utf8(key));
    pnroResourceHolder* holder = static_cast<pnroResourceHolder*>(TE::Resources::LoadAs(path, pnroResourceHolder::StaticClass()));
    if (!IsLive(holder))
        return nullptr;
    TE::Object* held = holder->heldAsset;
    // The class test is what makes the static_cast in the typed templates valid. A base class is
    // accepted, so a texture also loads as TE::Object, but not as a TextAsset.
    if (held == nullptr || klass == nullptr || !klass->IsAssignableFrom(held->GetClass()))
        return nullptr;
    return held;
}

TE::Object* pnroSystem::LoadAssetByName(String* name, Tarnix::Class* klass)
{
    if (resourceIndex == nullptr)
        return nullptr;
    // The first row with the name decides. If its key leads to no holder or to an asset of another
    // class, the answer is null and later rows of the same name are not tried.
    for (pnroResourceIndexEntry* entry : *resourceIndex)
        if (entry != nullptr && SameText(entry->assetName, name))
            return LoadAssetByKey(entry->loadKey, klass);
    return nullptr;
}

void RegisterSystem(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    // The two entry types are marked serializable because they are stored as plain records inside
    // the settings asset's arrays.
    const uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<pnroPlatformEntry>(game, "", "pnroPlatformEntry", kRecord)
        .Field("platformName", &pnroPlatformEntry::platformName)
        .Field("platformScale", &pnroPlatformEntry::platformScale)
        .Constructor<&pnroPlatformEntry::Ctor>()
        .Method(".ctor", &pnroPlatformEntry::CtorWith, RH::kConstructor);
    ClassBuilder<pnroResourceIndexEntry>(game, "", "pnroResourceIndexEntry", kRecord)
        .Field("sourceRef", &pnroResourceIndexEntry::sourceRef)
        .Field("assetName", &pnroResourceIndexEntry::assetName)
        .Field("loadKey", &pnroResourceIndexEntry::loadKey)
        .Constructor<&pnroResourceIndexEntry::Ctor>();
    ClassBuilder<pnroResourceHolder>(game, "", "pnroResourceHolder").Field("heldAsset", &pnroResourceHolder::heldAsset);
    // The script-visible LoadByKey and LoadByName are the static forms above that take a type
    // object; the instance forms and templates are reachable from C++ only.
    ClassBuilder<pnroSystem>(game, "", "pnroSystem")
        .Field("platforms", &pnroSystem::platforms)
        .Field("resourceIndex", &pnroSystem::resourceIndex)
        .StaticField("instance", &pnroSystem::instance, RH::kPrivateStatic)
        .StaticField("currentPlatform", &pnroSystem::currentPlatform, RH::kPrivateStatic)
        .Constructor<&pnroSystem::Ctor>()
        .TypeInitializer<&pnroSystem::Cctor>()
        .Method("get_inst", &pnroSystem::get_inst, RH::kAccessor)
        .Method("GetInstanceIfLoaded", &pnroSystem::GetInstanceIfLoaded)
        .Method("CurrentPlatform", &pnroSystem::CurrentPlatform)
        .Method("SetCurrentPlatform", &pnroSystem::SetCurrentPlatform)
        .Method("FindPlatform", &pnroSystem::FindPlatform)
        .Method("LoadByKey", &LoadByKeyOfType)
        .Method("LoadByName", &LoadByNameOfType);
}
} // namespace Pennaro
