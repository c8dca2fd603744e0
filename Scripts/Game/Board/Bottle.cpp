/*
 * Holds the pieces in a grid with a narrow neck, lets them fall one row per pass and finds runs of
 * one colour. Setup has to succeed first; without its slot array, reads find nothing and placing
 * is refused. Gravity and the run search share the scratch list, so neither may run inside the
 * other. Search results go into a second list, which the next search overwrites.
 */
#include "Scripts/Game/Board/Bottle.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Game/Board/BottleCell.h"
#include "Scripts/Game/GameNames.h"

#include <cstdint>
#include <string>

namespace Game
{
using Tarnix::Collector;
using CellList = Tarnix::List<BottleCell*>;

namespace
{
// Three more of the colour beside a piece make a run of four.
constexpr int32_t kRunBeside = 3;

// Takes the field itself by reference, so the list made on the first call is stored there through
// the collector and later calls get the same one.
CellList* Made(CellList*& list)
{
    if (list == nullptr)
        Collector::StoreReference(&list, CellList::New());
    return list;
}
} // namespace

Bottle* Bottle::New()
{
    return static_cast<Bottle*>(StaticClass()->NewObject());
}

bool Bottle::Setup(int32_t columns, int32_t rows, int32_t neckColumns, int32_t neckRows)
{
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and slip under the slot
    // limit.
    const int64_t slots = int64_t(columns) * int64_t(rows);
    if (columns < 1 || rows < 1 || neckColumns < 1 || neckColumns > columns || neckRows < 0 || neckRows >= rows ||
        slots > GameNames::kMaxBoardSlots)
    {
        // Appended: GCC 12 warns falsely (-Warray-bounds) on std::string(constant) + text here.
        std::string message = GameNames::kLogBadBoardSize;
        message += " (" + std::to_string(columns) + " x " + std::to_string(rows) + ", neck " + std::to_string(neckColumns) + " x " +
                   std::to_string(neckRows) + ")";
        TrelmEngine::Debug::LogError(Tarnix::String::New(message.c_str()));
        return false;
    }
    width = columns;
    height = rows;
    neckWidth = neckColumns;
    neckHeight = neckRows;
    // Halving each width on its own still keeps the neck within the board: width 10 and neck 4
    // give 5 - 2 = 3, so columns 3 to 6.
    neckX = width / 2 - neckWidth / 2;
    Collector::StoreReference(&cells, Tarnix::ArrayOf<BottleCell*>::New(static_cast<int32_t>(slots)));
    return true;
}

// With 22 rows, 2 of them neck, rows 0 to 19 take the full width and rows 20 and 21 only the
// neck's columns. A negative y lands in the first branch and fails there.
bool Bottle::IsInside(int32_t x, int32_t y)
{
    if (y < height - neckHeight)
        return x >= 0 && x < width && y >= 0;
    return x >= neckX && x < neckX + neckWidth && y >= 0 && y < height;
}

// Checks nothing, so callers test cells and IsInside first. With 22 rows, (3, 5) is entry 3 * 22 +
// 5 = 71.
BottleCell*& Bottle::Slot(int32_t x, int32_t y)
{
    return cells->Data()[x * height + y];
}

void Bottle::Put(int32_t x, int32_t y, BottleCell* piece)
{
    Collector::StoreReference(&Slot(x, y), piece);
}

BottleCell* Bottle::GetCell(int32_t x, int32_t y)
{
    return cells != nullptr && IsInside(x, y) ? Slot(x, y) : nullptr;
}

bool Bottle::TryPlace(int32_t x, int32_t y, BottleCell* piece)
{
    if (cells == nullptr || !IsInside(x, y) || Slot(x, y) != nullptr)
        return false;
    Put(x, y, piece);
    return true;
}

BottleCell* Bottle::RemoveCell(int32_t x, int32_t y)
{
    BottleCell* piece = GetCell(x, y);
    if (piece != nullptr)
        Put(x, y, nullptr);
    return piece;
}

CellList* Bottle::Scratch()
{
    return Made(scratch);
}

// Movers are listed column by column from the bottom, so a stack falls together: once the piece in
// row 3 has left, the one in row 4 can follow in the same pass. A pair is listed once, by its left
// or lower half. A pair whose right half rests on a falling piece waits for the next pass, because
// that piece's column comes later.
bool Bottle::ApplyGravity()
{
    CellList* movers = Scratch();
    movers->Clear();
    for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y)
        {
            BottleCell* piece = GetCell(x, y);
            if (piece != nullptr && !piece->isMonster && (piece->partner == nullptr || !movers->Contains(piece->partner)))
                movers->Add(piece);
        }
    bool moved = false;
    for (int32_t i = 0; i < movers->Count(); ++i)
    {
        BottleCell* piece = (*movers)[i];
        const int32_t x = piece->cell.x, y = piece->cell.y;
        if (y < 1)
            continue;
        // A target below must be inside: the neck's columns lie within the body's, so this only
        // guards against a piece whose cell disagrees with its slot.
        const bool belowFree = IsInside(x, y - 1) && Slot(x, y - 1) == nullptr;
        BottleCell* other = piece->partner;
        if (other == nullptr)
        {
            if (!belowFree)
                continue;
            Put(x, y, nullptr);
            Put(x, y - 1, piece);
            piece->SetCell(x, y - 1);
            moved = true;
            continue;
        }
        const int32_t px = other->cell.x, py = other->cell.y;
        // In an upright pair the slot below the upper half holds the lower half, which moves too
        // and so counts as free.
        if (!belowFree || !IsInside(px, py - 1) || (Slot(px, py - 1) != nullptr && Slot(px, py - 1) != piece))
            continue;
        // Both old slots are emptied before either new one is filled. For a pair in rows 4 and 5,
        // the upper half's new slot is the lower half's old one, and emptying it later would lose
        // the upper half.
        Put(x, y, nullptr);
        // A partner one row above the top has no slot to empty, yet its target can be inside.
        if (IsInside(px, py))
            Put(px, py, nullptr);
        Put(x, y - 1, piece);
        Put(px, py - 1, other);
        piece->SetCell(x, y - 1);
        other->SetCell(px, py - 1);
        moved = true;
    }
    movers->Clear();
    return moved;
}

