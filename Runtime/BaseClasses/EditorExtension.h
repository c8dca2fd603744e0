#pragma once
// EditorExtension: the common base of assets, game objects and components. It adds nothing in
// the player; it exists so the class chain and the class IDs match stored data.

#include "Runtime/BaseClasses/ObjectDefines.h"

class EditorExtension : public Object
{
    TRELM_DECLARE_OBJECT_CLASS(EditorExtension, Object)
public:
    explicit EditorExtension(MemLabelId label) : Object(label) {}

protected:
    ~EditorExtension() override {}
};
