#include "Scripts/Kits/Pennaro/core/PennaroTestSupport.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

#include <algorithm>
#include <cctype>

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
    pnroSystem::StaticClass()->EnsureInitialized();
    if (::Object* made = NativeOf(pnroSystem::instance))
        ::Object::DestroyObject(made);
    Tarnix::Collector::StoreReference(&pnroSystem::instance, nullptr);
    Tarnix::Collector::StoreReference(&pnroSystem::currentPlatform, Tarnix::String::Empty());
}
} // namespace

bool Alive(TE::Object* object)
{
    return TE::Object::op_Implicit(object);
}

void PennaroFixture::SetUp()
{
    EngineObjectsTest::Fixture::SetUp();
    resources = CreateObjectFromCode<ResourceManager>();
    SetManagerBySlot(ManagerContext::kResourceManager, resources);
    ClearKitState();
    log = new TestLogCapture();
}

void PennaroFixture::TearDown()
{
    delete log;
    log = nullptr;
    ClearKitState();
    EngineObjectsTest::Fixture::TearDown();
    for (int32_t id : assets)
        if (::Object* asset = ::Object::IDToPointer(id))
            ::Object::DestroyObject(asset);
    assets.clear();
    SetManagerBySlot(ManagerContext::kResourceManager, nullptr);
    ::Object::DestroyObject(resources);
}

TE::Object* PennaroFixture::TrackAsset(TE::Object* asset)
{
    if (::Object* native = NativeOf(asset))
        assets.push_back(native->GetInstanceID());
    return asset;
}

TE::TextAsset* PennaroFixture::NewStandIn(const char* name)
{
    ::TextAsset* text = CreateObjectFromCode<::TextAsset>();
    text->SetName(name);
    assets.push_back(text->GetInstanceID());
    return static_cast<TE::TextAsset*>(WrapperOf(text));
}

void PennaroFixture::AddResource(const std::string& path, TE::Object* object)
{
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    resources->AddResource(lower, PPtr<::Object>(NativeOf(object)));
}

Pennaro::pnroResourceHolder* PennaroFixture::AddHeld(const std::string& key, TE::Object* asset)
{
    auto* holder = NewAsset<Pennaro::pnroResourceHolder>();
    Tarnix::Collector::StoreReference(&holder->heldAsset, asset);
    AddResource(Pennaro::kHolderPathPrefix + key, holder);
    return holder;
}

Pennaro::pnroSpriteCollectionData* PennaroFixture::NewCollection(const char* name)
{
    auto* collection = Add<Pennaro::pnroSpriteCollectionData>(NewWrapped(name));
    Tarnix::Collector::StoreReference(&collection->collectionName, EngineObjectsTest::Text(name));
    return collection;
}

std::vector<std::string> PennaroFixture::Errors() const
{
    std::vector<std::string> errors;
    for (size_t i = 0; i < log->Count(); ++i)
        if ((log->Modes()[i] & LogMode::kErrorMask) != 0 && (log->Modes()[i] & LogMode::kException) == 0)
            errors.push_back(log->Messages()[i]);
    return errors;
}
} // namespace PennaroTest
