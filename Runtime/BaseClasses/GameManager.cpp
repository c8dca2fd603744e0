/*
 * Implements the three abstract manager base classes, takes a manager out of the manager table
 * before the base clean-up runs, and names managers after their runtime type.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GameManager)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(GlobalGameManager)
TRELM_IMPLEMENT_ABSTRACT_OBJECT_CLASS(LevelGameManager)

void GameManager::CleanupOnUnregister()
{
    // No early exit, since one manager may fill several slots.
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        if (GetManagerBySlot(slot) == this)
            SetManagerBySlot(slot, nullptr);
    }
    Super::CleanupOnUnregister();
}

const char* GlobalGameManager::GetName() const
{
    return GetType()->className;
}

const char* LevelGameManager::GetName() const
{
    return GetType()->className;
}
