#pragma once
// Texture, Texture2D, Sprite, ShaderVariantCollection and LightProbes as the settings' and
// shaders' references see them until their classes are built: a class name for "PPtr<Texture>",
// "PPtr<Texture2D>", "PPtr<Sprite>", "PPtr<ShaderVariantCollection>" and "PPtr<LightProbes>"
// and nothing more.
// Nothing registers or creates them, so a reference to one stores and transfers its ID but
// always resolves to null. The real classes replace this header.

#include "Runtime/BaseClasses/Object.h"

class Texture : public Object
{
public:
    // Never registered (class ID 27).
    static const TypeRecord* GetTypeStatic();
};

class Texture2D : public Object
{
public:
    // Never registered (class ID 28): derives from nothing a live object could be.
    static const TypeRecord* GetTypeStatic();
};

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
