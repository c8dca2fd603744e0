#pragma once
// A single-sampled copy of the active multisampled colour target, for reads and grabs that GL
// cannot take from multisampled storage: made when the target needs an explicit resolve, filled
// from the read framebuffer (the active one) and bound as the read framebuffer; its surface, GL
// texture and texture identifier go when the holder does.

class GfxDeviceGLES;
struct RenderSurfaceGLES;

class ResolveTemporaryGLES
{
public:
    // formatSource: the surface the resolve is for (its float-ness decides with source's
    // whether a resolve is needed); null: source itself.
    ResolveTemporaryGLES(GfxDeviceGLES& device, RenderSurfaceGLES& source, const RenderSurfaceGLES* formatSource);
    ~ResolveTemporaryGLES();
    ResolveTemporaryGLES(const ResolveTemporaryGLES&) = delete;
    ResolveTemporaryGLES& operator=(const ResolveTemporaryGLES&) = delete;

    // Null when no resolve was needed (or its surface could not be made).
    RenderSurfaceGLES* Get() const { return m_Surface; }

private:
    void Release();

    GfxDeviceGLES& m_Device;
    RenderSurfaceGLES* m_Surface = nullptr;
};
