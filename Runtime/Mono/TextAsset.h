#pragma once
// TextAsset: text or binary data shipped with the game ("m_Script": any bytes, zeros included,
// with an explicit length). The script asset MonoScript derives from it.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"

class TextAsset : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
    TRELM_DECLARE_SERIALIZE(TextAsset)
public:
    explicit TextAsset(MemLabelId label);

    // Replaces the content with a copy of text.
    void SetScriptText(const core::string& text);
    const core::string& GetScriptText() const { return m_Script; }

protected:
    ~TextAsset() override {}

    core::string m_Script;
};
