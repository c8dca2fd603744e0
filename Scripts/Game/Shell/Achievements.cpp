/*
 * Counts progress towards the achievements and pays for the completed ones. AddProgress finds the
 * id's record in the saved list and its goal in the definition table, adds the amount and saves.
 * Once the goal is reached it marks the record completed and hands the game-center manager a
 * callback bound to a small reward object, whose Grant adds the points to the saved profile. The
 * definition table is built from constant arrays and shared through a static field, while the
 * progress records belong to the saved root.
 */
#include "Scripts/Game/Shell/Achievements.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/AppData.h"
#include "Scripts/Game/Screens/SocialServices.h"
#include "Scripts/Game/Shell/SaveData.h"

#include <iterator>

namespace Game
{
using Tarnix::Collector;

namespace
{
// The goals, in table order; every achievement rewards the same.
constexpr int32_t kGoals[] = {10, 10, 10, 30, 30, 30, 50, 50, 50, 80, 80, 80, 100, 100, 100, 120,
                              120, 120, 130, 130, 130, 1, 1, 50, 500, 20, 200, 1000, 10, 100, 1000};
// The two tables are paired by row number alone. A differing length stops the build, but a changed
// order in just one of them would give ids another row's goal unnoticed.
static_assert(std::size(kGoals) == std::size(GameNames::kAchievements));
constexpr int32_t kReward = 5;

// Compares the text and not the pointers, since equal ids may be separate string objects. A null
// id matches nothing, not even another null.
bool SameId(Tarnix::String* a, Tarnix::String* b)
{
    return a != nullptr && b != nullptr && a->EqualsUtf16(b->GetChars(), b->GetLength());
}

// The one record of the id in the saved list, null when there is none.
AchievementProgress* RecordOf(AchievementProgressList* saved, Tarnix::String* id)
{
    AchievementProgress* found = nullptr;
    // The scan goes on after a match, because a second record of the same id has to be found to
    // raise. Null entries are skipped.
    for (int32_t i = 0; i < saved->list->Count(); ++i)
    {
        AchievementProgress* record = (*saved->list)[i];
        if (record == nullptr || !SameId(record->id, id))
            continue;
        if (found != nullptr)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "Sequence contains more than one matching element");
        found = record;
    }
    return found;
}
} // namespace

// The list is made together with its container because RecordOf and AddProgress use it without a
// null check.
AchievementProgressList* AchievementProgressList::NewEmpty()
{
    auto* container = NewRecord<AchievementProgressList>();
    Collector::StoreReference(&container->list, Tarnix::List<AchievementProgress*>::New());
    return container;
}

Tarnix::List<AchievementDef*>* Achievements::Definitions()
{
    if (s_Definitions != nullptr)
        return s_Definitions;
    auto* table = Tarnix::List<AchievementDef*>::New(static_cast<int32_t>(std::size(kGoals)));
    for (size_t row = 0; row < std::size(kGoals); ++row)
    {
        auto* definition = NewRecord<AchievementDef>();
        Collector::StoreReference(&definition->id, Tarnix::String::New(GameNames::kAchievements[row].id));
        Collector::StoreReference(&definition->title, Tarnix::String::New(GameNames::kAchievements[row].title));
        definition->goal = kGoals[row];
        definition->reward = kReward;
        table->Add(definition);
    }
    // Stored only when every row is in, so a build cut short by an exception leaves the field null
    // and the next call starts again.
    Collector::StoreReference(&s_Definitions, table);
    return s_Definitions;
}

AchievementProgressList* Achievements::GetProgressList()
{
    return SaveData::Root()->achievements;
}

void Achievements::AddProgress(Tarnix::String* id, int32_t amount)
{
    AchievementProgressList* saved = GetProgressList();
    AchievementProgress* record = RecordOf(saved, id);
    // A completed record takes no more progress, which keeps its goal from being reported twice.
    if (record != nullptr && record->completed)
        return;
    AchievementDef* definition = nullptr;
    Tarnix::List<AchievementDef*>* table = Definitions();
    for (int32_t i = 0; i < table->Count() && definition == nullptr; ++i)
        if (SameId((*table)[i]->id, id))
            definition = (*table)[i];
    // Raised before a record is made or changed, so an unknown id leaves the saved list as it was.
    if (definition == nullptr)
        Tarnix::Raise(nullptr);
    if (record != nullptr)
        record->progress = WrappingAdd(record->progress, amount);
    else
    {
        // The fresh record joins the saved list, so counted achievements add up across calls.
        record = NewRecord<AchievementProgress>();
        Collector::StoreReference(&record->id, id);
        record->progress = amount;
        saved->list->Add(record);
    }
    // With a goal of 30 and saved progress of 25, an amount of 4 gives 29 and is only saved; an
    // amount of 10 gives 35 and completes. Progress is not cut back to the goal.
    if (record->progress < definition->goal)
    {
        SaveData::Save();
        return;
    }
    // Set before the report goes out, so a call for the same id made during the report returns
    // early.
    record->completed = true;
    auto* reward = NewRecord<AchievementReward>();
    reward->reward = definition->reward;
    using Callback = TrelmEngine::Events::TrelmAction<>;
    // The amount travels in the reward object the delegate is bound to. Grant is looked up by name
    // and parameter count, so both must match its registration below.
    auto* onReported = static_cast<Callback*>(
        Tarnix::Delegate::Create(Callback::StaticClass(), reward, AchievementReward::StaticClass()->FindOwnMethod("Grant", 0)));
    GameCenterManager::GetInstance()->ReportAchievement(id, onReported);
    // Saves the completion and the final progress without waiting for the callback.
    SaveData::Save();
}

void AchievementReward::Grant()
{
    // AddPoints saves by itself, so nothing more is needed here.
    AppData::AddPoints(reward);
}

void RegisterAchievements(Tarnix::Image* game)
{
    namespace RH = TrelmEngine::RegistrationHelpers;
    Tarnix::ClassBuilder<AchievementProgress>(game, GameNames::kNamespace, "AchievementProgress", RH::kSerializableRecord)
        .Field("id", &AchievementProgress::id)
        .Field("progress", &AchievementProgress::progress)
        .Field("completed", &AchievementProgress::completed);
    Tarnix::ClassBuilder<AchievementProgressList>(game, GameNames::kNamespace, "AchievementProgressList", RH::kSerializableRecord)
        .Field("list", &AchievementProgressList::list);
    Tarnix::ClassBuilder<AchievementDef>(game, GameNames::kNamespace, "AchievementDef", RH::kSerializableRecord)
        .Field("id", &AchievementDef::id)
        .Field("title", &AchievementDef::title)
        .Field("goal", &AchievementDef::goal)
        .Field("reward", &AchievementDef::reward);
    Tarnix::ClassBuilder<Achievements>(game, GameNames::kNamespace, "Achievements", RH::kStaticClass)
        .StaticField("definitions", &Achievements::s_Definitions, RH::kPrivateStatic)
        .Method("AddProgress", &Achievements::AddProgress)
        .Method("GetProgressList", &Achievements::GetProgressList);
    Tarnix::ClassBuilder<AchievementReward>(game, GameNames::kNamespace, "AchievementReward", Tarnix::TypeAttributes::NotPublic)
        .Field("reward", &AchievementReward::reward)
        .Method("Grant", &AchievementReward::Grant);
}
} // namespace Game
