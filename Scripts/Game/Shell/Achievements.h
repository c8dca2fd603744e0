#pragma once
// The game's 31 achievements (ids and titles in GameNames.h; the ids are also the leaderboard
// service's identifiers): saved progress per achievement inside the saved root, one report to
// the service when the goal is reached, and the reward granted only when the service confirms
// the report. Main thread.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace Game
{
class AchievementProgress : public Tarnix::Object
{
    TARNIX_CLASS(AchievementProgress, Tarnix::Object)
public:
    Tarnix::String* id;
    int32_t progress;
    bool completed;
};

// The saved container: one object holding one list.
class AchievementProgressList : public Tarnix::Object
{
    TARNIX_CLASS(AchievementProgressList, Tarnix::Object)
public:
    Tarnix::List<AchievementProgress*>* list;

    static AchievementProgressList* NewEmpty();
};

class AchievementDef : public Tarnix::Object
{
    TARNIX_CLASS(AchievementDef, Tarnix::Object)
public:
    Tarnix::String* id;
    Tarnix::String* title;
    int32_t goal;
    int32_t reward;
};

class Achievements : public Tarnix::Object
{
    TARNIX_CLASS(Achievements, Tarnix::Object)
public:
    // Built once, on first use, in table order.
    static Tarnix::List<AchievementDef*>* Definitions();
    // Adds to the achievement's progress (a first call makes its record and it joins the saved
    // list); reaching the goal completes it once, reports it and saves. Two records of one id
    // raise InvalidOperationException, an id outside the table NullReferenceException.
    static void AddProgress(Tarnix::String* id, int32_t amount);
    static AchievementProgressList* GetProgressList();

    static inline Tarnix::List<AchievementDef*>* s_Definitions = nullptr;
};

// The completion callback's target: the reward of the achievement reported.
class AchievementReward : public Tarnix::Object
{
    TARNIX_CLASS(AchievementReward, Tarnix::Object)
public:
    int32_t reward;
    void Grant();
};

void RegisterAchievements(Tarnix::Image* game);
} // namespace Game
