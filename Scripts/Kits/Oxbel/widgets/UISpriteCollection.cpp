/*
 * Draws many sprites of one atlas as a single widget, each an entry in a table under a key chosen
 * by the caller. Adding, setting, toggling and removing entries edit the table and mark the widget
 * as changed; OnFill then writes the enabled entries into shared vertex lists, turned and moved
 * into place. GetSpriteID does the reverse, from a world point to a key, and the mouse handlers
 * use it to call back with keys. The hovered, pressed and tooltip keys are remembered between
 * events so that each end can be reported for the key that began it.
 */
#include "Scripts/Kits/Oxbel/widgets/UISpriteCollection.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
constexpr char kCollectionWithoutAtlas[] = "UISpriteCollection: no atlas to take the sprite from";

// For these types the padding is scaled to the entry's size; the others take it in pixels, and
// tiled ones ignore it.
bool EntryTakesPadding(int32_t type)
{
    return type == int32_t(SpriteType::Simple) || type == int32_t(SpriteType::Filled);
}

// Adds in 64 bits and clamps, so extreme padding or sizes in a record cannot overflow an int.
int32_t EntrySum(int64_t a, int64_t b, int64_t c = 0)
{
    return int32_t(std::clamp<int64_t>(a + b + c, INT32_MIN, INT32_MAX));
}

template<class Hook>
void ChangeMoveHook(Hook*& field, Hook* handler, bool add)
{
    // Combine and Remove return the delegate to keep, so the result has to be written back to the
    // field; the handler itself is not changed.
    Tarnix::MulticastDelegate* changed = add ? Tarnix::MulticastDelegate::Combine(field, handler) : Tarnix::MulticastDelegate::Remove(field, handler);
    Collector::StoreReference(&field, static_cast<Hook*>(changed));
}
} // namespace

