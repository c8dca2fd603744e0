#pragma once
// The matchmaking tests' callback target (Game.MatchRecorder): each method keeps what it was
// called with, for the test to read. Main thread.
#include "Scripts/Engine/Networking/Match/MatchTypes.h"

namespace NetworkingTest
{
using namespace TrelmEngine::Networking::Match;

class MatchRecorder : public Tarnix::Object
{
    TARNIX_CLASS(MatchRecorder, Tarnix::Object)
public:
    static MatchRecorder* New();
    void OnJoined(bool success, Tarnix::String* extendedInfo, JoinedMatch* match);
    void OnResult(bool success, Tarnix::String* extendedInfo);
    void OnList(bool success, Tarnix::String* extendedInfo, Tarnix::List<MatchListing*>* listings);
    JoinedMatchCallback* Joined();
    MatchResultCallback* Result();
    MatchListCallback* Listed();

    int32_t m_Calls;
    bool m_Success;
    Tarnix::String* m_ExtendedInfo;
    JoinedMatch* m_Match;
    Tarnix::List<MatchListing*>* m_Listings;
};

void RegisterMatchTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
