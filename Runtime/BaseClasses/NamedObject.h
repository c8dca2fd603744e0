#pragma once
// NamedObject: the base of assets, which carry a name ("m_Name"), empty after construction
// (ObjectName: a short one inside the object, else a constant string).

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectName.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

class NamedObject : public EditorExtension
{
    TRELM_DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)
    TRELM_DECLARE_SERIALIZE(NamedObject)
public:
    explicit NamedObject(MemLabelId label);

    const char* GetName() const override { return m_Name.c_str(); }
    // Stores the text under the object's own label when it differs from the current name.
    void SetName(const char* name) override;

protected:
    ~NamedObject() override {}

private:
    ObjectName m_Name;
};
