#pragma once
// Flare as the lights' references see it until its class is built: a class name for
// "PPtr<Flare>" and nothing more. The texture classes (cube maps among
// them, Runtime/Graphics/Texture) and sprites (Runtime/2D/Common) are built; this header still
// brings them to its includers.
// Nothing registers or creates it, so a reference to one stores and transfers its ID but
// always resolves to null. The real class replaces this header.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

class Flare : public Object
{
public:
    // Never registered (class ID 121).
    static const TypeRecord* GetTypeStatic();
};
