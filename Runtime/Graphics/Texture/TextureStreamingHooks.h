#pragma once
// The texture streaming manager's calls from the 2-D texture's load and destroy paths; the
// manager (above the texture classes) installs them. Main thread.

class Texture2D;

struct TextureStreamingHooks
{
    // Takes a loaded texture in; the level its pixels load from (0: all of them).
    int (*addTexture)(Texture2D& texture) = nullptr;
    void (*removeTexture)(Texture2D& texture) = nullptr;
};

void SetTextureStreamingHooks(const TextureStreamingHooks& hooks);
const TextureStreamingHooks& GetTextureStreamingHooks();
