/*
 * Constructs a style; only the name needs an explicit memory label.
 */
#include "Modules/IMGUI/GUIStyle.h"

GUIStyle::GUIStyle()
    : m_Name(kMemString)
{
}
