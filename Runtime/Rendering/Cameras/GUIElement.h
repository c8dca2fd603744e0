#pragma once
// GUIElement (class 133): the abstract screen-space element a camera's GUI layer draws in order
// of its local z and hit-tests. While enabled and active an element is in the element registry,
// which the GUILayer class creates and frees; registering and leaving only queue the change,
// which the next draw or hit test applies. Main thread.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ShaderPassContext;

class GUIElement : public Behaviour
{
    TRELM_DECLARE_OBJECT_CLASS(GUIElement, Behaviour)
public:
    static constexpr int32_t kClassID = 133;

    explicit GUIElement(MemLabelId label) : Behaviour(label) {}

    static void RegisterClass(const char* module);

    // viewport: the camera's pixel rect (x, y, width, height).
    virtual void RenderGUIElement(const Rectf& viewport, ShaderPassContext& context) = 0;
    // The element's rect on screen, in pixels.
    virtual Rectf GetScreenRect(const Rectf& viewport) = 0;

    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~GUIElement() override {}
};

// The registered elements in instance-ID order, the pending changes applied first; empty while
// there is no registry.
void GetRegisteredGUIElements(dynamic_array<int32_t>& ids);
// The queued additions and removals, in order.
void ApplyPendingGUIElements();

void CreateGUIElementRegistry();
void DestroyGUIElementRegistry();
bool HasGUIElementRegistry();
