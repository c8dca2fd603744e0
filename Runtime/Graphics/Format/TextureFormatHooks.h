#pragma once
// What the texture formats ask the player settings, which sit above them: the settings install
// it at their class initialisation. Any thread.

struct TextureFormatHooks
{
    // The active colour space: 0 gamma, 1 linear, -1 no settings (also without the hook).
    int (*activeColorSpace)() = nullptr;
};

void SetTextureFormatHooks(const TextureFormatHooks& hooks);
