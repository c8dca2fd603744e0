/*
 * Keeps one piece's colour, place and capsule link, and carries out its end. Init has to come
 * first, because each move asks the grid for a world point. The look is driven by a direction code
 * worked out from the two halves' cells, so it must be refreshed after a link changes. Calls to
 * looks and links can destroy the piece, which is why it is tested again before further use.
 */
#include "Scripts/Game/Board/BottleCell.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Random.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Game/Board/BoardLinks.h"
#include "Scripts/Game/Board/PieceLookBase.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/PoolSpawner.h"
#include "Scripts/Game/Shell/SceneScripts.h"

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Indexes both the colour keys and the pop effects, so both tables need at least this many
// entries, in the same colour order.
constexpr int32_t kColourCount = 3;
constexpr TE::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// Ordinal equality; two nulls are equal.
bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    return a == nullptr ? b == nullptr : a->Equals(b);
}
} // namespace

Tarnix::ArrayOf<Tarnix::String*>* BottleCell::ColourKeys()
{
    if (s_ColourKeys == nullptr)
    {
        auto* keys = Tarnix::ArrayOf<Tarnix::String*>::New(kColourCount);
        for (int32_t i = 0; i < kColourCount; ++i)
            Collector::StoreReference(&keys->Data()[i], Tarnix::String::New(GameNames::kColourKeys[i]));
        // Stored only once filled, so a non-null static means a complete table.
        Collector::StoreReference(&s_ColourKeys, keys);
    }
    return s_ColourKeys;
}

Tarnix::String* BottleCell::RandomColour()
{
    return (*ColourKeys())[TE::Random::Range(0, kColourCount)];
}

// The grid is stored before MoveTo, which reads it. The look is not refreshed here, and a monster
// draws its colour just as a half does.
void BottleCell::Init(Vector3Int target, TE::GridLayout* layout, TE::Transform* parent, bool monster)
{
    Collector::StoreReference(&grid, layout);
    GetTransform()->SetParent(parent, true);
    Collector::StoreReference(&colourKey, RandomColour());
    MoveTo(target);
    isMonster = monster;
}

bool BottleCell::SameColour(BottleCell* other)
{
    // Raises as the script runtime would instead of reading through null. The bottle's run search
    // stops at an empty slot before it gets here.
    if (other == nullptr)
        Tarnix::Raise(nullptr);
    return SameText(colourKey, other->colourKey);
}

void BottleCell::SetCell(int32_t x, int32_t y)
{
    cell.x = x;
    cell.y = y;
    GetTransform()->SetPosition(grid->CellToWorld(cell));
}

// Linking a capsule therefore takes two calls, one on each half.
void BottleCell::set_Partner(BottleCell* value)
{
    Collector::StoreReference(&partner, value);
}

// A half at (3, 20) with its partner at (4, 20) gets kPartnerRight, and the partner's own call
// gets kPartnerLeft. Cells that share neither row nor column, or are equal, fall through to
// kSingle.
int32_t BottleCell::GetLinkDirection()
{
    if (isMonster)
        return kMonster;
    if (TE::Object::op_Equality(partner, nullptr))
        return kSingle;
    const Vector3Int other = partner->cell;
    if (other.y == cell.y && other.x > cell.x)
        return kPartnerRight;
    if (other.y == cell.y && other.x < cell.x)
        return kPartnerLeft;
    if (other.x == cell.x && other.y < cell.y)
        return kPartnerBelow;
    if (other.x == cell.x && other.y > cell.y)
        return kPartnerAbove;
    return kSingle;
}

void BottleCell::RefreshSprite()
{
    // A piece without a look component shows nothing and searches again on the next call.
    if (TE::Object::op_Equality(look, nullptr))
        Collector::StoreReference(&look, GetComponent<PieceLookBase>());
    if (TE::Object::op_Inequality(look, nullptr))
        look->SetLook(GetLinkDirection(), colourKey);
}

void BottleCell::Unlink()
{
    BottleCell* other = partner;
    // The other half is changed only if it still points back here; one linked elsewhere keeps its
    // link.
    if (TE::Object::op_Inequality(other, nullptr) && other->partner == this)
    {
        // Cut before the refresh, or the other half would still be drawn as joined.
        other->set_Partner(nullptr);
        other->RefreshSprite();
    }
    set_Partner(nullptr);
    // The partner's look may have destroyed this piece.
    if (TE::Object::op_Implicit(this))
        RefreshSprite();
}

void BottleCell::Kill(bool suppressOnlineReport)
{
    // Comes first, so the surviving half is redrawn as a single while this piece still exists.
    Unlink();
    if (!TE::Object::op_Implicit(this))
        return;
    Tarnix::ArrayOf<Tarnix::String*>* keys = ColourKeys();
    // The matching key's index picks the effect: the second key gives i = 1 and kPopEffects[1]. A
    // colour outside the table spawns no effect, and the kill goes on.
    for (int32_t i = 0; i < kColourCount; ++i)
        if (SameText(colourKey, (*keys)[i]))
        {
            PoolSpawner::SpawnEffect<DespawnAfterDelay>(Tarnix::String::New(GameNames::kPopEffects[i]), GetTransform()->GetPosition(), kIdentity);
            break;
        }
    if (isMonster)
        LinkMonsterKilled(suppressOnlineReport);
    // Tested again because the monster report may already have destroyed the piece.
    if (TE::Object::op_Implicit(this))
        TE::Object::Destroy(GetGameObject());
}

// The static is registered as ColourKeys, without its prefix, so a lookup by name has to use that
// form.
void RegisterBottleCell(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace RH = TE::RegistrationHelpers;
    using Self = BottleCell;
    ClassBuilder<Self>(game, GameNames::kNamespace, "BottleCell")
        .Field("cell", &Self::cell)
        .Field("colourKey", &Self::colourKey)
        .Field("partner", &Self::partner)
        .Field("isMonster", &Self::isMonster)
        .Field("grid", &Self::grid)
        .Field("look", &Self::look)
        .StaticField("ColourKeys", &Self::s_ColourKeys, RH::kPrivateStatic)
        .Method("Init", &Self::Init)
        .Method("RandomColour", &Self::RandomColour)
        .Method("SameColour", &Self::SameColour)
        .Method("SetCell", &Self::SetCell)
        .Method("MoveTo", &Self::MoveTo)
        .Method("Shift", &Self::Shift)
        .Method("ShiftBy", &Self::ShiftBy)
        .Method("get_IsMonster", &Self::get_IsMonster, RH::kAccessor)
        .Method("get_CanFall", &Self::get_CanFall, RH::kAccessor)
        .Method("get_Partner", &Self::get_Partner, RH::kAccessor)
        .Method("set_Partner", &Self::set_Partner, RH::kAccessor)
        .Method("GetLinkDirection", &Self::GetLinkDirection)
        .Method("RefreshSprite", &Self::RefreshSprite)
        .Method("Unlink", &Self::Unlink)
        .Method("Vanish", &Self::Vanish)
        .Method("Kill", &Self::Kill);
}
} // namespace Game
