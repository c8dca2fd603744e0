/*
 * Fills the match records, keeps the process's access tokens and registers the record classes with
 * the runtime. Replies land in response objects with raw number ids and Base64 token texts; the Of
 * functions turn these into the objects with typed ids and, for a joined match, a decoded token. A
 * token is a byte array of fixed length that counts as valid once any byte is not zero. The
 * registry keeps tokens by network id in a single table shared by the whole process. Object
 * references are written through the collector's store call, and new reference fields should be
 * written the same way.
 */
#include "Scripts/Engine/Networking/Match/MatchTypes.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SystemInfo.h"
#include "Scripts/Engine/Networking/Match/Base64Text.h"
#include "Scripts/Engine/Networking/TransportApi/TransportRaises.h"

#include <cstring>
#include <vector>

namespace TrelmEngine
{
namespace Networking
{
namespace Match
{
namespace
{
using TransportRaises::NewOf;
typedef Tarnix::ArrayOf<uint8_t> Bytes;
// Keyed by the network id as a plain number, so callers cast the typed id before each lookup.
typedef Tarnix::Dictionary<uint64_t, AccessToken*> TokenTable;

// The process's tokens: made at first use, never emptied.
TokenTable* s_Tokens = nullptr;

// Every use of the table goes through here, since s_Tokens stays null until the first call.
TokenTable* Tokens()
{
    if (s_Tokens == nullptr)
        Tarnix::Collector::StoreReference(&s_Tokens, TokenTable::New());
    return s_Tokens;
}
} // namespace

// Adds to the information already present instead of replacing it: "a" and then "b" leaves "ab",
// with no separator. Null on either side counts as empty, so extendedInfo is not null afterwards.
void MatchResponse::SetFailure(Tarnix::String* text)
{
    success = false;
    const std::string joined = (extendedInfo != nullptr ? Tarnix::Utf8Of(extendedInfo) : std::string()) + (text != nullptr ? Tarnix::Utf8Of(text) : std::string());
    Tarnix::Collector::StoreReference(&extendedInfo, Tarnix::String::New(joined.c_str()));
}

// Gives a new response an empty list, so a reply that names no matches still leaves something to
// count and walk.
void MatchListResponse::Ctor()
{
    Tarnix::Collector::StoreReference(&matches, Tarnix::List<MatchDescriptor*>::New());
}

// A blank token: the array has its full length at once, which ToString and IsValid rely on as they
// read it without a null check. IsValid is false until a byte is set.
AccessToken* AccessToken::New()
{
    AccessToken* token = NewOf<AccessToken>();
    Tarnix::Collector::StoreReference(&token->m_Array, Bytes::New(kLength));
    return token;
}

// Only null raises. Any other text yields a token, so a caller learns that the text was unusable
// from IsValid, not from a null or an exception.
AccessToken* AccessToken::New(Tarnix::String* text)
{
    if (text == nullptr)
        Tarnix::Raise(Tarnix::ArgumentNullException::New("s"));
    AccessToken* token = New();
    // Decoding goes into a separate buffer, so the token is either filled whole or not touched.
    // The exact length test also keeps the copy within the array: a text for 65 bytes is refused,
    // not truncated.
    std::vector<uint8_t> bytes;
    // Anything but the Base64 of 64 bytes leaves the zeros.
    if (DecodeBase64(Tarnix::Utf8Of(text), bytes) && bytes.size() == size_t(kLength))
        std::memcpy(token->m_Array->Data(), bytes.data(), bytes.size());
    return token;
}

// The inverse of New(text). For 64 bytes the text has (64 + 2) / 3 * 4 = 88 characters, the last
// two being padding, as 64 leaves one byte over after 21 groups of three.
Tarnix::String* AccessToken::ToString()
{
    return Tarnix::String::New(EncodeBase64(m_Array->Data(), size_t(m_Array->GetLength())).c_str());
}

// One byte other than zero, at any place, is enough. This tells a filled token from a blank one;
// it does not show that the service would accept it.
bool AccessToken::IsValid()
{
    for (int32_t i = 0; i < m_Array->GetLength(); ++i)
        if (m_Array->Data()[i] != 0)
            return true;
    return false;
}

// Reads the response by field names, so the create and join responses share this code. A null
// response is not expected. Whether the request succeeded is not looked at here, so the caller has
// to check success first.
template<class Response>
JoinedMatch* JoinedMatch::Of(Response* response)
{
    JoinedMatch* match = NewOf<JoinedMatch>();
    Tarnix::Collector::StoreReference(&match->m_Address, response->address);
    match->m_Port = response->port;
    match->m_Domain = response->domain;
    match->m_NetworkId = NetworkId(response->networkId);
    Tarnix::String* token = response->accessTokenString != nullptr ? response->accessTokenString : Tarnix::String::New("");
    Tarnix::Collector::StoreReference(&match->m_AccessToken, AccessToken::New(token));
    match->m_NodeId = NodeId(response->nodeId);
    match->m_UsingRelay = response->usingRelay;
    return match;
}
// The template's body is in this source file alone, so other sources can link only to the
// instances named here. A further response type needs its own line.
template JoinedMatch* JoinedMatch::Of<MatchCreateResponse>(MatchCreateResponse*);
template JoinedMatch* JoinedMatch::Of<MatchJoinResponse>(MatchJoinResponse*);

// Makes the listing handed to callers from one entry of a list reply. The scalars are copied and
// the ids become typed; the descriptor itself is not changed.
MatchListing* MatchListing::Of(MatchDescriptor* descriptor)
{
    MatchListing* listing = NewOf<MatchListing>();
    listing->m_NetworkId = NetworkId(descriptor->networkId);
    listing->m_HostNodeId = NodeId(descriptor->hostNodeId);
    Tarnix::Collector::StoreReference(&listing->m_Name, descriptor->name);
    listing->m_ScoreAverage = descriptor->scoreAverage;
    listing->m_Capacity = descriptor->capacity;
    listing->m_PlayerCount = descriptor->playerCount;
    listing->m_IsPrivate = descriptor->isPrivate;
    // Created even when the descriptor has no list, so readers of a listing need no null check.
    Tarnix::Collector::StoreReference(&listing->m_DirectConnectInfos, Tarnix::List<DirectConnectListing*>::New());
    // The null test sits in the loop condition: a missing list means no passes, and the listing
    // keeps its empty list.
    for (int32_t i = 0; descriptor->directConnectInfos != nullptr && i < descriptor->directConnectInfos->Count(); ++i)
    {
        DirectConnectDescriptor* source = (*descriptor->directConnectInfos)[i];
        // Each entry gets an object of its own, so the listing holds no descriptors. A field added
        // to DirectConnectDescriptor has to be copied here as well to reach callers.
        DirectConnectListing* copy = NewOf<DirectConnectListing>();
        copy->m_NodeId = NodeId(source->nodeId);
        Tarnix::Collector::StoreReference(&copy->m_PublicAddress, source->publicAddress);
        Tarnix::Collector::StoreReference(&copy->m_PrivateAddress, source->privateAddress);
        copy->m_Priority = source->priority;
        listing->m_DirectConnectInfos->Add(copy);
    }
    return listing;
}

// Derives the id from the device identifier's hash, so it is as stable as those two are. Without
// an identifier the hash counts as 0.
SourceId MatchTokenRegistry::GetSourceId()
{
    Tarnix::String* identifier = SystemInfo::GetDeviceUniqueIdentifier();
    const int32_t hash = identifier != nullptr ? identifier->GetHashCode() : 0;
    // Widening through int64_t extends the sign: hash 5 gives 5, while -2 gives
    // 0xfffffffffffffffe. Going through uint32_t instead would give 0x00000000fffffffe, a
    // different id for the same device.
    return SourceId(uint64_t(int64_t(hash)));
}

// The latest token for a network wins. Removing first means Add does not meet a key already in the
// table; removing an id that is absent is the normal case for a new network.
void MatchTokenRegistry::SetAccessToken(NetworkId netId, AccessToken* accessToken)
{
    Tokens()->Remove(uint64_t(netId));
    Tokens()->Add(uint64_t(netId), accessToken);
}

// An id without an entry yields a new blank token, not null, so the result can be tested with
// IsValid directly. That blank is not put in the table: two such calls return two objects, and
// filling one does not register it.
AccessToken* MatchTokenRegistry::GetAccessToken(NetworkId netId)
{
    AccessToken* token = nullptr;
    if (Tokens()->TryGetValue(uint64_t(netId), token))
        return token;
    return AccessToken::New();
}

// Tells the runtime each class's name, fields and methods. A member left out here exists in C++
// but is not known by name to the runtime, so a new field needs a line here besides its
// declaration. Each abstract base is registered ahead of the classes derived from it.
void RegisterMatchTypes(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    const char* const kNamespace = "TrelmEngine.Networking.Match";
    // For the requests, responses and descriptors, the classes that mirror what is exchanged with
    // the service.
    constexpr uint32_t kRecord = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<ConnectPriority>(image, kNamespace, "ConnectPriority");
    // The fields common to all requests are registered once, here; the derived classes below list
    // only their own.
    ClassBuilder<MatchRequest>(image, kNamespace, "MatchRequest", kRecord | TypeAttributes::Abstract)
        .Field("m_SourceId", &MatchRequest::m_SourceId)
        .Field("m_ProjectId", &MatchRequest::m_ProjectId)
        .Field("m_AccessTokenString", &MatchRequest::m_AccessTokenString)
        .Field("m_Domain", &MatchRequest::m_Domain)
        .StaticField("ProtocolVersion", &MatchRequest::s_ProtocolVersion, FieldAttributes::Public | FieldAttributes::Static);
    ClassBuilder<MatchCreateRequest>(image, kNamespace, "MatchCreateRequest", kRecord)
        .Method("ToString", &MatchCreateRequest::ToString, kOverride)
        .Field("m_Name", &MatchCreateRequest::m_Name)
        .Field("m_Size", &MatchCreateRequest::m_Size)
        .Field("m_PublicAddress", &MatchCreateRequest::m_PublicAddress)
        .Field("m_PrivateAddress", &MatchCreateRequest::m_PrivateAddress)
        .Field("m_Score", &MatchCreateRequest::m_Score)
        .Field("m_Advertise", &MatchCreateRequest::m_Advertise)
        .Field("m_Password", &MatchCreateRequest::m_Password);
    ClassBuilder<MatchJoinRequest>(image, kNamespace, "MatchJoinRequest", kRecord)
        .Method("ToString", &MatchJoinRequest::ToString, kOverride)
        .Field("m_NetworkId", &MatchJoinRequest::m_NetworkId)
        .Field("m_PublicAddress", &MatchJoinRequest::m_PublicAddress)
        .Field("m_PrivateAddress", &MatchJoinRequest::m_PrivateAddress)
        .Field("m_Score", &MatchJoinRequest::m_Score)
        .Field("m_Password", &MatchJoinRequest::m_Password);
    ClassBuilder<MatchDestroyRequest>(image, kNamespace, "MatchDestroyRequest", kRecord)
        .Method("ToString", &MatchDestroyRequest::ToString, kOverride).Field("m_NetworkId", &MatchDestroyRequest::m_NetworkId);
    ClassBuilder<ConnectionDropRequest>(image, kNamespace, "ConnectionDropRequest", kRecord)
        .Method("ToString", &ConnectionDropRequest::ToString, kOverride)
        .Field("m_NetworkId", &ConnectionDropRequest::m_NetworkId)
        .Field("m_NodeId", &ConnectionDropRequest::m_NodeId);
    ClassBuilder<MatchListRequest>(image, kNamespace, "MatchListRequest", kRecord)
        .Method("ToString", &MatchListRequest::ToString, kOverride)
        .Field("m_PageSize", &MatchListRequest::m_PageSize)
        .Field("m_PageNumber", &MatchListRequest::m_PageNumber)
        .Field("m_NameFilter", &MatchListRequest::m_NameFilter)
        .Field("m_FilterFlag", &MatchListRequest::m_FilterFlag)
        .Field("m_Score", &MatchListRequest::m_Score);
    ClassBuilder<MatchFlagRequest>(image, kNamespace, "MatchFlagRequest", kRecord)
        .Method("ToString", &MatchFlagRequest::ToString, kOverride)
        .Field("m_NetworkId", &MatchFlagRequest::m_NetworkId)
        .Field("m_Flag", &MatchFlagRequest::m_Flag);

    // From here to MatchListResponse the field names double as the reply's JSON keys, which is why
    // they have no m_ prefix. Renaming one changes which key is read.
    ClassBuilder<MatchResponse>(image, kNamespace, "MatchResponse", kRecord | TypeAttributes::Abstract)
        .Field("success", &MatchResponse::success)
        .Field("extendedInfo", &MatchResponse::extendedInfo)
        .Method("SetFailure", &MatchResponse::SetFailure);
    ClassBuilder<BasicMatchResponse>(image, kNamespace, "BasicMatchResponse", kRecord)
        .Method("ToString", &BasicMatchResponse::ToString, kOverride);
    // These fields are registered separately for the create and the join response. A new one
    // belongs in both, and in JoinedMatch::Of if callers are to see it.
    ClassBuilder<MatchCreateResponse>(image, kNamespace, "MatchCreateResponse", kRecord)
        .Method("ToString", &MatchCreateResponse::ToString, kOverride)
        .Field("address", &MatchCreateResponse::address)
        .Field("port", &MatchCreateResponse::port)
        .Field("domain", &MatchCreateResponse::domain)
        .Field("networkId", &MatchCreateResponse::networkId)
        .Field("accessTokenString", &MatchCreateResponse::accessTokenString)
        .Field("nodeId", &MatchCreateResponse::nodeId)
        .Field("usingRelay", &MatchCreateResponse::usingRelay);
    ClassBuilder<MatchJoinResponse>(image, kNamespace, "MatchJoinResponse", kRecord)
        .Method("ToString", &MatchJoinResponse::ToString, kOverride)
        .Field("address", &MatchJoinResponse::address)
        .Field("port", &MatchJoinResponse::port)
        .Field("domain", &MatchJoinResponse::domain)
        .Field("networkId", &MatchJoinResponse::networkId)
        .Field("accessTokenString", &MatchJoinResponse::accessTokenString)
        .Field("nodeId", &MatchJoinResponse::nodeId)
        .Field("usingRelay", &MatchJoinResponse::usingRelay);
    ClassBuilder<ConnectionDropResponse>(image, kNamespace, "ConnectionDropResponse", kRecord)
        .Method("ToString", &ConnectionDropResponse::ToString, kOverride).Field("networkId", &ConnectionDropResponse::networkId);
    ClassBuilder<DirectConnectDescriptor>(image, kNamespace, "DirectConnectDescriptor", kRecord)
        .Method("ToString", &DirectConnectDescriptor::ToString, kOverride)
        .Field("nodeId", &DirectConnectDescriptor::nodeId)
        .Field("publicAddress", &DirectConnectDescriptor::publicAddress)
        .Field("privateAddress", &DirectConnectDescriptor::privateAddress)
        .Field("priority", &DirectConnectDescriptor::priority);
    ClassBuilder<MatchDescriptor>(image, kNamespace, "MatchDescriptor", kRecord)
        .Method("ToString", &MatchDescriptor::ToString, kOverride)
        .Field("networkId", &MatchDescriptor::networkId)
        .Field("name", &MatchDescriptor::name)
        .Field("scoreAverage", &MatchDescriptor::scoreAverage)
        .Field("capacity", &MatchDescriptor::capacity)
        .Field("playerCount", &MatchDescriptor::playerCount)
        .Field("isPrivate", &MatchDescriptor::isPrivate)
        .Field("hostNodeId", &MatchDescriptor::hostNodeId)
        .Field("directConnectInfos", &MatchDescriptor::directConnectInfos);
    // Registering Ctor as ".ctor" is what lets the runtime run it for a new response; without it,
    // matches would start out null.
    ClassBuilder<MatchListResponse>(image, kNamespace, "MatchListResponse", kRecord)
        .Method("ToString", &MatchListResponse::ToString, kOverride)
        .Field("matches", &MatchListResponse::matches)
        .Method(".ctor", &MatchListResponse::Ctor, kConstructor);

    // The bytes are registered as a private field named "array", not m_Array; the public way to
    // them is the text from ToString. From here on the classes are not marked serializable: they
    // are made by this file's functions, not read from replies.
    ClassBuilder<AccessToken>(image, kNamespace, "AccessToken", TypeAttributes::Public)
        .Field("array", &AccessToken::m_Array, FieldAttributes::Private)
        .Method("ToString", &AccessToken::ToString, kOverride)
        .Method("IsValid", &AccessToken::IsValid);
    ClassBuilder<JoinedMatch>(image, kNamespace, "JoinedMatch", TypeAttributes::Public)
        .Method("ToString", &JoinedMatch::ToString, kOverride)
        .Field("m_Address", &JoinedMatch::m_Address)
        .Field("m_Port", &JoinedMatch::m_Port)
        .Field("m_Domain", &JoinedMatch::m_Domain)
        .Field("m_NetworkId", &JoinedMatch::m_NetworkId)
        .Field("m_AccessToken", &JoinedMatch::m_AccessToken)
        .Field("m_NodeId", &JoinedMatch::m_NodeId)
        .Field("m_UsingRelay", &JoinedMatch::m_UsingRelay);
    ClassBuilder<DirectConnectListing>(image, kNamespace, "DirectConnectListing", TypeAttributes::Public)
        .Method("ToString", &DirectConnectListing::ToString, kOverride)
        .Field("m_NodeId", &DirectConnectListing::m_NodeId)
        .Field("m_PublicAddress", &DirectConnectListing::m_PublicAddress)
        .Field("m_PrivateAddress", &DirectConnectListing::m_PrivateAddress)
        .Field("m_Priority", &DirectConnectListing::m_Priority);
    ClassBuilder<MatchListing>(image, kNamespace, "MatchListing", TypeAttributes::Public)
        .Method("ToString", &MatchListing::ToString, kOverride)
        .Field("m_NetworkId", &MatchListing::m_NetworkId)
        .Field("m_HostNodeId", &MatchListing::m_HostNodeId)
        .Field("m_Name", &MatchListing::m_Name)
        .Field("m_ScoreAverage", &MatchListing::m_ScoreAverage)
        .Field("m_Capacity", &MatchListing::m_Capacity)
        .Field("m_PlayerCount", &MatchListing::m_PlayerCount)
        .Field("m_IsPrivate", &MatchListing::m_IsPrivate)
        .Field("m_DirectConnectInfos", &MatchListing::m_DirectConnectInfos);
    // A static class with methods only. The token table behind it is not registered as a field, so
    // by name it can be reached only through these methods.
    ClassBuilder<MatchTokenRegistry>(image, kNamespace, "MatchTokenRegistry", kStaticClass)
        .Method("GetSourceId", &MatchTokenRegistry::GetSourceId)
        .Method("SetAccessToken", &MatchTokenRegistry::SetAccessToken)
        .Method("GetAccessToken", &MatchTokenRegistry::GetAccessToken);
}
} // namespace Match
} // namespace Networking
} // namespace TrelmEngine
