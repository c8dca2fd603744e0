/*
 * Shows a sprite as a UI graphic, with the override sprite taking precedence over the assigned
 * one. Setters compare first and mark as dirty what a change affects; OnPopulateMesh later picks a
 * mesh builder by image type. Layout sizes and border scaling go through one pixels-per-unit ratio
 * between sprite and canvas, and hit testing maps a screen point back to a sprite pixel to read
 * its alpha. Images whose sprite has no texture yet wait in a static list until a registered atlas
 * can bind to them, which marks them for a full redraw.
 */
#include "Scripts/Engine/UI/Image.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteAtlas.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"
#include "Scripts/Engine/UI/GraphicInterfaces.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/PropertyChange.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"
#include "Scripts/Engine/UIModule/CanvasRenderer.h"
#include "Scripts/Engine/UIModule/RectTransformUtility.h"

#include <string>

namespace CanvasUI
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using TE::Sprites::SpriteDataUtility;

namespace
{
TE::Vector2 SizeOf(TE::Sprite* sprite)
{
    // A missing or destroyed sprite counts as zero-sized, so SetSprite can compare sizes without a
    // special case.
    if (!IsAlive(sprite))
        return {0.0f, 0.0f};
    const TE::Rect rect = sprite->GetRect();
    return {rect.width, rect.height};
}

TE::Texture2D* TextureOf(TE::Sprite* sprite)
{
    // No sprite and a sprite without a texture both give null, so a change between them counts as
    // no texture change.
    return IsAlive(sprite) ? sprite->GetTexture() : nullptr;
}
} // namespace

void Image::Ctor()
{
    // These defaults are in place before the base constructor runs, so whatever it calls already
    // sees them.
    m_FillCenter = true;
    m_FillMethod = FillMethod::Radial360;
    m_FillAmount = 1.0f;
    m_FillClockwise = true;
    m_CachedReferencePixelsPerUnit = 100.0f;
    MaskedGraphic::Ctor();
    // Set after the base constructor so that this value stands whatever the base stored.
    useLegacyMeshGeneration = false;
}

