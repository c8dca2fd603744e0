#pragma once
// The matchmaking client's records in "TrelmEngine.Networking.Match": the requests (each kind's
// own fields after the shared ones), the responses the JSON reply fills by field name, the
// listings and the joined match handed to callers, the 64-byte access token and the process's
// token table by network id, and the callback types. Main thread.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTypes.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
template<class T> class List;
}

namespace TrelmEngine
{
namespace Networking
{
namespace Match
{
enum class ConnectPriority : int32_t
{
    Direct = 0,
    Relay = 1,
};
TARNIX_ENUM(ConnectPriority)

// ---- Requests ---------------------------------------------------------------------------------

class MatchRequest : public Tarnix::Object
{
    TARNIX_CLASS(MatchRequest, Tarnix::Object)
public:
    static constexpr int32_t kProtocolVersion = 3;
    static inline int32_t s_ProtocolVersion = kProtocolVersion;

    SourceId m_SourceId;
    Tarnix::String* m_ProjectId;
    Tarnix::String* m_AccessTokenString;
    int32_t m_Domain;
};

class MatchCreateRequest : public MatchRequest
{
    TARNIX_CLASS(MatchCreateRequest, MatchRequest)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    Tarnix::String* m_Name;
    uint32_t m_Size;
    Tarnix::String* m_PublicAddress;
    Tarnix::String* m_PrivateAddress;
    int32_t m_Score;
    bool m_Advertise;
    Tarnix::String* m_Password;
};

class MatchJoinRequest : public MatchRequest
{
    TARNIX_CLASS(MatchJoinRequest, MatchRequest)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    NetworkId m_NetworkId;
    Tarnix::String* m_PublicAddress;
    Tarnix::String* m_PrivateAddress;
    int32_t m_Score;
    Tarnix::String* m_Password;
};

class MatchDestroyRequest : public MatchRequest
{
    TARNIX_CLASS(MatchDestroyRequest, MatchRequest)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    NetworkId m_NetworkId;
};

class ConnectionDropRequest : public MatchRequest
{
    TARNIX_CLASS(ConnectionDropRequest, MatchRequest)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    NetworkId m_NetworkId;
    NodeId m_NodeId;
};

class MatchListRequest : public MatchRequest
{
    TARNIX_CLASS(MatchListRequest, MatchRequest)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    int32_t m_PageSize;
    int32_t m_PageNumber;
    Tarnix::String* m_NameFilter;
    bool m_FilterFlag;
    int32_t m_Score;
};

class MatchFlagRequest : public MatchRequest
{
    TARNIX_CLASS(MatchFlagRequest, MatchRequest)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    NetworkId m_NetworkId;
    bool m_Flag;
};

// ---- Responses (filled from the reply's JSON by field name; identifiers as the plain numbers the
// JSON holds) -----------------------------------------------------------------------------------

class MatchResponse : public Tarnix::Object
{
    TARNIX_CLASS(MatchResponse, Tarnix::Object)
public:
    // Success false; text after what ExtendedInfo holds (null counts as empty).
    void SetFailure(Tarnix::String* text);

