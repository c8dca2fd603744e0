#pragma once
// The frame managers. The player loop runs the fixed one in the fixed-step phase (only while its
// frame flag is set), the normal one in the update phase and the late one in the late-update
// phase. The UpdateManager exists beside them for native behaviours of its own kind; nothing is
// registered with it yet and nothing runs it. Reached through the Get... accessors, which are
// valid from Behaviour's class initialisation to its clean-up. Main thread only.

#include "Runtime/GameCode/BaseBehaviourManager.h"

// Calls Behaviour::Update.
class BehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::FixedUpdate.
class FixedBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::LateUpdate.
class LateBehaviourManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls Behaviour::Update.
class UpdateManager final : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();

// Behaviour's class initialisation and clean-up (engine start-up and shut-down).
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
