#pragma once
// NamedObject: the base of assets, which carry a name ("m_Name"). The name is an interned
// constant string, empty after construction; a short one that is no common string is kept in
// the object itself instead, so that an asset read from a file needs no block for its name.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class NamedObject : public EditorExtension
{
    TRELM_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)
    TRELM_DECLARE_SERIALIZE(NamedObject)
public:
    explicit NamedObject(MemLabelId label);

    const char* GetName() const override { return m_Name.c_str() != nullptr ? m_Name.c_str() : m_ShortName; }
    // Stores the text under the object's own label when it differs from the current name.
    void SetName(const char* name) override;

protected:
    ~NamedObject() override {}

private:
    // text may lie in the current name.
    void AssignName(const char* text, size_t length);

    // Null while the name is in m_ShortName; else a common text or a heap copy.
    ConstantString m_Name;
    char m_ShortName[16] = {};
};
