/*
 * Owns the four frame managers and binds each to the Behaviour slot it calls.
 * CreateBehaviourManagers must come before any accessor, and DestroyBehaviourManagers ends their
 * use. In between, each phase's Update hands its slot to the shared CommonUpdate, which does the
 * integration and the walk.
 */
#include "Runtime/GameCode/BehaviourManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Logging/LogTiers.h"

#include <cstdlib>

#define TRELM_LOG_SOURCE "Runtime/GameCode/BehaviourManager"

namespace
{
// These are non-null from creation to destruction, which is the state Checked tests.
BehaviourManager* s_BehaviourManager = nullptr;
FixedBehaviourManager* s_FixedBehaviourManager = nullptr;
LateBehaviourManager* s_LateBehaviourManager = nullptr;
UpdateManager* s_UpdateManager = nullptr;

// Gives the accessors one place to turn a null manager into a fatal message rather than a null
// reference.
template<class T>
T& Checked(T* manager)
{
    if (manager == nullptr)
    {
        TRELM_FATAL("Behaviour managers used before Behaviour's class initialisation");
    }
    return *manager;
}
}

void BehaviourManager::Update()
{
    // A pointer to a virtual member still dispatches virtually, so the subclass's override is what
    // runs.
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

void UpdateManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

BehaviourManager& GetBehaviourManager()
{
    return Checked(s_BehaviourManager);
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return Checked(s_FixedBehaviourManager);
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return Checked(s_LateBehaviourManager);
}

UpdateManager& GetUpdateManager()
{
    return Checked(s_UpdateManager);
}

void CreateBehaviourManagers()
{
    s_BehaviourManager = TRELM_NEW(BehaviourManager, kMemNewDelete)();
    s_FixedBehaviourManager = TRELM_NEW(FixedBehaviourManager, kMemNewDelete)();
    s_LateBehaviourManager = TRELM_NEW(LateBehaviourManager, kMemNewDelete)();
    s_UpdateManager = TRELM_NEW(UpdateManager, kMemNewDelete)();
}

void DestroyBehaviourManagers()
{
    // The base destructor unlinks behaviours that are still registered, so their nodes keep no
    // pointer into the deleted lists.
    TRELM_DELETE(s_BehaviourManager, kMemNewDelete);
    TRELM_DELETE(s_FixedBehaviourManager, kMemNewDelete);
    TRELM_DELETE(s_LateBehaviourManager, kMemNewDelete);
    TRELM_DELETE(s_UpdateManager, kMemNewDelete);
    // Null pointers make a later accessor call end in Checked's fatal message.
    s_BehaviourManager = nullptr;
    s_FixedBehaviourManager = nullptr;
    s_LateBehaviourManager = nullptr;
    s_UpdateManager = nullptr;
}
