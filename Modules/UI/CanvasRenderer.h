#pragma once
// UI::CanvasRenderer: the component that hands one object's geometry, materials and textures
// to its canvas. Here: its stored form; taking geometry and writing its slot come with the
// canvas update.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Serialize/SerializeDeclaration.h"

namespace UI
{
    class CanvasRenderer : public Trelm::Component
    {
        TRELM_DECLARE_OBJECT_CLASS(CanvasRenderer, Trelm::Component)
        TRELM_DECLARE_SERIALIZE(CanvasRenderer)
    public:
        explicit CanvasRenderer(MemLabelId label);

        // Drop the geometry from batching when all its vertex colours are transparent.
        bool GetCullTransparentMesh() const { return m_CullTransparentMesh; }
        void SetCullTransparentMesh(bool value) { m_CullTransparentMesh = value; }

    protected:
        ~CanvasRenderer() override = default;

    private:
        bool m_CullTransparentMesh;
    };
}
