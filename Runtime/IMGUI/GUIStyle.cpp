/*
 * Shrinks a rectangle by its edge offsets and builds a style whose name uses the string label.
 */
#include "Runtime/IMGUI/GUIStyle.h"

Rectf RectOffset::Remove(const Rectf& rect) const
{
    const float x = rect.x + float(m_Left);
    const float y = rect.y + float(m_Top);
    return Rectf(x, y, (rect.x + rect.width - float(m_Right)) - x, (rect.y + rect.height - float(m_Bottom)) - y);
}

GUIStyle::GUIStyle()
    : m_Name(kMemString)
{
}
