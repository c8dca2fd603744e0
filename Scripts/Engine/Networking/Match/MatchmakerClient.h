#pragma once
// TrelmEngine.Networking.Match.MatchmakerClient: a behaviour through which a game creates, joins,
// lists and destroys matches and drops participants on the matchmaking service at BaseUri. Each
// operation posts one URL-encoded form and answers the coroutine that waits for the reply (null
// when nothing is sent); the reply's JSON fills the kind's response, and its handler calls the
// caller's callback on the main thread. Creates and joins that succeed keep the match's access
// token for later requests. A password or access token is sent only to an https BaseUri; otherwise
// nothing is sent and the callback hears why. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Networking/Match/MatchTypes.h"

#include <cstdint>

namespace Tarnix
{
class Uri;
}

namespace TrelmEngine
{
class Coroutine;
namespace Networking
{
class TrelmWebRequest;
namespace Match
{
class MatchmakerClient : public MonoBehaviour
{
    TARNIX_CLASS(MatchmakerClient, MonoBehaviour)
public:
    enum class Kind : int32_t
    {
        Create,
        Join,
        Destroy,
        Drop,
        List,
        Flag,
    };

    void Ctor();
    Tarnix::Uri* GetBaseUri() { return m_BaseUri; }
    void SetBaseUri(Tarnix::Uri* value);

    Coroutine* CreateMatch(Tarnix::String* name, uint32_t size, bool advertise, Tarnix::String* password,
                           Tarnix::String* publicAddress, Tarnix::String* privateAddress, int32_t score, int32_t domain,
                           JoinedMatchCallback* callback);
    Coroutine* CreateMatch(MatchCreateRequest* request, JoinedMatchCallback* callback);
    Coroutine* JoinMatch(NetworkId netId, Tarnix::String* password, Tarnix::String* publicAddress, Tarnix::String* privateAddress,
                         int32_t score, int32_t domain, JoinedMatchCallback* callback);
    Coroutine* JoinMatch(MatchJoinRequest* request, JoinedMatchCallback* callback);
    Coroutine* DestroyMatch(NetworkId netId, int32_t domain, MatchResultCallback* callback);
    Coroutine* DestroyMatch(MatchDestroyRequest* request, MatchResultCallback* callback);
    Coroutine* DropConnection(NetworkId netId, NodeId nodeId, int32_t domain, MatchResultCallback* callback);
    Coroutine* DropConnection(ConnectionDropRequest* request, MatchResultCallback* callback);
    Coroutine* ListMatches(int32_t pageNumber, int32_t pageSize, Tarnix::String* nameFilter, bool filterFlag,
                           int32_t score, int32_t domain, MatchListCallback* callback);
    Coroutine* ListMatches(MatchListRequest* request, MatchListCallback* callback);
    Coroutine* SetMatchFlag(NetworkId networkId, bool flag, int32_t domain, MatchResultCallback* callback);
    Coroutine* SetMatchFlag(MatchFlagRequest* request, MatchResultCallback* callback);

    // The kind's handler: a create or join that succeeded keeps its token; then the callback.
    void OnResponse(Kind kind, MatchResponse* response, Tarnix::Object* callback);

    Tarnix::Uri* m_BaseUri;

private:
    Coroutine* Send(Kind kind, MatchRequest* request, Tarnix::Object* callback);
};

// The coroutine of one request: sends it, waits for its operation, reads the reply into a new
// response of the kind and hands it to the client's handler. Reset raises NotSupportedException.
class MatchResponseRoutine : public Tarnix::Object
{
    TARNIX_CLASS(MatchResponseRoutine, Tarnix::Object)
public:
    static MatchResponseRoutine* New(MatchmakerClient* client, TrelmWebRequest* request, MatchmakerClient::Kind kind, Tarnix::Object* callback);
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return m_Current; }
    void Reset();
    void Dispose() { m_State = kDone; }
    Tarnix::IEnumerator* AsEnumerator() { return reinterpret_cast<Tarnix::IEnumerator*>(this); }

    static constexpr int32_t kSending = 0;
    static constexpr int32_t kWaiting = 1;
    static constexpr int32_t kDone = 2;

    MatchmakerClient* m_Client;
    TrelmWebRequest* m_Request;
    Tarnix::Object* m_Callback;
    Tarnix::Object* m_Current;
    int32_t m_Kind;
    int32_t m_State;
};

void RegisterMatchmakerClient(Tarnix::Image* image);
} // namespace Match
} // namespace Networking
} // namespace TrelmEngine
