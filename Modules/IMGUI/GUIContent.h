#pragma once
// GUIContent: the native form of a script GUIContent (text, tooltip, image). Script contents
// are converted into one of four static natives used in rotation, so up to four converted
// contents stay valid at the same time. Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"
#include "Runtime/Utilities/TextUtil.h"

#include <cstdint>

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    int32_t m_Image = 0; // instance ID of a texture, 0 = none

    GUIContent() : m_Text(kMemEditorGui), m_Tooltip(kMemEditorGui) {}
    // Reads "m_Text", "m_Image" and "m_Tooltip" of the script object into this content. A null
    // object gives the empty content with the warning "GUIContent is null. Use GUIContent.none.".
    void AssignFromScripting(ScriptingObjectPtr content);

    // The next of the four rotating contents, filled from the script object.
    static GUIContent& FromScripting(ScriptingObjectPtr content);
    // Frees the rotating contents' texts (module stop).
    static void ReleaseTemporaries();
};
