/*
 * Makes delegates that aim the match callbacks at a recorder object, which counts the calls and
 * keeps the latest arguments. The delegates look up their target methods by registered name, so
 * RegisterMatchTestScripts has to run before one is made. The join and list handlers go through
 * OnResult, so one callback raises the count by one.
 */
#include "Scripts/Engine/Networking/Match/MatchTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"

namespace NetworkingTest
{
MatchRecorder* MatchRecorder::New()
{
    return static_cast<MatchRecorder*>(StaticClass()->NewObject());
}

void MatchRecorder::OnJoined(bool success, Tarnix::String* extendedInfo, JoinedMatch* match)
{
    OnResult(success, extendedInfo);
    Tarnix::Collector::StoreReference(&m_Match, match);
}

// Only the count accumulates; the other values are overwritten. m_Match and m_Listings are left
// alone, so after a plain result they may still hold an earlier call's object.
void MatchRecorder::OnResult(bool success, Tarnix::String* extendedInfo)
{
    ++m_Calls;
    m_Success = success;
    Tarnix::Collector::StoreReference(&m_ExtendedInfo, extendedInfo);
}

void MatchRecorder::OnList(bool success, Tarnix::String* extendedInfo, Tarnix::List<MatchListing*>* listings)
{
    OnResult(success, extendedInfo);
    Tarnix::Collector::StoreReference(&m_Listings, listings);
}

JoinedMatchCallback* MatchRecorder::Joined()
{
    // The 3 is OnJoined's parameter count; changing its signature or registered name means
    // changing this lookup as well.
    return static_cast<JoinedMatchCallback*>(Tarnix::Delegate::Create(JoinedMatchCallback::StaticClass(), this, StaticClass()->FindOwnMethod("OnJoined", 3)));
}

MatchResultCallback* MatchRecorder::Result()
{
    return static_cast<MatchResultCallback*>(Tarnix::Delegate::Create(MatchResultCallback::StaticClass(), this, StaticClass()->FindOwnMethod("OnResult", 2)));
}

MatchListCallback* MatchRecorder::Listed()
{
    return static_cast<MatchListCallback*>(Tarnix::Delegate::Create(MatchListCallback::StaticClass(), this, StaticClass()->FindOwnMethod("OnList", 3)));
}

void RegisterMatchTestScripts(Tarnix::Image* game)
{
    typedef MatchRecorder R;
    Tarnix::ClassBuilder<R>(game, "Game", "MatchRecorder")
        .Field("m_Calls", &R::m_Calls)
        .Field("m_Success", &R::m_Success)
        .Field("m_ExtendedInfo", &R::m_ExtendedInfo)
        .Field("m_Match", &R::m_Match)
        .Field("m_Listings", &R::m_Listings)
        .Method("OnJoined", &R::OnJoined)
        .Method("OnResult", &R::OnResult)
        .Method("OnList", &R::OnList);
}
} // namespace NetworkingTest
