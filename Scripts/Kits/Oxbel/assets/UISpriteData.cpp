/*
 * Creates, fills and copies the record of one atlas sprite and registers it as a serializable
 * class. The setters and copies only assign values: they check no ranges and tell no atlas, so an
 * atlas whose index depends on a changed name has to be told separately. CopyFrom builds on
 * CopyBorderFrom, which builds on SetRect.
 */
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"

#include <new>

namespace Oxbel
{
using Tarnix::Collector;

// Only the name is set; the numbers are 0 because the new object starts zeroed.
void UISpriteData::Ctor()
{
    Collector::StoreReference(&name, Tarnix::String::New(Texts::kDefaultSpriteName));
}

// Throws when the allocation fails and runs Ctor before returning, so callers get a named record
// and never null.
UISpriteData* UISpriteData::New()
{
    auto* sprite = static_cast<UISpriteData*>(StaticClass()->NewObject());
    if (sprite == nullptr)
        throw std::bad_alloc();
    sprite->Ctor();
    return sprite;
}

void UISpriteData::SetRect(int32_t left, int32_t top, int32_t w, int32_t h)
{
    x = left;
    y = top;
    width = w;
    height = h;
}

// The order is left, bottom, right, top, which differs from the field order: SetPadding(1, 2, 3,
// 4) gives paddingBottom 2 and paddingRight 3.
void UISpriteData::SetPadding(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
    paddingLeft = left;
    paddingBottom = bottom;
    paddingRight = right;
    paddingTop = top;
}

// Takes the same order as SetPadding; swapping right and bottom compiles without complaint, as all
// four are plain integers.
void UISpriteData::SetBorder(int32_t left, int32_t bottom, int32_t right, int32_t top)
{
    borderLeft = left;
    borderBottom = bottom;
    borderRight = right;
    borderTop = top;
}

void UISpriteData::CopyFrom(UISpriteData* other)
{
    if (other == nullptr)
        return;
    // The string reference is shared, not duplicated.
    Collector::StoreReference(&name, other->name);
    // This covers the rectangle and the borders, so only the paddings remain to be copied. A new
    // field has to be added to one of the two methods.
    CopyBorderFrom(other);
    paddingLeft = other->paddingLeft;
    paddingRight = other->paddingRight;
    paddingTop = other->paddingTop;
    paddingBottom = other->paddingBottom;
}

// The name and paddings of this record stay as they are.
void UISpriteData::CopyBorderFrom(UISpriteData* other)
{
    if (other == nullptr)
        return;
    SetRect(other->x, other->y, other->width, other->height);
    borderLeft = other->borderLeft;
    borderRight = other->borderRight;
    borderTop = other->borderTop;
    borderBottom = other->borderBottom;
}

void RegisterUISpriteData(Tarnix::Image* game)
{
    using Self = UISpriteData;
    namespace RH = TrelmEngine::RegistrationHelpers;
    Tarnix::ClassBuilder<Self>(game, "", "UISpriteData", RH::kSerializableRecord)
        .Field("name", &Self::name)
        .Field("x", &Self::x)
        .Field("y", &Self::y)
        .Field("width", &Self::width)
        .Field("height", &Self::height)
        .Field("borderLeft", &Self::borderLeft)
        .Field("borderRight", &Self::borderRight)
        .Field("borderTop", &Self::borderTop)
        .Field("borderBottom", &Self::borderBottom)
        .Field("paddingLeft", &Self::paddingLeft)
        .Field("paddingRight", &Self::paddingRight)
        .Field("paddingTop", &Self::paddingTop)
        .Field("paddingBottom", &Self::paddingBottom)
        .Constructor<&Self::Ctor>()
        .Method("get_hasBorder", &Self::GetHasBorder, RH::kAccessor)
        .Method("get_hasPadding", &Self::GetHasPadding, RH::kAccessor)
        .Method("SetRect", &Self::SetRect)
        .Method("SetPadding", &Self::SetPadding)
        .Method("SetBorder", &Self::SetBorder)
        .Method("CopyFrom", &Self::CopyFrom)
        .Method("CopyBorderFrom", &Self::CopyBorderFrom);
}
} // namespace Oxbel
