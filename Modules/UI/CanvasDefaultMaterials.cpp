/*
 * Hands out the two built-in UI materials, each made from its named shader on first request and
 * then held in a file-level pointer that later requests reuse.
 */
#include "Modules/UI/Canvas.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    PPtr<Material> s_DefaultMaterial;
    PPtr<Material> s_ETC1SupportedMaterial;
}

namespace UI
{
    Material* Canvas::GetDefaultCanvasMaterial()
    {
        return Material::GetOrMakeKeptMaterial(s_DefaultMaterial, "UI/Default", "Default UI Material");
    }

    Material* Canvas::GetETC1SupportedCanvasMaterial()
    {
        return Material::GetOrMakeKeptMaterial(s_ETC1SupportedMaterial, "UI/DefaultETC1", "ETC1 Supported UI Material");
    }
}
