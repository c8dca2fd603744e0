#pragma once
// TextAsset: text or binary data shipped with the game ("m_Script": any bytes, zeros included,
// with an explicit length). The script asset MonoScript derives from it.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class TextAsset : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
    TRELM_DECLARE_SERIALIZE(TextAsset)
public:
    explicit TextAsset(MemLabelId label);

    // Replaces the content with a copy of text.
    void SetScriptText(const core::string& text);
    const core::string& GetScriptText() const { return m_Script; }
    // A new managed byte[] with every byte of the content; null when the core library's Byte
    // class is not known yet or the content is too long for an array.
    ScriptingArrayPtr GetBytesAsManagedArray() const;

protected:
    ~TextAsset() override {}

    core::string m_Script;
};
