/*
 * Holds one borrowed renderer pointer; replacing it never deletes the previous renderer.
 */
#include "Modules/IMGUI/GUIRenderer.h"

namespace
{
    IGUIRenderer* s_GUIRenderer = nullptr;
}

IGUIRenderer* GetGUIRenderer()
{
    return s_GUIRenderer;
}

void SetGUIRenderer(IGUIRenderer* renderer)
{
    s_GUIRenderer = renderer;
}
