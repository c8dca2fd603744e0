#pragma once
// The saved-progress tests' fixture: the game fixture over a preference store of its own, kept
// in a scratch bundle's preference file, with no root loaded at the start.
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/TestSupport/Core/ScratchFolder.h"
#include "Scripts/Game/GameTestSupport.h"

#include <string>
#include <vector>

#include "Scripts/Game/Shell/OnlineServices.h"

namespace GameTest
{
// The leaderboard service as a test sets it: every report counted, confirmed when `confirms`.
class RecordingGameCenter : public Game::GameCenterManager
{
    TARNIX_CLASS(RecordingGameCenter, Game::GameCenterManager)
public:
    void ReportAchievement(Tarnix::String* achievementId, TrelmEngine::Events::TrelmAction<>* onReported) override;

    static inline std::vector<std::string> reports;
    static inline bool confirms = false;
};
void RegisterSaveTestScripts(Tarnix::Image* game);

class SaveFixture : public GameFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // As a new player process: the store reads its file again and no root is loaded.
    void Restart();
    // Every later store write refused (until Accept).
    static void Refuse();
    static void Accept();
    // The text under the key ("" when missing).
    static std::string Stored(const char* key);
    static void Store(const char* key, const std::string& text);
    std::string File() const;

    ScratchFolder scratch;
    PlatformCalls previous;
};
} // namespace GameTest
