#pragma once
// Sprite, ShaderVariantCollection and LightProbes as the settings' and shaders' references see
// them until their classes are built: a class name for "PPtr<Sprite>",
// "PPtr<ShaderVariantCollection>" and "PPtr<LightProbes>" and nothing more. The texture classes
// are built (Runtime/Graphics/Texture); this header still brings them to its includers.
// Nothing registers or creates them, so a reference to one stores and transfers its ID but
// always resolves to null. The real classes replace this header.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

class Sprite : public Object
{
public:
    // Never registered (class ID 213).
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
