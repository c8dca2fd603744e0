#pragma once
// What the texture formats ask the player settings, which sit above them: the settings install
// it at their class initialisation. Any thread.

#include "Runtime/Graphics/Format/ColorSpace.h"

struct TextureFormatHooks
{
    // The active colour space (Uninitialized without settings, and without the hook).
    ColorSpace (*activeColorSpace)() = nullptr;
};

void SetTextureFormatHooks(const TextureFormatHooks& hooks);