// GetCell answers null past the edge, which is what ends the walk there. Scratch() must have been
// called before, since the list is used directly here.
void Bottle::CollectRun(BottleCell* from, int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    for (int32_t cx = x + dx, cy = y + dy;; cx += dx, cy += dy)
    {
        BottleCell* next = GetCell(cx, cy);
        if (next == nullptr || !from->SameColour(next))
            return;
        scratch->Add(next);
    }
}

CellList* Bottle::FindLinesAt(int32_t x, int32_t y)
{
    CellList* found = Made(matches);
    found->Clear();
    BottleCell* centre = GetCell(x, y);
    if (centre == nullptr)
        return found;
    found->Add(centre);
    CellList* run = Scratch();
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        const int32_t dx = axis == 0 ? 0 : 1, dy = axis == 0 ? 1 : 0;
        run->Clear();
        CollectRun(centre, x, y, dx, dy);
        CollectRun(centre, x, y, -dx, -dy);
        // Both directions count together, so two above and one below are enough. The axes do not:
        // two beside in the column and two in the row add nothing, and the result stays the centre
        // alone.
        if (run->Count() >= kRunBeside)
            for (int32_t i = 0; i < run->Count(); ++i)
                found->Add((*run)[i]);
    }
    run->Clear();
    return found;
}

void RegisterBottle(Tarnix::Image* game)
{
    using Tarnix::ClassBuilder;
    namespace FieldAttributes = Tarnix::FieldAttributes;
    using Self = Bottle;
    constexpr uint16_t kPrivate = FieldAttributes::Private;
    Tarnix::ArrayOf<BottleCell*>::StaticClass();
    CellList::StaticClass();
    ClassBuilder<Self>(game, GameNames::kNamespace, "Bottle")
        .Field("cells", &Self::cells, kPrivate)
        .Field("width", &Self::width, kPrivate)
        .Field("height", &Self::height, kPrivate)
        .Field("neckHeight", &Self::neckHeight, kPrivate)
        .Field("neckWidth", &Self::neckWidth, kPrivate)
        .Field("neckX", &Self::neckX, kPrivate)
        .Field("scratch", &Self::scratch, kPrivate)
        .Field("matches", &Self::matches, kPrivate)
        .Method("Setup", &Self::Setup)
        .Method("get_Width", &Self::get_Width, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::SpecialName)
        .Method("get_Height", &Self::get_Height, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::SpecialName)
        .Method("IsInside", &Self::IsInside)
        .Method("IsInsideCell", &Self::IsInsideCell)
        .Method("GetCell", &Self::GetCell)
        .Method("GetCellAt", &Self::GetCellAt)
        .Method("TryPlace", &Self::TryPlace)
        .Method("RemoveCell", &Self::RemoveCell)
        .Method("ApplyGravity", &Self::ApplyGravity)
        .Method("FindLinesAt", &Self::FindLinesAt);
}
} // namespace Game
