/*
 * Connects the rest of the engine to the text rendering module through ITextRendering. Callers
 * name fonts by instance ID, get a cached TextMeshGenerator for a text and its settings, and hand
 * that generator back for cursor, selection, bounds and drawing calls. Loading publishes the one
 * module object and hooks the text-mesh cache to scene loads, font texture rebuilds and graphics
 * resets; unloading undoes this, except for the scene-load callback. A collection once a frame
 * drops entries that have not been asked for in time.
 */
#include "Modules/TextRendering/TextRenderingModule.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/Public/FontTextureHooks.h"
#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/Public/TextMeshGenerator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace TextRendering
{
namespace
{
    // Holds no state of its own: the cache behind it is static, and each call resolves its font
    // again, so a font destroyed between two calls is noticed.
    class TextRenderingModule : public ITextRendering
    {
    public:
        TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, int32_t length, int32_t font, int32_t anchor, TextAlignment alignment,
            bool richText, bool pixelCorrect, ColorRGBA32 color, int32_t fontSize, float width, float tabSize, float lineSpacing,
            float pixelsPerUnit, int32_t style, int32_t maxAge) override
        {
            TextMeshSettings settings;
            settings.anchor = anchor;
            settings.alignment = alignment;
            settings.richText = richText;
            settings.pixelCorrect = pixelCorrect;
            settings.color = color;
            settings.fontSize = fontSize;
            settings.width = width;
            settings.tabSize = tabSize;
            settings.lineSpacing = lineSpacing;
            settings.pixelsPerUnit = pixelsPerUnit;
            settings.style = style;
            settings.maxAge = maxAge;
            // A font that is gone is no reason to draw in another one.
            Font* resolved = PPtr<Font>(font);
            // ID 0 means that no font was named and goes on to Get as null. Any other ID that
            // resolves to nothing ends here, so callers must be ready for a null generator.
            if (font != 0 && resolved == nullptr)
                return nullptr;
            return TextMeshGenerator::Get(text, length, resolved, settings);
        }
        Vector2f GetCursorPixelPosition(TextMeshGenerator& generator, const Rectf& rect, int32_t index) override
        {
            return generator.GetCursorPosition(rect, index);
        }
        int32_t GetCursorStringIndex(TextMeshGenerator& generator, const Rectf& rect, const Vector2f& point) override
        {
            return generator.GetCursorIndexAtPosition(rect, point);
        }
        void FlushTextMeshCache() override { TextMeshGenerator::FlushCache(); }
        int32_t GetCharacterIndexAtWidth(int32_t font, const uint16_t* text, int32_t length, int32_t size, int32_t style, float width) override
        {
            Font* resolved = PPtr<Font>(font);
            // A font that is gone gives index 0, as if no character fitted into the width.
            return resolved != nullptr ? resolved->GetImpl().GetCharacterIndexAtWidth(text, length, size, style, width) : 0;
        }
        core::string GetSelectedText(TextMeshGenerator& generator, int32_t start, int32_t end) override
        {
            return generator.GetSelectedText(start, end);
        }
        dynamic_array<Rectf> GetLinkRects(TextMeshGenerator& generator, const Rectf& rect) override
        {
            return generator.GetLinkRects(rect);
        }
        Rectf GetBounds(const TextMeshGenerator& generator) override { return generator.GetBounds(); }
        int32_t GetAnchor(const TextMeshGenerator& generator) override { return generator.GetAnchor(); }
        int32_t GetFontTexture(const TextMeshGenerator& generator) override
        {
            // The generator gives only its font's ID, so the font may have gone since the layout;
            // the texture ID is then 0.
            Font* font = PPtr<Font>(generator.GetFontInstanceID());
            return font != nullptr ? font->GetTexture() : 0;
        }
        int32_t GetMaterialCount(const TextMeshGenerator& generator) override { return generator.GetMaterialCount(); }
        void Render(TextMeshGenerator& generator, GfxDevice& device, int32_t material) override { generator.Render(device, material); }
        bool GetFontMetrics(int32_t font, int32_t& fontSize, float& lineSpacing) override
        {
            Font* resolved = PPtr<Font>(font);
            // On false neither output has been written, so callers must not read them.
            if (resolved == nullptr)
                return false;
            fontSize = resolved->GetFontSize();
            lineSpacing = resolved->GetLineSpacing();
            return true;
        }
        int32_t GetBuiltinFont() override
        {
            Font* font = Font::GetDefault();
            return font != nullptr ? font->GetInstanceID() : 0;
        }
    };

    // Not null exactly while the module is loaded; loading and unloading both test it, so
    // repeating either does nothing.
    TextRenderingModule* s_Module = nullptr;
}
}

void LoadTextRenderingModule()
{
    using namespace TextRendering;
    // Without this a second load would register the graphics callbacks twice and replace the
    // module object without deleting it.
    if (s_Module != nullptr)
        return;
    s_Module = TRELM_NEW(TextRenderingModule, kMemFont)();
    SetITextRendering(s_Module);
    // A rebuilt texture moves glyphs, which makes the texture coordinates of laid-out meshes
    // stale; the hook has every text mesh laid out again.
    SetFontTextureHooks({&TextMesh::ReapplyAll});
    // Loaded scenes may bring fonts: laid-out strings start over. Kept once across reloads.
    CallbackArrayRef<> levelLoaded = GlobalCallbacks::Get().LevelLoaded();
    // Unloading leaves this callback in place, so after a reload it is already there and must not
    // be added again.
    if (!levelLoaded.IsRegistered(&TextMeshGenerator::FlushCache))
        levelLoaded.Register(&TextMeshGenerator::FlushCache);
    // Font textures are reset in the first phase and the cache is flushed in the second, so that
    // no entry made in between keeps coordinates from before the reset.
    GlobalCallbacks::Get().GfxResourcesReset().Register(&ResetAllFontTextures);
    GlobalCallbacks::Get().GfxResourcesResetDone().Register(&TextMeshGenerator::FlushCache);
}

void UnloadTextRenderingModule()
{
    using namespace TextRendering;
    if (s_Module == nullptr)
        return;
    GlobalCallbacks::Get().GfxResourcesReset().Unregister(&ResetAllFontTextures);
    GlobalCallbacks::Get().GfxResourcesResetDone().Unregister(&TextMeshGenerator::FlushCache);
    SetFontTextureHooks({});
    // The interface is withdrawn before its object is deleted, so GetITextRendering never hands
    // out a dangling pointer.
    SetITextRendering(nullptr);
    // The label has to be the one the object was allocated with.
    TRELM_DELETE(s_Module, kMemFont);
    s_Module = nullptr;
    // Needs no module object, as the cache is static; it also drops entries that were made
    // directly through TextMeshGenerator.
    TextMeshGenerator::FlushCache();
}

void CollectTextMeshes(const ModuleFrame&)
{
    TextRendering::TextMeshGenerator::GarbageCollect();
}
