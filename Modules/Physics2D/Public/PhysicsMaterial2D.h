#pragma once
// PhysicsMaterial2D as the 2-D settings' default-material reference sees it until the material
// class is built: a class name for "PPtr<PhysicsMaterial2D>" and nothing more. Nothing
// registers or creates it, so the reference stores and transfers its ID but resolves to null.
// The real class replaces this header.

#include "Runtime/BaseClasses/Object.h"

class PhysicsMaterial2D : public Object
{
public:
    // Never registered (class ID 62).
    static const TypeRecord* GetTypeStatic();
};
