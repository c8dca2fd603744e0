#pragma once
// What a font asks of the text meshes when its texture was rebuilt: their refresh. The text
// rendering module installs it when it loads. Main thread.

namespace TextRendering
{
struct FontTextureHooks
{
    // Called once per rebuild; null: nothing to refresh.
    void (*textureRebuilt)() = nullptr;
};

void SetFontTextureHooks(const FontTextureHooks& hooks);
}
