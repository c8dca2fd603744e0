#pragma once
// KitSceneScripting: the script runtime a kit scene's writer runs the kit's classes on, started
// as the player starts it (every internal call bound, the engine's script images and the game's
// image with the kits' classes), with the script manager the data will store awoken over them
// and installed as the script manager, with a delayed-call manager of its own for the
// destruction the kit's script code defers (run when this goes) and a time manager at time 0
// for the wakes that read the engine's time (as the player's first frame does), and an input
// manager without input for those that read it. Once per
// process, after the object model started; the runtime's objects are collected as it goes.
// Main thread.

#include <string>

class DelayedCallManager;
class InputManager;
class MonoManager;
class TimeManager;

class KitSceneScripting
{
public:
    KitSceneScripting() = default;
    KitSceneScripting(const KitSceneScripting&) = delete;
    KitSceneScripting& operator=(const KitSceneScripting&) = delete;
    ~KitSceneScripting();

    // manager lists the assemblies to open; it must outlive this object. False with error when
    // the runtime or the manager cannot start.
    bool Start(MonoManager& manager, std::string& error);

private:
    MonoManager* m_Manager = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
    TimeManager* m_Time = nullptr;
    InputManager* m_Input = nullptr;
};
