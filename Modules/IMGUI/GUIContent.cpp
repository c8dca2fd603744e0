/*
 * Turns a script content object into a native one by finding its fields by name and reading the
 * references straight from the object's memory. FromScripting hands out rotating slots, allocated
 * on first use, so a returned reference keeps its content until the fourth call after it
 * overwrites the same slot.
 */
#include "Modules/IMGUI/GUIContent.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Modules/IMGUI/GUIContent"

namespace GUIContentInternal
{
    GUIContent* s_Temporaries[4] = {};
    int s_Next = 0;

    // The field's reference, read at its offset; null when the class has no such field.
    ScriptingObjectPtr ReadReferenceField(ScriptingObjectPtr object, const char* name)
    {
        ScriptingFieldPtr field = Scripting::FindField(Scripting::GetObjectClass(object), name);
        if (field == nullptr)
            return nullptr;
        ScriptingObjectPtr value;
        // The field's address is only a byte offset into the object, so the reference is copied
        // out as bytes.
        std::memcpy(&value, reinterpret_cast<const char*>(object) + Scripting::GetFieldOffset(field), sizeof(value));
        return value;
    }

    void AssignString(UTF16String& text, ScriptingObjectPtr value)
    {
        ScriptingStringPtr string = reinterpret_cast<ScriptingStringPtr>(value);
        // A missing field and a null script string both arrive here as null and give an empty
        // text.
        if (string == nullptr)
        {
            text = UTF16String(kMemEditorGui);
            return;
        }
        UTF16String borrowed(kMemEditorGui);
        borrowed.BorrowManagedString(Scripting::GetStringChars(string), Scripting::GetStringLength(string));
        text = borrowed;
    }
}

void GUIContent::AssignFromScripting(ScriptingObjectPtr content)
{
    // All three members are reset because the target may be a reused slot that still holds an
    // earlier content.
    if (content == nullptr)
    {
        TRELM_WARNING("GUIContent is null. Use GUIContent.none.");
        m_Text = UTF16String(kMemEditorGui);
        m_Tooltip = UTF16String(kMemEditorGui);
        m_Image = 0;
        return;
    }
    GUIContentInternal::AssignString(m_Text, GUIContentInternal::ReadReferenceField(content, "m_Text"));
    GUIContentInternal::AssignString(m_Tooltip, GUIContentInternal::ReadReferenceField(content, "m_Tooltip"));
    m_Image = Scripting::GetInstanceIDFromScriptWrapper(GUIContentInternal::ReadReferenceField(content, "m_Image"));
}

GUIContent& GUIContent::FromScripting(ScriptingObjectPtr content)
{
    GUIContent*& slot = GUIContentInternal::s_Temporaries[GUIContentInternal::s_Next];
    GUIContentInternal::s_Next = (GUIContentInternal::s_Next + 1) % 4;
    if (slot == nullptr)
        slot = new GUIContent();
    slot->AssignFromScripting(content);
    return *slot;
}

void GUIContent::ReleaseTemporaries()
{
    for (GUIContent*& slot : GUIContentInternal::s_Temporaries)
    {
        // References handed out by FromScripting dangle after this. The null left in the slot
        // makes the next use allocate again, whatever value s_Next has.
        delete slot;
        slot = nullptr;
    }
}
