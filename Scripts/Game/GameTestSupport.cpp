/*
 * Runs game scripts in a test without the player. SetUp creates the managers, a fake platform
 * clock and an empty scene, and Frame then moves the clock and drives the managers in a fixed
 * order. Log lines go to a capture that the test reads through Errors, Exceptions and Logged, the
 * last two also noting how many exceptions the test has looked at. TearDown checks that count and
 * takes everything down while the managers still exist.
 */
#include "Scripts/Game/GameTestSupport.h"

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/IMGUIModule.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Delegate.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/IMGUI/Event.h"

namespace GameTest
{
// Searches klass alone, so a method inherited from a base needs that base passed as klass.
Tarnix::Delegate* NewDelegate(Tarnix::Class* delegateClass, Tarnix::Object* target, Tarnix::Class* klass, const char* method, int parameters)
{
    return Tarnix::Delegate::Create(delegateClass, target, klass->FindOwnMethod(method, parameters));
}

namespace
{
void DestroyEveryGameObject()
{
    dynamic_array<::Object*> objects(kMemTempAlloc);
    ::Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    // Destroying one object can take others with it, such as its children, so the pointers would
    // go stale during the loop. Identifiers are gathered first and resolved again one by one;
    // those already gone give null and are skipped.
    std::vector<int32_t> ids;
    for (::Object* object : objects)
        ids.push_back(object->GetInstanceID());
    for (int32_t id : ids)
        if (::Object* object = ::Object::IDToPointer(id))
            GameObjectUtility::DestroyObjectFully(object);
}

void GUIPass(int64_t type)
{
    InputEvent event;
    event.m_Type = type;
    GetGUIManagerPtr()->DoGUIEvent(event, false);
}
} // namespace

void GameFixture::SetUp()
{
    LoadIMGUIModule();
    platform.clock = 100.0;
    platform.screenWidth = 640;
    platform.screenHeight = 960;
    ScriptKitTest::CreateScriptApiManagers(tags, delayedCalls, resources, input);
    time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, time);
    GetSceneManager().CreateAndActivateEmptyScene();
    // The capture starts after the managers and the scene are made, so what they log on creation
    // is not in it.
    log = new TestLogCapture();
    Take();
    // A reset's first update stands still and its second is nominal: the test's frames are the
    // clock's from here on.
    Frame();
    Frame();
    Take();
}

void GameFixture::TearDown()
{
    ScriptKitTest::ExpectNoUncheckedExceptions(*log, exceptionsChecked);
    // Objects go while the managers are still there. The delayed calls are cleared afterwards, so
    // calls queued during the destruction are dropped too.
    DestroyEveryGameObject();
    delayedCalls->ClearAll();
    delete log;
    log = nullptr;
    Take();
    // The slot is emptied before the time manager is destroyed, so it never points to a dead
    // object.
    SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
    ::Object::DestroyObject(time);
    time = nullptr;
    ScriptKitTest::DestroyScriptApiManagers(tags, delayedCalls, resources, input);
    UnloadIMGUIModule();
}

// The clock moves before the time manager reads it, so scripts see the new time within the same
// frame. SetUp's two frames take the clock from 100 to 100 + 2 * step.
void GameFixture::Frame()
{
    *platform.clock += step;
    time->Update();
    delayedCalls->Update(kRunStartupFrame);
    GetBehaviourManager().Update();
    delayedCalls->Update(kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    // Immediate-mode GUI needs the layout event first, as repaint draws with the positions worked
    // out there.
    GUIPass(TE::kEventLayout);
    GUIPass(TE::kEventRepaint);
}

void GameFixture::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

TE::GameObject* GameFixture::NewObject(const char* name)
{
    GameObject& gameObject = GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr);
    return static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&gameObject));
}

void GameFixture::AddResource(const std::string& path, TE::Object* object)
{
    ScriptKitTest::AddResource(*resources, path, object);
}

void GameFixture::ChangeScene()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    TrelmScene* previous = scenes.GetActiveScene();
    // The new scene becomes active before the old one is unloaded, so there is an active scene
    // throughout.
    scenes.SetActiveScene(scenes.CreateScene(0));
    ASSERT_TRUE(scenes.UnloadScene(previous, false));
}

std::vector<std::string> GameFixture::Errors() const
{
    return ScriptKitTest::Errors(*log);
}

std::vector<std::string> GameFixture::Exceptions() const
{
    std::vector<std::string> exceptions = ScriptKitTest::Exceptions(*log);
    // Exceptions logged after this call stay unchecked: with two read here and a third logged
    // later, TearDown compares a count of 2 with a log of 3.
    exceptionsChecked = exceptions.size();
    return exceptions;
}

void GameFixture::ClearLog()
{
    // The count refers to the capture being replaced, so it starts again with it.
    exceptionsChecked = 0;
    delete log;
    log = new TestLogCapture();
}

std::vector<std::string> GameFixture::Logged() const
{
    // The returned lines include the exceptions, so reading them counts as having checked them.
    exceptionsChecked = ScriptKitTest::Exceptions(*log).size();
    std::vector<std::string> lines;
    for (const TestLogCapture::Record& record : log->Records())
    {
        const int mode = record.mode;
        // Tested from the most severe down, so a record with both exception and error bits is
        // labelled "exception".
        const char* level = (mode & LogMode::kException) ? "exception"
                            : (mode & LogMode::kErrorMask) ? "error"
                            : (mode & LogMode::kWarningMask) ? "warning"
                                                             : "log";
        lines.push_back(std::string(level) + ": " + record.message);
    }
    return lines;
}
} // namespace GameTest