void UISpriteCollectionHover::Invoke(Tarnix::Object* key, bool over)
{
    // The argument array holds object references as they are but values by address, hence key
    // beside &over. The locals outlive the call, so their addresses stay valid during it.
    void* arguments[] = {key, &over};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UISpriteCollectionPress::Invoke(Tarnix::Object* key, bool pressed)
{
    void* arguments[] = {key, &pressed};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UISpriteCollectionClick::Invoke(Tarnix::Object* key)
{
    void* arguments[] = {key};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UISpriteCollectionDrag::Invoke(Tarnix::Object* key, TE::Vector2 delta)
{
    void* arguments[] = {key, &delta};
    MulticastDelegate::Invoke(arguments, nullptr);
}

void UISpriteCollectionTooltip::Invoke(Tarnix::Object* key, bool show)
{
    void* arguments[] = {key, &show};
    MulticastDelegate::Invoke(arguments, nullptr);
}

// Gives the entry's rectangle around its own pivot, before rotation and position, which OnFill and
// GetSpriteID apply themselves. A pivot of 0.5, 0.5 and a size of 40 by 20 give -20, -10, 20, 10
// before padding.
TE::Vector4 UISpriteCollection::Sprite::GetDrawingDimensions(float pixelSize) const
{
    float x0 = -pivot.x * width, y0 = -pivot.y * height;
    float x1 = x0 + width, y1 = y0 + height;
    // Without a record there is no padding to read, and tiled entries fill their whole rectangle.
    if (sprite == nullptr || type == int32_t(SpriteType::Tiled))
        return {x0, y0, x1, y1};
    int32_t left = sprite->paddingLeft, bottom = sprite->paddingBottom, right = sprite->paddingRight, top = sprite->paddingTop;
    // Simple entries skip the pixel size because their padding is scaled to the entry's width and
    // height further down.
    if (type != int32_t(SpriteType::Simple) && pixelSize != 1.0f)
    {
        left = Mathf::RoundToInt(pixelSize * float(left));
        bottom = Mathf::RoundToInt(pixelSize * float(bottom));
        right = Mathf::RoundToInt(pixelSize * float(right));
        top = Mathf::RoundToInt(pixelSize * float(top));
    }
    const int32_t fw = EntrySum(left, right, sprite->width), fh = EntrySum(bottom, top, sprite->height);
    float sx = 1.0f, sy = 1.0f;
    if (fw > 0 && fh > 0 && EntryTakesPadding(type))
    {
        // An odd padded size gets an extra pixel on the right or top, but the scale keeps the odd
        // sum. With paddings 1 and 2 around 30 pixels, fw is 33 and right becomes 3; at a width of
        // 66 the scale is 2, so the edges move in by 2 and 6.
        if ((fw & 1) != 0)
            right = EntrySum(right, 1);
        if ((fh & 1) != 0)
            top = EntrySum(top, 1);
        sx = (1.0f / float(fw)) * width;
        sy = (1.0f / float(fh)) * height;
    }
    // The padding is mirrored along with the image, the extra pixel included.
    if (flip == int32_t(SpriteFlip::Horizontally) || flip == int32_t(SpriteFlip::Both))
        std::swap(left, right);
    if (flip == int32_t(SpriteFlip::Vertically) || flip == int32_t(SpriteFlip::Both))
        std::swap(bottom, top);
    return {x0 + float(left) * sx, y0 + float(bottom) * sy, x1 - float(right) * sx, y1 - float(top) * sy};
}

void UISpriteCollection::Ctor()
{
    // The table exists from construction on; the entry methods use it without a null check.
    Collector::StoreReference(&sprites, Table::New());
    UIBasicSprite::Ctor();
}

TE::Object* UISpriteCollection::GetAtlas()
{
    return AtlasRef::Of(atlas).GetObject();
}

void UISpriteCollection::SetAtlas(TE::Object* value)
{
    if (value == atlas)
        return;
    // Leaves the panel before the field changes, while the texture and material still come from
    // the old atlas.
    RemoveFromPanel();
    Collector::StoreReference(&atlas, value);
    // Entries hold records of the old atlas, not names, so they cannot be carried over; callers
    // have to add their sprites again.
    if (sprites != nullptr)
        sprites->Clear();
    MarkAsChanged();
}

TE::Texture* UISpriteCollection::GetMainTexture()
{
    TE::Material* own = AtlasRef::Of(atlas).GetSpriteMaterial();
    return IsLive(own) ? own->GetMainTexture() : nullptr;
}

TE::Material* UISpriteCollection::GetMaterial()
{
    // A live material set on the widget goes before the atlas's; the texture is taken from the
    // atlas's material either way.
    if (IsLive(material))
        return material;
    TE::Material* own = AtlasRef::Of(atlas).GetSpriteMaterial();
    return IsLive(own) ? own : nullptr;
}

float UISpriteCollection::GetPixelSize()
{
    AtlasRef own = AtlasRef::Of(atlas);
    // Without an atlas the neutral size of 1 is used, which leaves padding unscaled.
    return own ? own.GetPixelSize() : 1.0f;
}

bool UISpriteCollection::GetPremultipliedAlpha()
{
    return AtlasRef::Of(atlas).GetPremultipliedAlpha();
}

TE::Vector4 UISpriteCollection::GetBorder()
{
    // currentSprite is set just while OnFill works on an entry. Outside a fill the collection has
    // no single border or padding, so both answer zero.
    UISpriteData* s = currentSprite;
    if (s == nullptr)
        return {0, 0, 0, 0};
    return {float(s->borderLeft), float(s->borderBottom), float(s->borderRight), float(s->borderTop)};
}

TE::Vector4 UISpriteCollection::GetPadding()
{
    UISpriteData* s = currentSprite;
    if (s == nullptr)
        return {0, 0, 0, 0};
    return {float(s->paddingLeft), float(s->paddingBottom), float(s->paddingRight), float(s->paddingTop)};
}

void UISpriteCollection::Changed()
{
    // While the flag is already up, further edits do not mark the widget again, which keeps a long
    // run of edits cheap.
    if (!changed)
        MarkAsChanged();
}

void UISpriteCollection::AddSprite(Tarnix::Object* key, Tarnix::String* spriteName, TE::Vector2 pos, float width, float height)
{
    // Opaque white leaves the sprite's own colours as they are.
    AddSprite(key, spriteName, pos, width, height, TE::Color32{255, 255, 255, 255});
}

void UISpriteCollection::AddSprite(Tarnix::Object* key, Tarnix::String* spriteName, TE::Vector2 pos, float width, float height, TE::Color32 color)
{
    // Defaults to a centred pivot, no rotation and a simple, unflipped, enabled entry.
    AddSprite(key, spriteName, pos, width, height, color, TE::Vector2{0.5f, 0.5f}, 0.0f, int32_t(SpriteType::Simple), int32_t(SpriteFlip::Nothing),
              true);
}

void UISpriteCollection::AddSprite(Tarnix::Object* key, Tarnix::String* spriteName, TE::Vector2 pos, float width, float height, TE::Color32 color,
                                   TE::Vector2 pivot, float rot, int32_t type, int32_t flip, bool enabled)
{
    AtlasRef own = AtlasRef::Of(atlas);
    if (!own)
    {
        // Having no atlas is logged as an error, whereas a name the atlas lacks is passed over
        // silently below; in both cases the table stays as it was.
        TE::Debug::LogError(Tarnix::String::New(kCollectionWithoutAtlas), this);
        return;
    }
    UISpriteData* record = own.GetSprite(spriteName);
    if (record == nullptr)
        return;
    const Sprite entry{record, pos, rot, width, height, color, pivot, type, flip, enabled};
    // An entry already under this key is replaced, so adding again is also the way to change a
    // sprite's record.
    sprites->Set(key, entry);
    if (enabled)
        Changed();
}

bool UISpriteCollection::GetSprite(Tarnix::Object* key, Sprite& out)
{
    // The null check lets callers pass on the result of a hit test that found nothing; out is not
    // written in that case.
    return key != nullptr && sprites->TryGetValue(key, out);
}

void UISpriteCollection::SetSprite(Tarnix::Object* key, Sprite sprite)
{
    // The entry is taken as given, with no atlas needed and no comparison with the old one. One
    // with a null record may be stored; OnFill skips it.
    sprites->Set(key, sprite);
    Changed();
}

bool UISpriteCollection::RemoveSprite(Tarnix::Object* key)
{
    // An unknown key returns false and causes no refill.
    if (key == nullptr || !sprites->Remove(key))
        return false;
    Changed();
    return true;
}

void UISpriteCollection::Clear()
{
    // Clearing an empty table leaves the drawn widget as it is.
    if (sprites->Count() == 0)
        return;
    sprites->Clear();
    MarkAsChanged();
}

bool UISpriteCollection::IsActive(Tarnix::Object* key)
{
    Sprite entry;
    // An unknown key reads as inactive, the same as a disabled entry.
    return GetSprite(key, entry) && entry.enabled;
}

// The result tells whether the key exists, not whether anything changed: setting the state it
// already has returns true without a refill.
bool UISpriteCollection::SetActive(Tarnix::Object* key, bool visible)
{
    Sprite entry;
    if (!GetSprite(key, entry))
        return false;
    if (entry.enabled != visible)
    {
        entry.enabled = visible;
        // The entry was read out as a copy, so the edit takes effect only once it is written back.
        sprites->Set(key, entry);
        Changed();
    }
    return true;
}

bool UISpriteCollection::SetActive(Tarnix::Object* key, bool visible, TE::Vector2 pos)
{
    Sprite entry;
    if (!GetSprite(key, entry))
        return false;
    // Positions are compared exactly, so even a tiny move refills the widget.
    const bool samePlace = entry.pos.x == pos.x && entry.pos.y == pos.y;
    if (samePlace && entry.enabled == visible)
        return true;
    entry.pos = pos;
    entry.enabled = visible;
    sprites->Set(key, entry);
    Changed();
    return true;
}

// Turns a point about the origin, counterclockwise for positive degrees with y pointing up: 1, 0
// turned by 90 becomes 0, 1 within rounding.
TE::Vector2 UISpriteCollection::Rotate(float x, float y, float degrees)
{
    const float a = degrees * (3.14159265358979f / 180.0f);
    const float c = std::cos(a), s = std::sin(a);
    return {x * c - y * s, x * s + y * c};
}

Tarnix::Object* UISpriteCollection::GetSpriteID(TE::Vector3 worldPoint)
{
    // The entries are laid out in the widget's local space, so the point is brought there first.
    const TE::Vector3 local = GetCachedTransform()->InverseTransformPoint(worldPoint);
    const float ps = GetPixelSize();
    for (auto& slot : *sprites)
    {
        const Sprite& entry = slot.m_Value;
        TE::Vector2 d{local.x - entry.pos.x, local.y - entry.pos.y};
        // Undoes OnFill's steps in reverse: first the position, then the rotation by the opposite
        // angle. For an entry at 100, 0 turned by 90 and sized 40 by 20, the local point 100, 15
        // becomes 0, 15 and then 15, 0, which lies inside -20..20 by -10..10.
        if (entry.rot != 0.0f)
            d = Rotate(d.x, d.y, -entry.rot);
        const TE::Vector4 r = entry.GetDrawingDimensions(ps);
        // The edges count as inside, and the first match in table order is returned. Padding is
        // excluded, since the rectangle is the drawn one.
        if (r.x <= d.x && d.x <= r.z && r.y <= d.y && d.y <= r.w)
            return slot.m_Key;
    }
    return nullptr;
}

bool UISpriteCollection::GetSprite(TE::Vector3 worldPoint, Sprite& out)
{
    return GetSprite(GetSpriteID(worldPoint), out);
}

Tarnix::Object* UISpriteCollection::GetCurrentSpriteID()
{
    // Uses the camera's last hit point, so the answer belongs to the latest mouse event and not to
    // a position of the caller's choosing.
    return GetSpriteID(UICamera::lastHitPoint);
}

bool UISpriteCollection::GetCurrentSprite(Sprite& out)
{
    return GetSprite(GetCurrentSpriteID(), out);
}

void UISpriteCollection::StoreKey(Tarnix::Object** slot, Tarnix::Object* key)
{
    // The hovered, pressed and tooltip keys are all written through here, so each such store goes
    // through the collector.
    Collector::StoreReference(slot, key);
}

void UISpriteCollection::OnClick()
{
    if (onClick == nullptr)
        return;
    // A click between sprites, where no key is found, is not reported.
    if (Tarnix::Object* key = GetCurrentSpriteID())
        onClick->Invoke(key);
}

void UISpriteCollection::OnPress(bool pressed)
{
    if (onPress == nullptr)
        return;
    // A second press while a key is held is ignored, so the key that began the press stays until
    // its release.
    if (pressed && pressedKey == nullptr)
    {
        StoreKey(&pressedKey, GetCurrentSpriteID());
        if (pressedKey != nullptr)
            onPress->Invoke(pressedKey, true);
    }
    else if (!pressed && pressedKey != nullptr)
    {
        // The release goes to the key that was pressed, wherever the pointer is by now. The field
        // is cleared before the call, so the callback already sees the press as over.
        Tarnix::Object* key = pressedKey;
        StoreKey(&pressedKey, nullptr);
        onPress->Invoke(key, false);
    }
}

void UISpriteCollection::OnHover(bool over)
{
    if (onHover == nullptr)
        return;
    // The delegate is built anew on both entering and leaving, so removal counts on matching by
    // target and method, not by the same object. The method is looked up by its registered name
    // and its one parameter, so the "OnMove" registration has to stay in step with this call.
    auto* handler = static_cast<UICameraMoveHook*>(
        Tarnix::CreateDelegate(UICameraMoveHook::StaticClass(), this, UISpriteCollection::StaticClass()->FindOwnMethod("OnMove", 1)));
    ChangeMoveHook(UICamera::onMouseMove, handler, over);
    // Reports the sprite under the pointer at once, without waiting for the mouse to move; OnMove
    // does not use the delta.
    if (over)
        OnMove(TE::Vector2{0, 0});
}

void UISpriteCollection::OnMove(TE::Vector2)
{
    // The hook belongs to the camera, not to this widget, so a call may arrive after the widget is
    // destroyed or its callback is gone.
    if (!IsLive(this) || onHover == nullptr)
        return;
    Tarnix::Object* key = GetCurrentSpriteID();
    // Compares references: the hit test returns the table's own key object, so staying on one
    // sprite gives the same reference and no callback.
    if (key == hoveredKey)
        return;
    Tarnix::Object* old = hoveredKey;
    if (old != nullptr)
    {
        onHover->Invoke(old, false);
        // The callback may have destroyed the collection or dropped its hover callback.
        if (!IsLive(this) || onHover == nullptr)
            return;
    }
    // Stored between the two callbacks: the old key hears its end first, and the new one is
    // already recorded when its start is reported.
    StoreKey(&hoveredKey, key);
    if (key != nullptr)
        onHover->Invoke(key, true);
}

void UISpriteCollection::OnDrag(TE::Vector2 delta)
{
    // A drag belongs to the pressed key even after the pointer has left that sprite. Pressed keys
    // are recorded just while onPress is set, so dragging depends on that callback too.
    if (onDrag != nullptr && pressedKey != nullptr)
        onDrag->Invoke(pressedKey, delta);
}

void UISpriteCollection::OnTooltip(bool show)
{
    if (onTooltip == nullptr)
        return;
    if (!show)
    {
        Tarnix::Object* key = tooltipKey;
        StoreKey(&tooltipKey, nullptr);
        // A hide is passed on even if no tooltip was up, so the callback has to accept a null key.
        onTooltip->Invoke(key, false);
        return;
    }
    // Showing again without a hide in between first ends the old tooltip, so the callback gets a
    // matching false. That call may destroy the widget or drop the callback, hence the second
    // check.
    if (tooltipKey != nullptr)
    {
        onTooltip->Invoke(tooltipKey, false);
        if (!IsLive(this) || onTooltip == nullptr)
            return;
    }
    StoreKey(&tooltipKey, GetCurrentSpriteID());
    if (tooltipKey != nullptr)
        onTooltip->Invoke(tooltipKey, true);
}

void UISpriteCollection::OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols)
{
    TE::Texture* texture = GetMainTexture();
    if (!IsLive(texture))
        return;
    // The scratch buffers used below belong to the base class and are set up when that class is
    // initialized, which may not have happened yet.
    if (tempPositions == nullptr)
        UIBasicSprite::StaticClass()->EnsureInitialized();
    // Taken before the first entry, so the callback at the end can find the start of the
    // collection's own vertices.
    const int32_t offset = verts->Count();
    const int32_t W = texture->GetWidth(), H = texture->GetHeight();
    const float ps = GetPixelSize();
    const bool pma = GetPremultipliedAlpha();
    // Every entry shares the widget's alpha: none drawn at 0, whatever their colours.
    const float alpha = effectiveAlpha;
    for (auto& slot : *sprites)
    {
        const Sprite entry = slot.m_Value;
        if (!entry.enabled || entry.sprite == nullptr || !(alpha != 0.0f))
            continue;
        UISpriteData* record = entry.sprite;
        // Has to come before GetBorder and GetPadding below, which answer for the record held
        // here.
        Collector::StoreReference(&currentSprite, record);
        // Bytes become fractions, so 255 gives 1. The alpha is the widget's, not the entry's, and
        // has to be in place before premultiplying.
        TE::Color c{float(entry.color.r) / 255.0f, float(entry.color.g) / 255.0f, float(entry.color.b) / 255.0f, alpha};
        if (pma)
            c = OxbelTools::ApplyPMA(c);
        const float x = float(record->x), y = float(record->y), w = float(record->width), h = float(record->height);
        const TE::Rect outer{x, y, w, h};
        // Measured from the top, so y moves by the top border; a record of 64 by 32 with borders
        // of 4 leaves 56 by 24 inside.
        const TE::Rect inner{x + float(record->borderLeft), y + float(record->borderTop), w - float(record->borderLeft) - float(record->borderRight),
                             h - float(record->borderBottom) - float(record->borderTop)};
        // Written to the widget's own fields as well as to the shape, because GetDrawingUVs takes
        // no arguments and has just the widget's state to go by. The same holds for flip.
        outerUV = OxbelMath::ConvertToTexCoords(outer, W, H);
        innerUV = OxbelMath::ConvertToTexCoords(inner, W, H);
        flip = entry.flip;
        // Type, flip, borders, padding and UVs come from the entry; fill, gradient and edge
        // settings are the widget's and shared by all entries.
        SpriteShape shape;
        shape.type = entry.type;
        shape.fillDirection = fillDirection;
        shape.fillAmount = std::min(fillAmount, 1.0f);
        shape.invert = invert;
        shape.flip = entry.flip;
        shape.applyGradient = applyGradient;
        shape.gradientTop = gradientTop;
        shape.gradientBottom = gradientBottom;
        shape.centerType = centerType;
        shape.leftType = leftType;
        shape.rightType = rightType;
        shape.bottomType = bottomType;
        shape.topType = topType;
        shape.border = GetBorder();
        shape.padding = GetPadding();
        shape.pixelSize = ps;
        shape.height = height;
        shape.outerUV = outerUV;
        shape.innerUV = innerUV;
        shape.hasTexture = true;
        shape.textureWidth = W;
        shape.textureHeight = H;
        // Marks where this entry's vertices begin, so the loop below leaves those of earlier
        // entries alone.
        const int32_t start = verts->Count();
        FillSprite(shape, entry.GetDrawingDimensions(ps), GetDrawingUVs(), c, SpriteBuffers{verts, uvs, cols}, tempPositions->Data(),
                   tempUVs->Data());
        for (int32_t i = start; i < verts->Count(); ++i)
        {
            TE::Vector3& v = (*verts)[i];
            if (entry.rot != 0.0f)
            {
                // Turned before it is moved, so the entry spins about its own pivot and not about
                // the widget's origin. A vertex at 10, 0 turned by 90 with a position of 100, 50
                // ends at 100, 60.
                const TE::Vector2 turned = Rotate(v.x, v.y, entry.rot);
                v.x = turned.x;
                v.y = turned.y;
            }
            v.x += entry.pos.x;
            v.y += entry.pos.y;
        }
    }
    // Cleared so that GetBorder and GetPadding go back to zero and no record is held after the
    // fill.
    Collector::StoreReference(&currentSprite, static_cast<UISpriteData*>(nullptr));
    if (onPostFill != nullptr)
        onPostFill->Invoke(this, offset, verts, uvs, cols);
}

Tarnix::Object* UISpriteCollection::BoxedSprite(Tarnix::Object* key)
{
    // The registered GetSprite methods return the entry as an object, with null for an unknown
    // key. The box holds a copy, so edits to it reach the table just through SetSprite.
    Sprite entry{};
    return GetSprite(key, entry) ? Tarnix::Box(entry) : nullptr;
}

Tarnix::Object* UISpriteCollection::BoxedSpriteAt(TE::Vector3 worldPoint)
{
    return BoxedSprite(GetSpriteID(worldPoint));
}

Tarnix::Object* UISpriteCollection::BoxedCurrentSprite()
{
    return BoxedSprite(GetCurrentSpriteID());
}

void RegisterUISpriteCollection(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UISpriteCollection;
    using Entry = UISpriteCollection::Sprite;
    constexpr uint16_t kRunTime = FieldAttributes::Private | FieldAttributes::NotSerialized;
    // The class is made first because the nested types below need it as their parent; the rest of
    // its members follow through Extend, once the types they use are registered.
    Class* collection = ClassBuilder<Self>(game, "", "UISpriteCollection")
                            .Field("atlas", &Self::atlas, FieldAttributes::Family).MemberAttribute<TE::SerializeField>()
                            .Get();
    // The fields are listed in the same order in which AddSprite fills the struct; with sequential
    // layout that order matters.
    ClassBuilder<Entry>(collection, "Sprite", TypeAttributes::NestedPublic | TypeAttributes::SequentialLayout | TypeAttributes::Sealed)
        .Field("sprite", &Entry::sprite)
        .Field("pos", &Entry::pos)
        .Field("rot", &Entry::rot)
        .Field("width", &Entry::width)
        .Field("height", &Entry::height)
        .Field("color", &Entry::color)
        .Field("pivot", &Entry::pivot)
        .Field("type", &Entry::type)
        .Field("flip", &Entry::flip)
        .Field("enabled", &Entry::enabled)
        .Method("GetDrawingDimensions", &Entry::GetDrawingDimensions);
    ClassBuilder<UISpriteCollectionHover>(collection, "HoverCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UISpriteCollectionHover::Invoke);
    ClassBuilder<UISpriteCollectionPress>(collection, "PressCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UISpriteCollectionPress::Invoke);
    ClassBuilder<UISpriteCollectionClick>(collection, "ClickCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UISpriteCollectionClick::Invoke);
    ClassBuilder<UISpriteCollectionDrag>(collection, "DragCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UISpriteCollectionDrag::Invoke);
    ClassBuilder<UISpriteCollectionTooltip>(collection, "TooltipCallback", TypeAttributes::NestedPublic | TypeAttributes::Sealed)
        .Method("Invoke", &UISpriteCollectionTooltip::Invoke);
    // The overloaded AddSprite and SetActive need casts to pick one signature each. The GetSprite
    // names lead to the boxing versions, not to the C++ ones with an out parameter.
    ClassBuilder<Self>::Extend(collection)
        .Field("sprites", &Self::sprites, kRunTime)
        .Field("currentSprite", &Self::currentSprite, kRunTime)
        .Field("onHover", &Self::onHover, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onPress", &Self::onPress, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onClick", &Self::onClick, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onDrag", &Self::onDrag, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("onTooltip", &Self::onTooltip, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("hoveredKey", &Self::hoveredKey, kRunTime)
        .Field("pressedKey", &Self::pressedKey, kRunTime)
        .Field("tooltipKey", &Self::tooltipKey, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_atlas", &Self::GetAtlas, RH::kAccessor)
        .Method("set_atlas", &Self::SetAtlas, RH::kAccessor)
        .Method("AddSprite", static_cast<void (Self::*)(Object*, String*, TE::Vector2, float, float)>(&Self::AddSprite))
        .Method("AddSprite", static_cast<void (Self::*)(Object*, String*, TE::Vector2, float, float, TE::Color32)>(&Self::AddSprite))
        .Method("AddSprite", static_cast<void (Self::*)(Object*, String*, TE::Vector2, float, float, TE::Color32, TE::Vector2, float, int32_t,
                                                        int32_t, bool)>(&Self::AddSprite))
        .Method("GetSprite", &Self::BoxedSprite)
        .Method("GetSprite", &Self::BoxedSpriteAt)
        .Method("SetSprite", &Self::SetSprite)
        .Method("RemoveSprite", &Self::RemoveSprite)
        .Method("Clear", &Self::Clear)
        .Method("IsActive", &Self::IsActive)
        .Method("SetActive", static_cast<bool (Self::*)(Object*, bool)>(&Self::SetActive))
        .Method("SetActive", static_cast<bool (Self::*)(Object*, bool, TE::Vector2)>(&Self::SetActive))
        .Method("GetSpriteID", &Self::GetSpriteID)
        .Method("GetCurrentSpriteID", &Self::GetCurrentSpriteID)
        .Method("GetCurrentSprite", &Self::BoxedCurrentSprite)
        .Method("Rotate", &Self::Rotate)
        .Method("OnClick", &Self::OnClick, MethodAttributes::Family)
        .Method("OnPress", &Self::OnPress, MethodAttributes::Family)
        .Method("OnHover", &Self::OnHover, MethodAttributes::Family)
        .Method("OnMove", &Self::OnMove, MethodAttributes::Family)
        .Method("OnDrag", &Self::OnDrag, MethodAttributes::Family)
        .Method("OnTooltip", &Self::OnTooltip, MethodAttributes::Family);
}
} // namespace Oxbel
