#include "TestSupport/ScriptKits/ScriptKitFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

namespace ScriptKitTest
{
namespace
{
std::vector<std::string> Matching(const TestLogCapture& log, int32_t mask, bool exceptions)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < log.Count(); ++i)
        if ((log.Modes()[i] & mask) != 0 && ((log.Modes()[i] & LogMode::kException) != 0) == exceptions)
            texts.push_back(log.Messages()[i]);
    return texts;
}
} // namespace

void ScriptKitFixture::SetUp()
{
    SetTimeSource(&clock);
    CreateScriptApiManagers(tags, delayedCalls, resources, input);
    log = new TestLogCapture();
}

void ScriptKitFixture::TearDown()
{
    ExpectNoUncheckedExceptions(*log, exceptionsChecked);
    delete log;
    log = nullptr;
    for (int32_t id : gameObjects)
        GameObjectUtility::DestroyObjectFully(::Object::IDToPointer(id));
    for (int32_t id : assets)
        if (::Object* asset = ::Object::IDToPointer(id))
            ::Object::DestroyObject(asset);
    gameObjects.clear();
    assets.clear();
    delayedCalls->ClearAll();
    DestroyScriptApiManagers(tags, delayedCalls, resources, input);
    SetTimeSource(nullptr);
}

TrelmEngine::GameObject* ScriptKitFixture::NewWrapped(const char* name)
{
    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObjects.push_back(gameObject.GetInstanceID());
    return static_cast<TrelmEngine::GameObject*>(Scripting::ScriptingWrapperFor(&gameObject));
}

TrelmEngine::Object* ScriptKitFixture::TrackAsset(TrelmEngine::Object* asset)
{
    if (::Object* native = asset != nullptr ? static_cast<::Object*>(asset->GetNativePointer()) : nullptr)
        assets.push_back(native->GetInstanceID());
    return asset;
}

std::vector<std::string> ScriptKitFixture::Errors() const
{
    return ScriptKitTest::Errors(*log);
}

std::vector<std::string> ScriptKitFixture::Warnings() const
{
    return Matching(*log, LogMode::kWarningMask, false);
}

std::vector<std::string> ScriptKitFixture::Exceptions() const
{
    std::vector<std::string> exceptions = ScriptKitTest::Exceptions(*log);
    exceptionsChecked = exceptions.size();
    return exceptions;
}

void ScriptKitFixture::ClearLog()
{
    exceptionsChecked = 0;
    delete log;
    log = new TestLogCapture();
}
} // namespace ScriptKitTest
