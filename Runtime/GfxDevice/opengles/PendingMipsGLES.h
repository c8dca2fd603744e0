#pragma once
// The render surfaces whose mipmaps are generated once rendering into them has ended: the frame
// buffer adds the auto-generating colour surfaces of each pass it begins and generates the
// earlier ones' first. One list per device; render thread only.

#include <vector>

class ApiGLES;
class TextureIdMapGLES;
struct RenderSurfaceBase;

class PendingMipsGLES
{
public:
    void Add(const RenderSurfaceBase* surface);
    // Every occurrence (the surface is being destroyed).
    void Remove(const RenderSurfaceBase* surface);
    // glGenerateMipmap for each listed surface's texture (those whose texture is gone are
    // skipped); the list is emptied.
    void Generate(ApiGLES& api, const TextureIdMapGLES& textures);
    bool IsEmpty() const { return m_Surfaces.empty(); }

private:
    std::vector<const RenderSurfaceBase*> m_Surfaces;
};
