#pragma once
// UIDebug: the kit's small on-screen console: the last 21 lines logged in play mode (outside it
// they go to the engine's log) and, while raycast debugging is on, the event camera's scheme,
// hovered, selected and controller objects and its input count and flags. It makes its one
// object on the first line or switch in play mode, kept across scene loads.
// "Oxbel/Internal/Debug". Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
struct Bounds;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class UIDebug : public TE::MonoBehaviour
{
    TARNIX_CLASS(UIDebug, TE::MonoBehaviour)
public:
    static bool GetDebugRaycast() { return debugRaycast; }
    // On in play mode, the overlay is made.
    static void SetDebugRaycast(bool value);
    static void CreateInstance();
    static void Log(Tarnix::String* text);
    // The values' texts joined by ", ".
    static void Log(Tarnix::ArrayOf<Tarnix::Object*>* values);
    // Each piece between line feeds, empty ones too.
    static void LogLines(Tarnix::String* text);
    static void Clear();
    // The x-y outline at the centre's depth, in red.
    static void DrawBounds(TE::Bounds bounds);
    void OnGUI();

    static void Cctor();
    static inline bool debugRaycast = false;
    static inline Tarnix::List<Tarnix::String*>* lines = nullptr;
    static inline UIDebug* instance = nullptr;
};

void RegisterUIDebug(Tarnix::Image* game);
} // namespace Oxbel
