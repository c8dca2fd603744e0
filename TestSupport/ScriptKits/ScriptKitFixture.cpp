/*
 * Surrounds each test with a fake clock, script managers and a log capture, and takes them down
 * again in dependency order. Wrappers and assets made through the fixture are remembered by
 * instance ID, which TearDown turns back into objects to destroy. The log is paired with a count
 * of exceptions already read, and that count decides which ones fail the test.
 */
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
void ScriptKitFixture::SetUp()
{
    SetTimeSource(&clock);
    CreateScriptApiManagers(tags, delayedCalls, resources, input);
    log = new TestLogCapture();
    // What the test classes recorded in earlier tests is not this test's.
    Take();
}

void ScriptKitFixture::TearDown()
{
    // The check needs the capture, so it runs before the log is deleted. What the destruction
    // below logs is not part of it.
    ExpectNoUncheckedExceptions(*log, exceptionsChecked);
    delete log;
    log = nullptr;
    for (int32_t id : gameObjects)
        GameObjectUtility::DestroyObjectFully(::Object::IDToPointer(id));
    // An asset the test or a game object already destroyed looks up to null and is passed over.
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
    // A null asset, or a wrapper without a native object, is handed back untracked.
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
    std::vector<std::string> warnings;
    for (const TestLogCapture::Record& record : log->Records())
        if ((record.mode & LogMode::kWarningMask) != 0 && (record.mode & LogMode::kException) == 0)
            warnings.push_back(record.message);
    return warnings;
}

std::vector<std::string> ScriptKitFixture::Exceptions() const
{
    std::vector<std::string> exceptions = ScriptKitTest::Exceptions(*log);
    // Marks how many were read: after two, a third one logged later is still reported by TearDown.
    exceptionsChecked = exceptions.size();
    return exceptions;
}

void ScriptKitFixture::ClearLog()
{
    // The count belongs to the old log. Left at 2, it would hide the first two exceptions of the
    // new one.
    exceptionsChecked = 0;
    delete log;
    log = new TestLogCapture();
}
} // namespace ScriptKitTest
