/*
 * Finds, lists, filters and sorts sprite records, and works out the held pixel size and the
 * premultiplied answer. Nothing is remembered between calls: the caller owns the list and the name
 * index, and Find() refreshes that index through RebuildIndex() when it sees a mismatch. HasName()
 * decides which records can be found or listed; the others stay in the list and still take up a
 * position.
 */
#include "Scripts/Kits/Oxbel/assets/AtlasSprites.h"

#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/InvariantCase.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace Oxbel::AtlasSprites
{
namespace
{
bool HasName(UISpriteData* sprite)
{
    return sprite != nullptr && sprite->name != nullptr && sprite->name->GetLength() > 0;
}

bool SameName(UISpriteData* sprite, Tarnix::String* name)
{
    return HasName(sprite) && sprite->name->EqualsUtf16(name->GetChars(), name->GetLength());
}

void AddName(NameList* names, Tarnix::String* name)
{
    names->Add(Tarnix::FromObject<Tarnix::Canon<0>*>(name));
}

std::vector<std::u16string> Keywords(Tarnix::String* match)
{
    std::vector<std::u16string> keywords;
    const std::u16string lower = LowerInvariant(match);
    size_t start = 0;
    // For "btn red" the first space is at 3, giving "btn" and a start of 4; no further space makes
    // the end 7, giving "red", and a start of 8 ends the loop.
    while (start <= lower.size())
    {
        size_t end = lower.find(u' ', start);
        if (end == std::u16string::npos)
            end = lower.size();
        // Leading, trailing and doubled spaces give empty pieces, which are dropped; a match of
        // spaces alone gives no keywords.
        if (end > start)
            keywords.push_back(lower.substr(start, end - start));
        start = end + 1;
    }
    return keywords;
}
} // namespace

NameList* NewNameList()
{
    Tarnix::Class* strings = Tarnix::String::StaticClass();
    // The list type does not itself say that its elements are strings, so the string class is
    // supplied here as the type argument.
    NameList* names = NameList::New(Tarnix::MakeGenericInstance(GetOxbelListDefinition(), &strings, 1));
    if (names == nullptr)
        throw std::bad_alloc();
    return names;
}

void RebuildIndex(SpriteList* sprites, SpriteIndex* index)
{
    index->Clear();
    if (sprites == nullptr)
        return;
    // Positions count every record, also the skipped ones: a list of null and "a" maps "a" to 1.
    for (int32_t i = 0; i < sprites->Count(); ++i)
        if (HasName((*sprites)[i]))
            index->Set((*sprites)[i]->name, i);
}

UISpriteData* Find(SpriteList* sprites, SpriteIndex* index, Tarnix::String* name)
{
    if (name == nullptr || name->GetLength() == 0 || sprites == nullptr || sprites->Count() == 0)
        return nullptr;
    // Null, nameless and repeated records keep the index smaller than the list. Four records with
    // one name held twice give 3 against 4, so such a list is indexed anew at each look-up.
    if (index->Count() != sprites->Count())
        RebuildIndex(sprites, index);
    int32_t position = -1;
    if (index->TryGetValue(name, position))
    {
        // Equal counts do not prove a position valid. A list of null and "a" indexes "a" at 1;
        // with the null removed both counts are 1, yet position 1 is past the end.
        if (position < 0 || position >= sprites->Count())
        {
            RebuildIndex(sprites, index);
            if (!index->TryGetValue(name, position))
                return nullptr;
        }
        return (*sprites)[position];
    }
    // Reached when the index lacks the name, as after a record was renamed in place without
    // changing the count.
    for (int32_t i = 0; i < sprites->Count(); ++i)
        if (SameName((*sprites)[i], name))
        {
            RebuildIndex(sprites, index);
            return (*sprites)[i];
        }
    return nullptr;
}

NameList* Names(SpriteList* sprites)
{
    NameList* names = NewNameList();
    if (sprites != nullptr)
        for (int32_t i = 0; i < sprites->Count(); ++i)
            if (HasName((*sprites)[i]))
                AddName(names, (*sprites)[i]->name);
    return names;
}

NameList* Matching(SpriteList* sprites, Tarnix::String* match)
{
    if (match == nullptr || match->GetLength() == 0)
        return Names(sprites);
    NameList* names = NewNameList();
    if (sprites == nullptr)
        return names;
    // A whole-name hit ends the search, so "arrow" gives "Arrow" alone and not "arrow-left" too.
    for (int32_t i = 0; i < sprites->Count(); ++i)
        if (HasName((*sprites)[i]) && EqualsIgnoreCase((*sprites)[i]->name, match))
        {
            AddName(names, (*sprites)[i]->name);
            return names;
        }
    const std::vector<std::u16string> keywords = Keywords(match);
    for (int32_t i = 0; i < sprites->Count(); ++i)
    {
        UISpriteData* sprite = (*sprites)[i];
        if (!HasName(sprite))
            continue;
        const std::u16string lower = LowerInvariant(sprite->name);
        // Keywords may stand anywhere and in any order: "left arr" finds "arrow-left". With no
        // keywords all_of is true, so every named record is listed.
        if (std::all_of(keywords.begin(), keywords.end(), [&](const std::u16string& k) { return lower.find(k) != std::u16string::npos; }))
            AddName(names, sprite->name);
    }
    return names;
}

void SortByName(SpriteList* sprites)
{
    if (sprites == nullptr)
        return;
    std::vector<UISpriteData*> order;
    for (int32_t i = 0; i < sprites->Count(); ++i)
        order.push_back((*sprites)[i]);
    auto key = [](UISpriteData* sprite) { return sprite != nullptr ? LowerInvariant(sprite->name) : std::u16string(); };
    std::stable_sort(order.begin(), order.end(), [&](UISpriteData* a, UISpriteData* b) {
        // Only a null record or null name counts as unnamed here; an empty name is named, unlike
        // in HasName(), and sorts by its empty key.
        const bool aNamed = a != nullptr && a->name != nullptr, bNamed = b != nullptr && b->name != nullptr;
        if (aNamed != bNamed)
            return !aNamed;
        return key(a) < key(b);
    });
    for (int32_t i = 0; i < sprites->Count(); ++i)
        (*sprites)[i] = order[size_t(i)];
}

float HeldPixelSize(float value)
{
    constexpr float kSmallest = 0.25f, kLargest = 4.0f;
    // std::clamp would pass NaN through, since both of its comparisons are false, so NaN is caught
    // first.
    return std::isnan(value) ? kSmallest : std::clamp(value, kSmallest, kLargest);
}

bool IsPremultiplied(TE::Material* material)
{
    // Either object may be gone while still referenced, and both are tested before the name is
    // read. The marker may stand anywhere in the name, in exactly its own case.
    if (!IsLive(material))
        return false;
    TE::Shader* shader = material->GetShader();
    if (!IsLive(shader))
        return false;
    const std::string name = Tarnix::Utf8Of(shader->GetName());
    return name.find(Texts::kPremultipliedMarker) != std::string::npos;
}
} // namespace Oxbel::AtlasSprites
