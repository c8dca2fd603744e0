#pragma once
// LightProbes and Flare as the settings' and lights' references see them until their classes
// are built: a class name for "PPtr<LightProbes>" and "PPtr<Flare>" and nothing more. The texture classes (cube maps among
// them, Runtime/Graphics/Texture) and sprites (Runtime/2D/Common) are built; this header still
// brings them to its includers.
// Nothing registers or creates them, so a reference to one stores and transfers its ID but
// always resolves to null. The real classes replace this header.

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

class LightProbes : public Object
{
public:
    // Never registered (class ID 258).
    static const TypeRecord* GetTypeStatic();
};

class Flare : public Object
{
public:
    // Never registered (class ID 121).
    static const TypeRecord* GetTypeStatic();
};
