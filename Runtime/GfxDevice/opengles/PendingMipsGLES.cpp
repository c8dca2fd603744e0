/*
 * Collects surfaces whose mip chains are due and generates them together, emptying the list each
 * time. The pointers are not owned, so a surface must be removed before it is destroyed.
 */
#include "Runtime/GfxDevice/opengles/PendingMipsGLES.h"

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/TextureIdMapGLES.h"

#include <algorithm>

void PendingMipsGLES::Add(const RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        m_Surfaces.push_back(surface);
}

void PendingMipsGLES::Remove(const RenderSurfaceBase* surface)
{
    // Takes out every entry for the surface, as Add does not filter duplicates.
    m_Surfaces.erase(std::remove(m_Surfaces.begin(), m_Surfaces.end(), surface), m_Surfaces.end());
}

void PendingMipsGLES::Generate(ApiGLES& api, const TextureIdMapGLES& textures)
{
    // Generating can reach nothing that adds to the list, but a copy keeps the walk simple.
    const std::vector<const RenderSurfaceBase*> surfaces = std::move(m_Surfaces);
    // A moved-from vector has no guaranteed content; clearing makes it empty.
    m_Surfaces.clear();
    for (const RenderSurfaceBase* surface : surfaces)
    {
        const TextureGLES* texture = surface->textureID != 0 ? textures.GetResource(surface->textureID) : nullptr;
        if (texture != nullptr && texture->name != 0)
            api.GenerateMipmaps(texture->name, texture->target);
    }
}
