/*
 * Gives each kit test a clean start by resetting the class-wide references that outlive a scene,
 * both before and after the test. The factory methods create native engine objects, record them
 * for cleanup and hand back their script wrappers. Named is the common path for text assets,
 * materials and textures; AddHeld builds on NewAsset and AddResource.
 */
#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/camera/pnroCamera.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

namespace PennaroTest
{
using Pennaro::pnroSystem;

namespace
{
::Object* NativeOf(TE::Object* object)
{
    return object != nullptr ? static_cast<::Object*>(object->GetNativePointer()) : nullptr;
}

// Drops the settings asset; one the kit made itself is destroyed.
void ClearKitState()
{
    // Each class is initialised before its statics are touched, so its static initialiser cannot
    // run later and undo the reset.
    pnroSystem::StaticClass()->EnsureInitialized();
    if (::Object* made = NativeOf(pnroSystem::instance))
        ::Object::DestroyObject(made);
    Tarnix::Collector::StoreReference(&pnroSystem::instance, nullptr);
    Tarnix::Collector::StoreReference(&pnroSystem::currentPlatform, Tarnix::String::Empty());

    // The hub's hidden object survives scene loads: each test starts without one.
    Pennaro::pnroUpdateHub::StaticClass()->EnsureInitialized();
    // The reference can outlast the object it names, so the hub is destroyed only while alive; the
    // field is cleared either way.
    if (Alive(Pennaro::pnroUpdateHub::hubInstance))
        GameObjectUtility::DestroyObjectFully(NativeOf(Pennaro::pnroUpdateHub::hubInstance->GetGameObject()));
    Tarnix::Collector::StoreReference(&Pennaro::pnroUpdateHub::hubInstance, nullptr);
    Pennaro::pnroCamera::StaticClass()->EnsureInitialized();
    Tarnix::Collector::StoreReference(&Pennaro::pnroCamera::current, nullptr);
    Pennaro::pnroCamera::allCameras->Clear();
}
} // namespace

HeapCap::HeapCap(size_t bytes)
{
    // The limit counts from the heap's present size, so what earlier tests left allocated does not
    // use up the allowance.
    Tarnix::Collector::SetMaxHeapSize(Tarnix::Collector::GetHeapSize() + bytes);
}

HeapCap::~HeapCap()
{
    // Zero lifts the limit altogether and does not restore an earlier one, so caps should not be
    // nested.
    Tarnix::Collector::SetMaxHeapSize(0);
}

void PennaroFixture::SetUp()
{
    // The base fixture goes first here and last in TearDown, because clearing the kit's state
    // destroys native objects and needs the engine side running.
    ScriptKitFixture::SetUp();
    ClearKitState();
}

void PennaroFixture::TearDown()
{
    ClearKitState();
    ScriptKitFixture::TearDown();
}

TE::TextAsset* PennaroFixture::NewTextAsset(const char* name)
{
    return static_cast<TE::TextAsset*>(Named(CreateObjectFromCode<::TextAsset>(), name));
}

TE::Material* PennaroFixture::NewMaterial(const char* name)
{
    return static_cast<TE::Material*>(Named(CreateObjectFromCode<::Material>(), name));
}

void PennaroFixture::AddMainTextureSlot(TE::Material* material)
{
    FastPropertyName mainTexture;
    mainTexture.Init("_MainTex");
    // The subscript alone does the work: it adds a default entry under the property's index.
    static_cast<::Material*>(material->GetNativePointer())->GetSavedProperties().m_TexEnvs[mainTexture.index];
}

TE::Texture* PennaroFixture::NewTexture(const char* name)
{
    return static_cast<TE::Texture*>(Named(CreateObjectFromCode<::Texture2D>(), name));
}

Tarnix::Object* PennaroFixture::Named(::Object* asset, const char* name)
{
    asset->SetName(name);
    // Records the instance ID rather than a pointer, which would dangle if a test destroyed the
    // asset itself.
    assets.push_back(asset->GetInstanceID());
    return Scripting::ScriptingWrapperFor(asset);
}

void PennaroFixture::AddResource(const std::string& path, TE::Object* object)
{
    ScriptKitTest::AddResource(*resources, path, object);
}

Pennaro::pnroResourceHolder* PennaroFixture::AddHeld(const std::string& key, TE::Object* asset)
{
    auto* holder = NewAsset<Pennaro::pnroResourceHolder>();
    // The holder refers to the asset and does not track it; the asset needs its own cleanup, as
    // the New methods arrange.
    Tarnix::Collector::StoreReference(&holder->heldAsset, asset);
    AddResource(Pennaro::kHolderPathPrefix + key, holder);
    return holder;
}

Pennaro::pnroSpriteCollectionData* PennaroFixture::NewCollection(const char* name)
{
    auto* collection = NewWrapped(name)->AddComponent<Pennaro::pnroSpriteCollectionData>();
    // The collection's name and its game object's name are the same text.
    Tarnix::Collector::StoreReference(&collection->collectionName, Text(name));
    return collection;
}
} // namespace PennaroTest