TE::Sprite* Image::GetActiveSprite()
{
    // A destroyed override falls back to the assigned sprite. That one may itself be null or
    // destroyed, so callers test the result with IsAlive.
    return IsAlive(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

void Image::SetSprite(TE::Sprite* value)
{
    // Works out what the change can leave alone before MarkAllDirty runs. Two sprites of 64 by 64
    // from one atlas texture set both skip flags, so swapping animation frames need not redo
    // layout or material.
    if (IsAlive(m_Sprite))
    {
        if (m_Sprite == value)
            return;
        const TE::Vector2 oldSize = SizeOf(m_Sprite), newSize = SizeOf(value);
        m_SkipLayoutUpdate = oldSize.x == newSize.x && oldSize.y == newSize.y;
        m_SkipMaterialUpdate = m_Sprite->GetTexture() == TextureOf(value);
    }
    else if (value != nullptr)
    {
        // There was no live sprite before, so the old size counts as zero and the old texture as
        // none. If the new value is null as well, nothing visible changes and the method returns
        // without marking anything.
        m_SkipLayoutUpdate = SizeOf(value) == TE::Vector2{0.0f, 0.0f};
        m_SkipMaterialUpdate = TextureOf(value) == nullptr;
    }
    else
        return;
    // The reference is stored through the collector so that it learns of it; a plain assignment
    // would bypass that.
    Collector::StoreReference(&m_Sprite, value);
    MarkAllDirty();
    // Must follow the store, since it looks at the sprite that is active now.
    TrackTexturelessSprite();
}

void Image::SetOverrideSprite(TE::Sprite* value)
{
    // The comparison is by reference. Unlike SetSprite, this works out no skip flags of its own.
    if (!PropertyChange::SetReferenceIfChanged(m_OverrideSprite, value))
        return;
    MarkAllDirty();
    TrackTexturelessSprite();
}

void Image::SetType(ImageType value)
{
    if (PropertyChange::SetValueIfChanged(m_Type, value))
        MarkVerticesDirty();
}

void Image::SetPreserveAspect(bool value)
{
    if (PropertyChange::SetValueIfChanged(m_PreserveAspect, value))
        MarkVerticesDirty();
}

void Image::SetFillCenter(bool value)
{
    if (PropertyChange::SetValueIfChanged(m_FillCenter, value))
        MarkVerticesDirty();
}

void Image::SetFillMethod(FillMethod value)
{
    if (!PropertyChange::SetValueIfChanged(m_FillMethod, value))
        return;
    MarkVerticesDirty();
    // The meaning and range of the origin depend on the method: 0 to 1 for horizontal and
    // vertical, 0 to 3 otherwise. An origin of 3 kept from a radial fill would be out of range for
    // a horizontal one.
    m_FillOrigin = 0;
}

void Image::SetFillAmount(float value)
{
    // Clamped before the comparison, so setting 1.5 on a full image changes nothing and causes no
    // rebuild.
    if (PropertyChange::SetValueIfChanged(m_FillAmount, TE::Mathf::Clamp01(value)))
        MarkVerticesDirty();
}

void Image::SetFillClockwise(bool value)
{
    if (PropertyChange::SetValueIfChanged(m_FillClockwise, value))
        MarkVerticesDirty();
}

void Image::SetFillOrigin(int32_t value)
{
    if (PropertyChange::SetValueIfChanged(m_FillOrigin, value))
        MarkVerticesDirty();
}

void Image::SetUseSpriteMesh(bool value)
{
    // OnPopulateMesh reads this flag only for the Simple type.
    if (PropertyChange::SetValueIfChanged(m_UseSpriteMesh, value))
        MarkVerticesDirty();
}

float Image::GetPixelsPerUnit()
{
    TE::Sprite* sprite = GetActiveSprite();
    const float spritePixels = IsAlive(sprite) ? sprite->GetPixelsPerUnit() : 100.0f;
    // The getter also refreshes the cached canvas value. Without a live canvas the last cached
    // value is used.
    if (TE::Canvas* canvas = GetCanvas(); IsAlive(canvas))
        m_CachedReferencePixelsPerUnit = canvas->GetReferencePixelsPerUnit();
    // A sprite at 200 pixels per unit on a canvas at 100 gives 2, so 64 sprite pixels measure 32
    // canvas units.
    return spritePixels / m_CachedReferencePixelsPerUnit;
}

bool Image::GetHasBorder()
{
    TE::Sprite* sprite = GetActiveSprite();
    // The squared length is above zero as soon as one of the four borders is not zero.
    return IsAlive(sprite) && sprite->GetBorder().GetSqrMagnitude() > 0.0f;
}

TE::Material* Image::DefaultAlphaSplitMaterial()
{
    // Fetched on first use and shared by all images; fetched again if the material has been
    // destroyed.
    if (!IsAlive(s_DefaultAlphaSplitMaterial))
        Collector::StoreReference(&s_DefaultAlphaSplitMaterial, TE::Canvas::GetETC1SupportedCanvasMaterial());
    return s_DefaultAlphaSplitMaterial;
}

TE::Material* Image::GetMaterial()
{
    // An explicitly assigned material wins even when the sprite keeps its alpha in a separate
    // texture. Only without one does the sprite decide between the alpha-split and the default
    // material.
    if (IsAlive(m_Material))
        return m_Material;
    TE::Sprite* sprite = GetActiveSprite();
    if (IsAlive(sprite) && sprite->GetAssociatedAlphaSplitTexture() != nullptr)
        return DefaultAlphaSplitMaterial();
    return GetDefaultMaterial();
}

TE::Texture* Image::GetMainTexture()
{
    TE::Sprite* sprite = GetActiveSprite();
    // A live sprite's texture is returned even if it is null, so a sprite still waiting for its
    // atlas does not pick up the material's texture. The material and then the white texture serve
    // only images without a sprite.
    if (IsAlive(sprite))
        return sprite->GetTexture();
    TE::Material* material = GetMaterial();
    if (material != nullptr && material->GetMainTexture() != nullptr)
        return material->GetMainTexture();
    return s_WhiteTexture;
}

void Image::OnPopulateMesh(VertexHelper* vertices)
{
    // Without a sprite the base class draws its plain shape, whatever the image type.
    if (!IsAlive(GetActiveSprite()))
    {
        Graphic::OnPopulateMesh(vertices);
        return;
    }
    // Preserve-aspect is passed on only for simple and filled images; sliced and tiled ones are
    // built without it.
    switch (m_Type)
    {
    case ImageType::Simple:
        if (m_UseSpriteMesh)
            BuildSpriteShapeMesh(vertices, m_PreserveAspect);
        else
            BuildSimpleMesh(vertices, m_PreserveAspect);
        break;
    case ImageType::Sliced:
        BuildSlicedMesh(vertices);
        break;
    case ImageType::Tiled:
        BuildTiledMesh(vertices);
        break;
    case ImageType::Filled:
        BuildFilledMesh(vertices, m_PreserveAspect);
        break;
    }
}

void Image::ApplyMaterial()
{
    MaskedGraphic::ApplyMaterial();
    TE::Sprite* sprite = GetActiveSprite();
    if (!IsAlive(sprite))
    {
        // Clears the alpha texture that an earlier sprite may have left on the renderer.
        RequireCanvasRenderer()->SetAlphaTexture(nullptr);
        return;
    }
    if (TE::Texture2D* alpha = sprite->GetAssociatedAlphaSplitTexture(); alpha != nullptr)
        RequireCanvasRenderer()->SetAlphaTexture(alpha);
}

void Image::SnapToNativeSize()
{
    TE::Sprite* sprite = GetActiveSprite();
    if (!IsAlive(sprite))
        return;
    // Sprite pixels are turned into canvas units: 200 pixels at a ratio of 2 become 100 units.
    const float pixelsPerUnit = GetPixelsPerUnit();
    const TE::Rect rect = sprite->GetRect();
    TE::RectTransform* transform = GetRectTransform();
    // The anchors are brought together first so that the size delta is the whole size. With
    // separate anchors it would be added to the stretched size.
    transform->SetAnchorMax(transform->GetAnchorMin());
    transform->SetSizeDelta({rect.width / pixelsPerUnit, rect.height / pixelsPerUnit});
    MarkAllDirty();
}

void Image::ResetSkipFlags()
{
    // Withdraws the result of SetSprite's comparison, so that a later change is not judged by an
    // old one.
    m_SkipLayoutUpdate = false;
    m_SkipMaterialUpdate = false;
}

void Image::OnEnable()
{
    MaskedGraphic::OnEnable();
    // OnDisable takes the image off the waiting list, so an image whose sprite still lacks a
    // texture has to join again here.
    TrackTexturelessSprite();
}

void Image::OnDisable()
{
    MaskedGraphic::OnDisable();
    // m_Tracked says that the image joined the list at some time. RebindToAtlas does not clear it,
    // so the removal can also run for an image that has already left the list.
    if (m_Tracked)
        UntrackImage(this);
}

void Image::OnCanvasHierarchyChanged()
{
    MaskedGraphic::OnCanvasHierarchyChanged();
    TE::Canvas* canvas = GetCanvas();
    if (!IsAlive(canvas))
    {
        // Back to the constructor's default, so the ratio does not depend on a canvas the image
        // has left.
        m_CachedReferencePixelsPerUnit = 100.0f;
        return;
    }
    const float reference = canvas->GetReferencePixelsPerUnit();
    if (reference == m_CachedReferencePixelsPerUnit)
        return;
    m_CachedReferencePixelsPerUnit = reference;
    // Sliced and tiled images scale their borders by this ratio, so a new canvas value changes
    // their mesh even when the rect stays the same.
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
    {
        MarkVerticesDirty();
        MarkLayoutDirty();
    }
}

float Image::GetPreferredWidth()
{
    TE::Sprite* sprite = GetActiveSprite();
    if (!IsAlive(sprite))
        return 0.0f;
    // Sliced and tiled images can stretch or repeat their middle, so they ask only for the
    // sprite's minimum size. Other types ask for the full rect: 64 pixels at a ratio of 2 prefer
    // 32 units.
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return SpriteDataUtility::GetMinSize(sprite).x / GetPixelsPerUnit();
    return sprite->GetRect().width / GetPixelsPerUnit();
}

float Image::GetPreferredHeight()
{
    TE::Sprite* sprite = GetActiveSprite();
    if (!IsAlive(sprite))
        return 0.0f;
    // The same choice as for the width, on the y axis.
    if (m_Type == ImageType::Sliced || m_Type == ImageType::Tiled)
        return SpriteDataUtility::GetMinSize(sprite).y / GetPixelsPerUnit();
    return sprite->GetRect().height / GetPixelsPerUnit();
}

bool Image::AcceptsRaycastAt(TE::Vector2 screenPoint, TE::Camera* eventCamera)
{
    const float threshold = m_AlphaHitTestMinimumThreshold;
    // At 0 or below every point passes, and the texture is never read, so it need not be readable.
    if (threshold <= 0.0f)
        return true;
    // Alpha does not exceed 1, so no pixel could reach such a threshold.
    if (threshold > 1.0f)
        return false;
    TE::Sprite* sprite = GetActiveSprite();
    if (!IsAlive(sprite))
        return true;
    TE::Vector2 local;
    TE::RectTransform* transform = GetRectTransform();
    // The point has no position on the rect's plane, so it cannot hit the image.
    if (!TE::RectTransformUtility::ScreenPointToLocalPointInRectangle(transform, screenPoint, eventCamera, local))
        return false;
    const TE::Rect r = GetSnappedRect();
    const TE::Vector2 pivot = transform->GetPivot();
    // The local point is measured from the pivot; this moves the origin to the rect's lower left
    // corner. With width 200 and pivot 0.5, an x of -100 becomes 0.
    local.x += pivot.x * r.width;
    local.y += pivot.y * r.height;
    local = MapToSpritePixel(local, r);
    const TE::Rect t = sprite->GetTextureRect();
    TE::Texture2D* texture = sprite->GetTexture();
    // The sprite may be one part of a larger texture, so its offset there is added before scaling
    // to 0..1: offset 128 plus pixel 32 in a texture 512 wide gives 0.3125.
    const float u = (t.x + local.x) / static_cast<float>(texture->GetWidth());
    const float v = (t.y + local.y) / static_cast<float>(texture->GetHeight());
    try
    {
        // Reading a pixel raises an exception when the texture's data is not readable from
        // scripts; the handler below deals with that.
        return texture->GetPixelBilinear(u, v).a >= threshold;
    }
    catch (const Tarnix::ManagedException& e)
    {
        TE::TrelmException* unreadable = e.As<TE::TrelmException>();
        // Other kinds of managed exception are not about reading the texture and go on to the
        // caller.
        if (unreadable == nullptr)
            throw;
        std::string text = kUnreadableHitTestBefore;
        text += Tarnix::Utf8Of(unreadable->GetMessage());
        text += kUnreadableHitTestAfter;
        TE::Debug::LogError(Tarnix::String::New(text.c_str()), this);
        // The image counts as hit, so a texture that cannot be read leaves it clickable over its
        // whole rect. The error is logged on each such test.
        return true;
    }
}

TE::Vector2 Image::MapToSpritePixel(TE::Vector2 local, TE::Rect rect)
{
    // The sprite is used without a check, so the caller must have made sure that it is alive.
    TE::Sprite* sprite = GetActiveSprite();
    const TE::Rect spriteRect = sprite->GetRect();
    // The whole sprite is stretched over the rect, so one scale per axis is enough: x 100 in a
    // rect 200 wide maps to pixel 25 of a sprite 50 wide. Preserve-aspect plays no part in this
    // mapping.
    if (m_Type == ImageType::Simple || m_Type == ImageType::Filled)
        return {local.x * spriteRect.width / rect.width, local.y * spriteRect.height / rect.height};
    const TE::Vector4 border = sprite->GetBorder();
    // The borders are needed in two measures: border in sprite pixels, and adjusted in the rect's
    // units, fitted to the rect.
    const TE::Vector4 adjusted = AdjustBorders(border / GetPixelsPerUnit(), rect);
    const float rectSize[2] = {rect.width, rect.height};
    const float spriteSize[2] = {spriteRect.width, spriteRect.height};
    // x and z are the left and right borders, y and w the bottom and top ones, so index 0 handles
    // the width and index 1 the height.
    const float leading[2] = {border.x, border.y}, trailing[2] = {border.z, border.w};
    const float adjustedLeading[2] = {adjusted.x, adjusted.y}, adjustedTrailing[2] = {adjusted.z, adjusted.w};
    float point[2] = {local.x, local.y};
    for (int axis = 0; axis < 2; ++axis)
    {
        float& p = point[axis];
        // Inside the leading border the distance from the edge is used as the pixel position
        // unchanged.
        if (p <= adjustedLeading[axis])
            continue;
        if (rectSize[axis] - p <= adjustedTrailing[axis])
        {
            // The trailing border keeps its distance from the far edge: with rect 200 and sprite
            // 50, point 195 becomes pixel 45, 5 short of the end in both.
            p -= rectSize[axis] - spriteSize[axis];
            continue;
        }
        // Take rect 200, sprite 50 and borders of 10 in both measures. Sliced stretches the
        // middle: point 100 is halfway between 10 and 190, so it maps to pixel 25, halfway between
        // 10 and 40. Tiled repeats the 30 middle pixels instead: point 105 lies 95 past the
        // border, 95 modulo 30 is 5, and adding the border gives pixel 15.
        if (m_Type == ImageType::Sliced)
        {
            const float t = TE::Mathf::InverseLerp(adjustedLeading[axis], rectSize[axis] - adjustedTrailing[axis], p);
            p = TE::Mathf::Lerp(leading[axis], spriteSize[axis] - trailing[axis], t);
        }
        else
            p = TE::Mathf::Repeat(p - adjustedLeading[axis], spriteSize[axis] - leading[axis] - trailing[axis]) + leading[axis];
    }
    return {point[0], point[1]};
}

void Image::OnAfterDeserialize()
{
    // Loaded data bypasses the setters, so their rules are applied again here. Horizontal and
    // vertical fills have two origins, the other methods up to four. An origin out of range
    // becomes 0 and not the nearest valid one: 2 with a horizontal fill gives 0.
    const bool linear = m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical;
    if (m_FillOrigin < 0 || (linear && m_FillOrigin > 1) || m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = TE::Mathf::Clamp01(m_FillAmount);
}

void Image::TrackTexturelessSprite()
{
    TE::Sprite* sprite = GetActiveSprite();
    // A live sprite without a texture is taken to be waiting for its atlas. A missing sprite has
    // nothing to wait for and is not tracked.
    if (IsAlive(sprite) && sprite->GetTexture() == nullptr)
    {
        TrackImage(this);
        m_Tracked = true;
    }
}

Image::ImageList* Image::TrackedImages()
{
    // The list is created on first use and stored through the collector, since it is held by a
    // static field.
    if (s_TrackedImages == nullptr)
        Collector::StoreReference(&s_TrackedImages, ImageList::New());
    return s_TrackedImages;
}

void Image::TrackImage(Image* image)
{
    // The atlas callback is added once, when the first image needs it. The flag is set last, so if
    // adding the callback raises an exception, the next call tries again.
    if (!s_AtlasHandlerInstalled)
    {
        using Callback = TE::U2D::AtlasRegisteredCallback;
        // The target is null because RebindToAtlas is static. It is looked up by name and
        // parameter count, so RegisterImage must keep registering it under this name with one
        // parameter.
        auto* handler = static_cast<Callback*>(Tarnix::Delegate::Create(Callback::StaticClass(), nullptr, StaticClass()->FindOwnMethod("RebindToAtlas", 1)));
        TE::U2D::SpriteAtlasManager::AddOnAtlasRegistered(handler);
        s_AtlasHandlerInstalled = true;
    }
    TrackedImages()->Add(image);
}

void Image::UntrackImage(Image* image)
{
    TrackedImages()->Remove(image);
}

void Image::RebindToAtlas(TE::U2D::SpriteAtlas* atlas)
{
    ImageList* images = TrackedImages();
    // Runs from the end, so removing an entry does not shift those still to be visited.
    for (int32_t i = images->Count() - 1; i >= 0; --i)
    {
        // An image redrawn here may change the list: take each entry as it stands now.
        if (i >= images->Count())
            continue;
        Image* image = (*images)[i];
        // Tested inside the loop, so a null atlas raises the exception only if some image is
        // waiting.
        if (atlas == nullptr)
            Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), nullptr);
        // Images whose sprite belongs to another atlas stay in the list for a later call.
        if (!atlas->CanBindTo(image->GetActiveSprite()))
            continue;
        image->MarkAllDirty();
        // Marking the image may have changed the list, so the index is checked again; removing
        // blindly could drop a different image that is still waiting.
        if (i < images->Count() && (*images)[i] == image)
            images->RemoveAt(i);
    }
}

// Describes the class to the runtime. The parameter is the runtime's Tarnix::Image, while the
// unqualified name Image means this namespace's UI class, which hides the one brought in by the
// using directive.
void RegisterImage(Tarnix::Image* image)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using I = Image;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    constexpr uint16_t kVirtualAccessor = kVirtual | MethodAttributes::SpecialName;
    // For methods that are overridable but visible only to the class and its subclasses, such as
    // OnEnable and OnPopulateMesh.
    constexpr uint16_t kMessage = MethodAttributes::Family | MethodAttributes::Virtual;
    ClassBuilder<ImageType>(image, kNamespace, "ImageType");
    ClassBuilder<FillMethod>(image, kNamespace, "FillMethod");
    // The attribute on m_Sprite that carries a former name lets data saved under that name still
    // load. m_OverrideSprite, m_Tracked and the cached canvas value have no SerializeField: they
    // are run-time state and are not saved with the object. Attributes follow the member they
    // belong to, so keep each next to its Field or Method call.
    ClassBuilder<I>(image, kNamespace, "Image")
        .Interface<TE::ISerializationCallbackReceiver>()
        .Interface<ILayoutSizeSource>()
        .Interface<IRaycastLocationFilter>()
        .Field("m_Sprite", &I::m_Sprite, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .MemberAttribute([] { return TE::Serialization::FormerlySerializedAsAttribute::New(kFormerSprite); })
        .Field("m_OverrideSprite", &I::m_OverrideSprite, FieldAttributes::Private)
        .Field("m_Type", &I::m_Type, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_PreserveAspect", &I::m_PreserveAspect, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FillCenter", &I::m_FillCenter, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FillMethod", &I::m_FillMethod, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FillAmount", &I::m_FillAmount, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FillClockwise", &I::m_FillClockwise, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_FillOrigin", &I::m_FillOrigin, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_AlphaHitTestMinimumThreshold", &I::m_AlphaHitTestMinimumThreshold, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_Tracked", &I::m_Tracked, FieldAttributes::Private)
        .Field("m_UseSpriteMesh", &I::m_UseSpriteMesh, FieldAttributes::Private)
        .MemberAttribute<TE::SerializeField>()
        .Field("m_CachedReferencePixelsPerUnit", &I::m_CachedReferencePixelsPerUnit, FieldAttributes::Private)
        .Constructor<&I::Ctor>()
        .Method("get_sprite", &I::GetSprite, RH::kAccessor)
        .Method("set_sprite", &I::SetSprite, RH::kAccessor)
        .Method("get_overrideSprite", &I::GetOverrideSprite, RH::kAccessor)
        .Method("set_overrideSprite", &I::SetOverrideSprite, RH::kAccessor)
        .Method("get_activeSprite", &I::GetActiveSprite, RH::kAccessor)
        .Method("get_type", &I::GetType, RH::kAccessor)
        .Method("set_type", &I::SetType, RH::kAccessor)
        .Method("get_preserveAspect", &I::GetPreserveAspect, RH::kAccessor)
        .Method("set_preserveAspect", &I::SetPreserveAspect, RH::kAccessor)
        .Method("get_fillCenter", &I::GetFillCenter, RH::kAccessor)
        .Method("set_fillCenter", &I::SetFillCenter, RH::kAccessor)
        .Method("get_fillMethod", &I::GetFillMethod, RH::kAccessor)
        .Method("set_fillMethod", &I::SetFillMethod, RH::kAccessor)
        .Method("get_fillAmount", &I::GetFillAmount, RH::kAccessor)
        .Method("set_fillAmount", &I::SetFillAmount, RH::kAccessor)
        .Method("get_fillClockwise", &I::GetFillClockwise, RH::kAccessor)
        .Method("set_fillClockwise", &I::SetFillClockwise, RH::kAccessor)
        .Method("get_fillOrigin", &I::GetFillOrigin, RH::kAccessor)
        .Method("set_fillOrigin", &I::SetFillOrigin, RH::kAccessor)
        .Method("get_alphaHitTestMinimumThreshold", &I::GetAlphaHitTestMinimumThreshold, RH::kAccessor)
        .Method("set_alphaHitTestMinimumThreshold", &I::SetAlphaHitTestMinimumThreshold, RH::kAccessor)
        .Method("get_eventAlphaThreshold", &I::GetEventAlphaThreshold, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kEventAlphaThresholdObsolete); })
        .Method("set_eventAlphaThreshold", &I::SetEventAlphaThreshold, RH::kAccessor)
        .MemberAttribute([] { return ObsoleteAttribute::New(kEventAlphaThresholdObsolete); })
        .Method("get_useSpriteMesh", &I::GetUseSpriteMesh, RH::kAccessor)
        .Method("set_useSpriteMesh", &I::SetUseSpriteMesh, RH::kAccessor)
        .Method("get_pixelsPerUnit", &I::GetPixelsPerUnit, RH::kAccessor)
        .Method("get_hasBorder", &I::GetHasBorder, RH::kAccessor)
        .Method("get_material", &I::GetMaterial, kVirtualAccessor)
        .Method("get_mainTexture", &I::GetMainTexture, kVirtualAccessor)
        .Method("get_defaultAlphaSplitMaterial", &I::DefaultAlphaSplitMaterial, RH::kAccessor)
        .Method("OnPopulateMesh", RH::Member<I, void(VertexHelper*)>(&I::OnPopulateMesh), kMessage)
        .Method("ApplyMaterial", &I::ApplyMaterial, kMessage)
        .Method("SnapToNativeSize", &I::SnapToNativeSize, kVirtual)
        .Method("ResetSkipFlags", &I::ResetSkipFlags)
        .Method("OnEnable", &I::OnEnable, kMessage)
        .Method("OnDisable", &I::OnDisable, kMessage)
        .Method("OnCanvasHierarchyChanged", &I::OnCanvasHierarchyChanged, kMessage)
        .Method("CalculateInputHorizontal", &I::CalculateInputHorizontal, RH::kOverride)
        .Method("CalculateInputVertical", &I::CalculateInputVertical, RH::kOverride)
        .Method("get_minWidth", &I::GetMinWidth, RH::kOverride)
        .Method("get_preferredWidth", &I::GetPreferredWidth, RH::kOverride)
        .Method("get_flexibleWidth", &I::GetFlexibleWidth, RH::kOverride)
        .Method("get_minHeight", &I::GetMinHeight, RH::kOverride)
        .Method("get_preferredHeight", &I::GetPreferredHeight, RH::kOverride)
        .Method("get_flexibleHeight", &I::GetFlexibleHeight, RH::kOverride)
        .Method("get_priority", &I::GetLayoutPriority, RH::kOverride)
        .Method("AcceptsRaycastAt", &I::AcceptsRaycastAt, RH::kOverride)
        .Method("OnBeforeSerialize", &I::OnBeforeSerialize, RH::kOverride)
        .Method("OnAfterDeserialize", &I::OnAfterDeserialize, RH::kOverride)
        .Method("TrackImage", &I::TrackImage)
        .Method("UntrackImage", &I::UntrackImage)
        .Method("RebindToAtlas", &I::RebindToAtlas);
}
} // namespace CanvasUI
