/*
 * Builds the level rows from a short table of runs and answers lookups by level, and gives the
 * fall interval of the current mode. The type initialiser Cctor expands the runs into one list;
 * Entries makes sure that this has happened, and Find goes through Entries.
 */
#include "Scripts/Game/Screens/LevelTable.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Game/Board/GameMode.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace
{
// A run of levels: from `first` to `last`, the count either fixed or the level plus `offset`.
struct LevelRun
{
    int32_t first;
    int32_t last;
    int32_t fixedCount; // 0: level + offset
    int32_t offset;
    int32_t freeTopRows;
};

// Runs must ascend without gaps or overlaps, as the list is filled in this order. The run from 79
// to 89 has offset 6, so level 79 gets 85 monsters and level 89 gets 95.
constexpr LevelRun kRuns[] = {
    {1, 1, 2, 0, 7},     {2, 3, 0, 1, 6},     {4, 4, 6, 0, 7},      {5, 5, 6, 0, 6},      {6, 7, 8, 0, 6},
    {8, 10, 0, 1, 6},    {11, 18, 0, 1, 7},   {19, 27, 0, 1, 6},    {28, 40, 0, 1, 5},    {41, 49, 0, 1, 4},
    {50, 56, 0, 1, 3},   {57, 57, 59, 0, 3},  {58, 58, 61, 0, 3},   {59, 59, 63, 0, 3},   {60, 78, 0, 5, 3},
    {79, 89, 0, 6, 3},   {90, 100, 95, 0, 3}, {101, 111, 100, 0, 3}, {112, 122, 102, 0, 3}, {123, 130, 104, 0, 3},
};
} // namespace

void LevelTable::Cctor()
{
    auto* rows = Tarnix::List<LevelConfig*>::New(kLevelCount);
    for (const LevelRun& run : kRuns)
        for (int32_t level = run.first; level <= run.last; ++level)
            rows->Add(LevelConfig::New(level, run.fixedCount != 0 ? run.fixedCount : level + run.offset, run.freeTopRows));
    // Stored only when complete, so entries is either null or the full list.
    Tarnix::Collector::StoreReference(&entries, rows);
}

Tarnix::List<LevelConfig*>* LevelTable::Entries()
{
    StaticClass()->EnsureInitialized();
    return entries;
}

// Compares levels instead of computing an index, so any number may be passed.
LevelConfig* LevelTable::Find(int32_t level)
{
    Tarnix::List<LevelConfig*>* rows = Entries();
    for (int32_t i = 0; i < rows->Count(); ++i)
        if ((*rows)[i]->level == level)
            return (*rows)[i];
    return nullptr;
}

float LevelTable::FallInterval()
{
    if (GameMode::IsMode0())
        return 1.0f;
    if (GameMode::IsMode1())
        return 0.7f;
    if (GameMode::IsMode2())
        return 0.5f;
    return 1.0f;
}

void RegisterLevelTable(Tarnix::Image* game)
{
    Tarnix::List<LevelConfig*>::StaticClass();
    Tarnix::ClassBuilder<LevelTable> table(game, GameNames::kNamespace, "LevelTable");
    table.StaticField("entries", &LevelTable::entries)
        .TypeInitializer<&LevelTable::Cctor>()
        .Method("Find", &LevelTable::Find)
        .Method("FallInterval", &LevelTable::FallInterval);
    RegisterSingletonStatics<LevelTable>(table);
}
} // namespace Game
