/*
 * Brings the script runtime up in fixed stages and takes its managers down again. Start binds the
 * internal calls, registers and checks the script images, installs the managers in their global
 * slots and only then awakes the script manager. The destructor empties the slots, destroys the
 * managers made here and ends with a collection. A Start that fails part way does no cleanup of
 * its own, because the destructor goes by which member pointers were set.
 */
#include "Tools/SpriteKitScene/KitSceneScripting.h"

#include "Platform/Tarnix/Runtime.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/SynchronizationContext.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"
#include "Scripts/Game/GameScripts.h"

bool KitSceneScripting::Start(MonoManager& manager, std::string& error)
{
    if (!BindAllInternalCalls() || !MonoManager::InitializeScriptingRuntime("Data/Managed", "Data", 0, nullptr))
    {
        error = "the script runtime did not start";
        return false;
    }
    RegisterEngineScriptImages();
    RegisterCanvasUIScripts(Tarnix::Image::Create(kCanvasUIImageFileName));
    RegisterGameScriptImage();
    if (!Tarnix::VerifyMetadata())
    {
        error = "the script images failed the metadata check";
        return false;
    }
    // Set only once the images have passed, so a Start that fails earlier leaves the destructor no
    // slot to clear.
    m_Manager = &manager;
    SetManagerBySlot(ManagerContext::kMonoManager, &manager);
    // Object.Destroy waits for the end of the frame: here, for this object's end.
    m_DelayedCalls = CreateObjectFromCode<DelayedCallManager>();
    SetManagerBySlot(ManagerContext::kDelayedCallManager, m_DelayedCalls);
    m_Time = CreateObjectFromCode<TimeManager>();
    SetManagerBySlot(ManagerContext::kTimeManager, m_Time);
    // Scripts that read input as they wake (an event camera reads the mouse) read none.
    m_Input = CreateObjectFromCode<InputManager>();
    SetManagerBySlot(ManagerContext::kInputManager, m_Input);
    manager.AwakeFromLoad(0);
    if (!manager.IsScriptingReady())
    {
        error = "the script manager did not start scripting";
        return false;
    }
    return true;
}

KitSceneScripting::~KitSceneScripting()
{
    if (m_DelayedCalls != nullptr)
    {
        // Comes first, while the time, input and script managers are still in their slots for
        // whatever the deferred calls reach.
        m_DelayedCalls->ClearAll();
        SetManagerBySlot(ManagerContext::kDelayedCallManager, nullptr);
        Object::DestroyObject(m_DelayedCalls);
    }
    if (m_Input != nullptr)
    {
        SetManagerBySlot(ManagerContext::kInputManager, nullptr);
        Object::DestroyObject(m_Input);
    }
    if (m_Time != nullptr)
    {
        SetManagerBySlot(ManagerContext::kTimeManager, nullptr);
        Object::DestroyObject(m_Time);
    }
    // The caller owns this manager, so its slot is emptied but the object is not destroyed.
    if (m_Manager != nullptr)
        SetManagerBySlot(ManagerContext::kMonoManager, nullptr);
    Tarnix::SynchronizationContext::SetSynchronizationContext(nullptr);
    // Collection comes first, since it finds the objects whose finalizers the next call runs.
    Tarnix::Collector::Collect();
    Tarnix::Finalizers::RunPending();
}
