#pragma once
// The scene loads a network session starts and polls: the engine's scene manager (an
// asynchronous single-mode load by name, its done flag and its held activation) unless a test
// put in loads of its own. A load is the script object the starter answered; the manager keeps
// it while it polls. Main thread.
namespace Tarnix
{
class Object;
class String;
}

namespace TrelmEngine
{
namespace Networking
{
namespace SessionScenes
{
struct Loads
{
    // The name of the loaded scene at index 0.
    Tarnix::String* (*loadedSceneName)();
    // Null when the load does not start.
    Tarnix::Object* (*startLoad)(Tarnix::String* sceneName);
    bool (*isDone)(Tarnix::Object* load);
    void (*allowActivation)(Tarnix::Object* load);
};

// Null puts the engine's loads back.
void Use(const Loads* loads);
Tarnix::String* LoadedSceneName();
Tarnix::Object* StartLoad(Tarnix::String* sceneName);
bool IsDone(Tarnix::Object* load);
void AllowActivation(Tarnix::Object* load);
} // namespace SessionScenes
} // namespace Networking
} // namespace TrelmEngine
