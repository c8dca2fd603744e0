#pragma once
// Texture, Texture2D and Sprite as the settings' and shaders' references see them until the
// texture and sprite classes are built: a class name for "PPtr<Texture>", "PPtr<Texture2D>" and
// "PPtr<Sprite>" and nothing more.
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
