/*
 * Carries the GUI's viewport, matrices, quads and text to the graphics device. The viewport size
 * and projection are also handed to the GUI's own drawing state, and that happens even without a
 * device. Draws turn a texture ID and a material kind into objects at the moment of the call and
 * rely on the projection and clip matrix set before them. The renderer has no fields: its state
 * lives in the device, the pass context and the materials.
 */
#include "Modules/IMGUI/GUIDeviceRenderer.h"

#include "Modules/IMGUI/GUIMaterials.h"
#include "Modules/IMGUI/GUIRenderer.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Rendering/Cameras/GUITexture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace GUIDeviceRendererInternal
{
    int32_t GUIClipMatrixID()
    {
        // The name is looked up on the first call only, and later calls reuse the index.
        static const int32_t id = [] {
            FastPropertyName property;
            property.Init("trelm_GUIClipTextureMatrix");
            return property.index;
        }();
        return id;
    }

    Texture* ResolveTexture(int32_t textureID)
    {
        // ID 0 means the white texture, so a plain coloured quad needs no texture of its own. An
        // ID whose object is gone, or is not a texture, gives null.
        if (textureID == 0)
            return GetGUIWhiteTexture();
        Object* object = Object::IDToPointer(textureID);
        return object != nullptr && object->IsDerivedFrom(Texture::GetTypeStatic()) ? static_cast<Texture*>(object) : nullptr;
    }

    class GUIDeviceRenderer : public IGUIRenderer
    {
    public:
        void SetViewport(const RectInt& viewport) override
        {
            SetGUIScreenSize(float(viewport.width), float(viewport.height));
            if (IsGfxDeviceValid())
                GetGfxDevice().SetViewport(viewport);
        }

        void SetProjection(const Matrix4x4f& projection) override
        {
            // The GUI's drawing state takes the projection together with its inverse, so both are
            // set before the device check.
            Matrix4x4f inverse;
            Matrix4x4f::Invert_Full(projection, inverse);
            SetGUIMatrices(projection, inverse);
            if (!IsGfxDeviceValid())
                return;
            GfxDevice& device = GetGfxDevice();
            device.SetProjectionMatrix(projection);
            // With view and world at identity the projection alone maps GUI coordinates to the
            // device. The combined matrix is updated last, once all three are in place.
            device.SetViewMatrix(Matrix4x4f::identity);
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.UpdateViewProjectionMatrix();
        }

        // The programs read it with the global values of the pass context.
        void SetClipTextureMatrix(const Matrix4x4f& matrix) override
        {
            // With no pass context the matrix is dropped and not kept for a later one.
            if (ShaderPassContext* context = GetDefaultPassContextIfAny())
                context->m_Properties.SetMatrix(GUIClipMatrixID(), matrix, 0);
        }

        void DrawTexture(const GUITextureDraw& draw) override
        {
            if (!IsGfxDeviceValid())
                return;
            Texture* texture = ResolveTexture(draw.textureID);
            Material* material = GetGUIMaterial(draw.material);
            // A build without the GUI's shaders draws no GUI rather than logging every quad.
            if (material == nullptr)
                return;
            GUITextureBorders borders;
            borders.left = draw.borderLeft;
            borders.right = draw.borderRight;
            borders.top = draw.borderTop;
            borders.bottom = draw.borderBottom;
            DrawGUITextureWithBorders(draw.rect, texture, borders, draw.color, material, draw.pass);
        }

        // Every pass of the text material with the mesh moved to the point.
        void DrawText(TextRendering::TextMeshGenerator& generator, const Vector2f& point, int32_t fontTexture) override
        {
            TextRendering::ITextRendering* text = GetITextRendering();
            Material* material = GetGUIMaterial(kGUITextMaterial);
            // Nothing has been changed up to here, so a missing device, text module or material
            // leaves no state to undo.
            if (!IsGfxDeviceValid() || text == nullptr || material == nullptr)
                return;
            static const int32_t colorID = GetPropertyId("_Color");
            static const int32_t mainTextureID = GetPropertyId("_MainTex");
            // The material is shared between calls, so the tint is set on each one and no earlier
            // colour carries over.
            material->SetColor(colorID, ColorRGBAf(1, 1, 1, 1));
            if (Texture* texture = ResolveTexture(fontTexture))
                material->SetTexture(mainTextureID, texture);
            GfxDevice& device = GetGfxDevice();
            // Quads are drawn with the identity world matrix that SetProjection leaves, so the
            // present matrix is saved and put back after the last pass.
            const Matrix4x4f world = device.GetWorldMatrix();
            // The mesh is laid out around its anchor: moved to the point in world space, where
            // the programs look the clip up, so glyphs left of or above the anchor stay visible.
            Matrix4x4f translation;
            translation.SetTranslate(Vector3f(point.x, point.y, 0.0f));
            device.SetWorldMatrix(translation);
            ShaderPassContext& context = GetDefaultPassContext();
            const int passCount = material->GetPassCount();
            const int32_t materialCount = text->GetMaterialCount(generator);
            for (int pass = 0; pass < passCount; ++pass)
            {
                // A negative result means the pass could not be set. It is skipped and the
                // remaining passes still draw.
                if (material->SetPassWithShader(pass, context, 0) < 0)
                    continue;
                // One text can need several materials, and each of its parts is rendered under the
                // pass just set.
                for (int32_t m = 0; m < materialCount; ++m)
                    text->Render(generator, device, m);
            }
            device.SetWorldMatrix(world);
        }
    };
}

IGUIRenderer& GetGUIDeviceRenderer()
{
    // Built on the first call and kept until the process ends, so callers may hold the reference.
    static GUIDeviceRendererInternal::GUIDeviceRenderer s_Renderer;
    return s_Renderer;
}
