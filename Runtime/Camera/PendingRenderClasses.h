#pragma once
// Material, ShaderVariantCollection and LightProbes as the settings' references see them until
// their classes are built: a class name for "PPtr<Material>", "PPtr<ShaderVariantCollection>"
// and "PPtr<LightProbes>" and nothing more. Nothing registers or creates them, so a reference
// to one stores and transfers its ID but resolves to null. The real classes replace this header.

#include "Runtime/BaseClasses/Object.h"

class Material : public Object
{
public:
    // Never registered (class ID 21).
    static const TypeRecord* GetTypeStatic();
};

class ShaderVariantCollection : public Object
{
public:
    // Never registered (class ID 200).
    static const TypeRecord* GetTypeStatic();
};

class LightProbes : public Object
{
public:
    // Never registered (class ID 258).
    static const TypeRecord* GetTypeStatic();
};