    bool success;
    Tarnix::String* extendedInfo;
};

class BasicMatchResponse : public MatchResponse
{
    TARNIX_CLASS(BasicMatchResponse, MatchResponse)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
};

class MatchCreateResponse : public MatchResponse
{
    TARNIX_CLASS(MatchCreateResponse, MatchResponse)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    Tarnix::String* address;
    int32_t port;
    int32_t domain;
    uint64_t networkId; // NetworkId
    Tarnix::String* accessTokenString;
    uint16_t nodeId; // NodeId
    bool usingRelay;
};

class MatchJoinResponse : public MatchResponse
{
    TARNIX_CLASS(MatchJoinResponse, MatchResponse)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    Tarnix::String* address;
    int32_t port;
    int32_t domain;
    uint64_t networkId; // NetworkId
    Tarnix::String* accessTokenString;
    uint16_t nodeId; // NodeId
    bool usingRelay;
};

class ConnectionDropResponse : public MatchResponse
{
    TARNIX_CLASS(ConnectionDropResponse, MatchResponse)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    uint64_t networkId; // NetworkId
};

class DirectConnectDescriptor : public Tarnix::Object
{
    TARNIX_CLASS(DirectConnectDescriptor, Tarnix::Object)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    uint16_t nodeId; // NodeId
    Tarnix::String* publicAddress;
    Tarnix::String* privateAddress;
    ConnectPriority priority;
};

class MatchDescriptor : public Tarnix::Object
{
    TARNIX_CLASS(MatchDescriptor, Tarnix::Object)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    uint64_t networkId; // NetworkId
    Tarnix::String* name;
    int32_t scoreAverage;
    int32_t capacity;
    int32_t playerCount;
    bool isPrivate;
    uint16_t hostNodeId; // NodeId
    Tarnix::List<DirectConnectDescriptor*>* directConnectInfos;
};

class MatchListResponse : public MatchResponse
{
    TARNIX_CLASS(MatchListResponse, MatchResponse)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    void Ctor();
    Tarnix::List<MatchDescriptor*>* matches;
};

// ---- What callers get ---------------------------------------------------------------------------

class AccessToken : public Tarnix::Object
{
    TARNIX_CLASS(AccessToken, Tarnix::Object)
public:
    static constexpr int32_t kLength = 64;
    // 64 zero bytes.
    static AccessToken* New();
    // The Base64 text's bytes; text that is not Base64 of 64 bytes gives 64 zero bytes. A null
    // text raises ArgumentNullException.
    static AccessToken* New(Tarnix::String* text);
    // The Base64 text of the bytes.
    Tarnix::String* ToString() override;
    bool IsValid();

    Tarnix::ArrayOf<uint8_t>* m_Array;
};

class JoinedMatch : public Tarnix::Object
{
    TARNIX_CLASS(JoinedMatch, Tarnix::Object)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    // From a create or join reply, whether it succeeded or not.
    template<class Response>
    static JoinedMatch* Of(Response* response);

    Tarnix::String* m_Address;
    int32_t m_Port;
    int32_t m_Domain;
    NetworkId m_NetworkId;
    AccessToken* m_AccessToken;
    NodeId m_NodeId;
    bool m_UsingRelay;
};

class DirectConnectListing : public Tarnix::Object
{
    TARNIX_CLASS(DirectConnectListing, Tarnix::Object)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    NodeId m_NodeId;
    Tarnix::String* m_PublicAddress;
    Tarnix::String* m_PrivateAddress;
    ConnectPriority m_Priority;
};

class MatchListing : public Tarnix::Object
{
    TARNIX_CLASS(MatchListing, Tarnix::Object)
public:
    // The text form for logs (MatchTextForms.cpp).
    Tarnix::String* ToString() override;
    static MatchListing* Of(MatchDescriptor* descriptor);

    NetworkId m_NetworkId;
    NodeId m_HostNodeId;
    Tarnix::String* m_Name;
    int32_t m_ScoreAverage;
    int32_t m_Capacity;
    int32_t m_PlayerCount;
    bool m_IsPrivate;
    Tarnix::List<DirectConnectListing*>* m_DirectConnectInfos;
};

// The access tokens of the matches this process created or joined, by network id.
class MatchTokenRegistry : public Tarnix::Object
{
    TARNIX_CLASS(MatchTokenRegistry, Tarnix::Object)
public:
    // The runtime's 32-bit hash of the device's unique identifier, sign-extended.
    static SourceId GetSourceId();
    // Replaces any token of the id.
    static void SetAccessToken(NetworkId netId, AccessToken* accessToken);
    // The stored token, or a new all-zero one (not stored).
    static AccessToken* GetAccessToken(NetworkId netId);
};

typedef Events::TrelmAction<bool, Tarnix::String*> MatchResultCallback;
typedef Events::TrelmAction<bool, Tarnix::String*, JoinedMatch*> JoinedMatchCallback;
typedef Events::TrelmAction<bool, Tarnix::String*, Tarnix::List<MatchListing*>*> MatchListCallback;

void RegisterMatchTypes(Tarnix::Image* image);
} // namespace Match
} // namespace Networking
} // namespace TrelmEngine
