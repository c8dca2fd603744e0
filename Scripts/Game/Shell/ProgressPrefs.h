#pragma once
// Progress counters kept directly as integer preferences (keys and prefixes in GameNames.h):
// the reached level per game mode, two tallies per index, a best value with two companions and
// two flags. A write the store refuses raises PreferenceWriteException. Main thread.
#include "Scripts/Engine/Core/Events/TrelmAction.h"

namespace Game
{
class ProgressPrefs : public Tarnix::Object
{
    TARNIX_CLASS(ProgressPrefs, Tarnix::Object)
public:
    // 0 for a mode never played.
    static int32_t GetReachedLevel(int32_t mode);
    static void AdvanceLevel(int32_t mode);
    static void AddTallyA(int32_t index, int32_t amount);
    static void AddTallyB(int32_t index, int32_t amount);
    static int32_t GetTallyA(int32_t index);
    static int32_t GetTallyB(int32_t index);
    // Only a value above the stored best is stored, with its companions; then the callback
    // (may be null) runs.
    static void RecordBest(int32_t value, int32_t second, int32_t third, TrelmEngine::Events::TrelmAction<>* onRecorded);
    static int32_t GetBest();
    static int32_t GetBestSecond();
    static int32_t GetBestThird();
    static void MarkFlagOne();
    static void MarkFlagTwo();
    static bool IsFlagOneClear();
    static bool IsFlagTwoSet();
};

void RegisterProgressPrefs(Tarnix::Image* game);
} // namespace Game
