#pragma once
// GameManager: the base of the engine's settings and service objects kept in the manager table.
// GlobalGameManager: loaded once from "globalgamemanagers" (slots 0-19). LevelGameManager:
// belongs to the loaded scene (slots 20-23). Both are named after their class.

#include "Runtime/BaseClasses/ObjectDefines.h"

class GameManager : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(GameManager, Object)
public:
    explicit GameManager(MemLabelId label) : Object(label) {}

    // Managers answer true; no manager overrides these three.
    virtual bool IsGameManager() const { return true; }
    virtual void OnManagerLoaded() {}
    virtual void OnManagerUnloading() {}
    // False when the manager refused its stored data while reading it (data of an incompatible
    // version): the global-manager loader then fails as for a missing manager.
    virtual bool IsLoadAccepted() const { return true; }

    // Empties every manager-table slot that holds this manager.
    void CleanupOnUnregister() override;
};

class GlobalGameManager : public GameManager
{
    TRELM_DECLARE_OBJECT_CLASS(GlobalGameManager, GameManager)
public:
    explicit GlobalGameManager(MemLabelId label) : GameManager(label) {}
    // The class name of the object's runtime type.
    const char* GetName() const override;
};

class LevelGameManager : public GameManager
{
    TRELM_DECLARE_OBJECT_CLASS(LevelGameManager, GameManager)
public:
    explicit LevelGameManager(MemLabelId label) : GameManager(label) {}
    const char* GetName() const override;
};
