#pragma once
// Script classes of the rebuild tests, in "CanvasUITests": a rebuild element on a game object
// that records each call as "<label> <call>" (ScriptKitTest::Recorded) and can raise, unregister itself, queue another
// element or ask for a graphic rebuild from inside its rebuild; a clipping provider that records
// its cull.
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUITest
{
class RebuildRecorder : public CanvasUI::CanvasBehaviour
{
    TARNIX_CLASS(RebuildRecorder, CanvasUI::CanvasBehaviour)
public:
    void Rebuild(CanvasUI::RebuildPhase phase);
    void OnLayoutComplete();
    void OnGraphicUpdateComplete();

    // Kept apart from the object's name, which is gone with the object.
    Tarnix::String* label;
    // Raise InvalidOperationException in the Layout phase.
    bool raiseInLayout;
    // Unregister this element from inside the Layout phase.
    bool unregisterInLayout;
    // Ask for a graphic rebuild of this element from inside the PreRender phase.
    bool registerInRender;
    // Queued for layout from inside this element's Layout phase.
    RebuildRecorder* queueInLayout;
};

class ClipRecorder : public Tarnix::Object
{
    TARNIX_CLASS(ClipRecorder, Tarnix::Object)
public:
    void ApplyClipping();
};

void RegisterRebuildTestScripts(Tarnix::Image* game);
} // namespace CanvasUITest
