/*
 * Keeps game progress as plain integers in PlayerPrefs. Each accessor builds its key from a
 * GameNames constant, with the mode or index appended for numbered counters, then reads, adds to
 * or sets the value. Nothing is cached here, so a change made elsewhere is seen by the next read.
 * RegisterProgressPrefs makes the methods known to the managed image.
 */
#include "Scripts/Game/Shell/ProgressPrefs.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/AppData.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;

namespace
{
Tarnix::String* CounterKey(const char* key)
{
    return Tarnix::String::New(key);
}

// The number is appended in decimal with no separator: 12 gives the prefix followed by "12", and a
// negative number keeps its minus sign.
Tarnix::String* CounterKey(const char* prefix, int32_t number)
{
    return Tarnix::String::New((prefix + std::to_string(number)).c_str());
}

int32_t ReadCounter(Tarnix::String* key)
{
    return TE::PlayerPrefs::GetInt(key);
}

// A missing key reads as 0, so the first addition stores the amount itself. WrappingAdd is used
// because overflow of a plain signed + is undefined in C++.
void AddToCounter(Tarnix::String* key, int32_t amount)
{
    TE::PlayerPrefs::SetInt(key, WrappingAdd(ReadCounter(key), amount));
}
} // namespace

int32_t ProgressPrefs::GetReachedLevel(int32_t mode)
{
    return ReadCounter(CounterKey(GameNames::kPrefReachedLevelPrefix, mode));
}

void ProgressPrefs::AdvanceLevel(int32_t mode)
{
    AddToCounter(CounterKey(GameNames::kPrefReachedLevelPrefix, mode), 1);
}

void ProgressPrefs::AddTallyA(int32_t index, int32_t amount)
{
    AddToCounter(CounterKey(GameNames::kPrefTallyAPrefix, index), amount);
}

void ProgressPrefs::AddTallyB(int32_t index, int32_t amount)
{
    AddToCounter(CounterKey(GameNames::kPrefTallyBPrefix, index), amount);
}

int32_t ProgressPrefs::GetTallyA(int32_t index)
{
    return ReadCounter(CounterKey(GameNames::kPrefTallyAPrefix, index));
}

int32_t ProgressPrefs::GetTallyB(int32_t index)
{
    return ReadCounter(CounterKey(GameNames::kPrefTallyBPrefix, index));
}

// RecordBest(10, 3, 7) stores 10 as best, 7 in companion one and 3 in companion two. A missing
// best reads as 0, so the first value recorded must be at least 1.
void ProgressPrefs::RecordBest(int32_t value, int32_t second, int32_t third, TE::Events::TrelmAction<>* onRecorded)
{
    // A tie also returns here, keeping the old companions and skipping the callback.
    if (GetBest() >= value)
        return;
    TE::PlayerPrefs::SetInt(CounterKey(GameNames::kPrefBest), value);
    // The first companion holds the third value, the second the second.
    TE::PlayerPrefs::SetInt(CounterKey(GameNames::kPrefBestCompanionOne), third);
    TE::PlayerPrefs::SetInt(CounterKey(GameNames::kPrefBestCompanionTwo), second);
    // Runs after all three writes, so a handler that calls the getters sees the new values.
    if (onRecorded != nullptr)
        onRecorded->Invoke();
}

int32_t ProgressPrefs::GetBest()
{
    return ReadCounter(CounterKey(GameNames::kPrefBest));
}

// Reads companion two, matching the crossed order in RecordBest; change both together.
int32_t ProgressPrefs::GetBestSecond()
{
    return ReadCounter(CounterKey(GameNames::kPrefBestCompanionTwo));
}

int32_t ProgressPrefs::GetBestThird()
{
    return ReadCounter(CounterKey(GameNames::kPrefBestCompanionOne));
}

void ProgressPrefs::MarkFlagOne()
{
    TE::PlayerPrefs::SetInt(CounterKey(GameNames::kPrefFlagOne), 1);
}

void ProgressPrefs::MarkFlagTwo()
{
    TE::PlayerPrefs::SetInt(CounterKey(GameNames::kPrefFlagTwo), 1);
}

// True until MarkFlagOne has run, the opposite sense to IsFlagTwoSet.
bool ProgressPrefs::IsFlagOneClear()
{
    return ReadCounter(CounterKey(GameNames::kPrefFlagOne)) == 0;
}

bool ProgressPrefs::IsFlagTwoSet()
{
    return ReadCounter(CounterKey(GameNames::kPrefFlagTwo)) == 1;
}

void RegisterProgressPrefs(Tarnix::Image* game)
{
    using Self = ProgressPrefs;
    Tarnix::ClassBuilder<Self>(game, GameNames::kNamespace, "ProgressPrefs", TE::RegistrationHelpers::kStaticClass)
        .Method("GetReachedLevel", &Self::GetReachedLevel)
        .Method("AdvanceLevel", &Self::AdvanceLevel)
        .Method("AddTallyA", &Self::AddTallyA)
        .Method("AddTallyB", &Self::AddTallyB)
        .Method("GetTallyA", &Self::GetTallyA)
        .Method("GetTallyB", &Self::GetTallyB)
        .Method("RecordBest", &Self::RecordBest)
        .Method("GetBest", &Self::GetBest)
        .Method("GetBestSecond", &Self::GetBestSecond)
        .Method("GetBestThird", &Self::GetBestThird)
        .Method("MarkFlagOne", &Self::MarkFlagOne)
        .Method("MarkFlagTwo", &Self::MarkFlagTwo)
        .Method("IsFlagOneClear", &Self::IsFlagOneClear)
        .Method("IsFlagTwoSet", &Self::IsFlagTwoSet);
}
} // namespace Game
