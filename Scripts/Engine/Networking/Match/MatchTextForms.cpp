/*
 * Builds a one-line log text for each match record by joining labelled fields. Requests and
 * responses open with a bracketed part made by the Base overload for their kind, while
 * descriptors, listings and joined matches have no such part. The helpers that take strings and
 * lists accept null, so a partly filled record can still be printed. Passwords and token texts go
 * through helpers that report only their presence, and any new secret field has to do the same.
 */
#include "Scripts/Engine/Networking/Match/MatchTypes.h"

#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"

#include <cstdio>
#include <string>

// The records' text forms for logs: the fields in declaration order, network and source ids in
// hexadecimal (plain numbers in a joined match's), node ids in hexadecimal in requests and
// responses and plain elsewhere, lists by their counts; a password only as whether it is empty,
// an access-token text only as whether it is empty.
namespace TrelmEngine
{
namespace Networking
{
namespace Match
{
namespace
{
// Always sixteen digits, so 255 gives 0x00000000000000ff: 18 characters and the terminator, which
// fit the 24.
std::string Hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof(text), "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

// Four digits: 255 gives 0x00ff, 6 characters and the terminator in a buffer of 8.
std::string Hex16(uint16_t value)
{
    char text[8];
    std::snprintf(text, sizeof(text), "0x%04x", value);
    return text;
}

std::string Plain(uint64_t value)
{
    return std::to_string(value);
}

// A null string prints as nothing, so the log does not tell it from an empty one.
std::string Utf8(Tarnix::String* text)
{
    return text != nullptr ? Tarnix::Utf8Of(text) : std::string();
}

std::string Flag(bool value)
{
    return value ? "True" : "False";
}

// Returns one of two literals, so no part of the password, not even its length, gets into the
// text.
const char* Password(Tarnix::String* password)
{
    return password == nullptr || password->GetLength() == 0 ? "NO PASSWORD" : "HAS PASSWORD";
}

std::string HasText(Tarnix::String* text)
{
    return Flag(text != nullptr && text->GetLength() > 0);
}

// A null list prints as a count of 0, the same as an empty one.
template<class T>
int32_t CountOf(Tarnix::List<T>* list)
{
    return list != nullptr ? list->Count() : 0;
}

Tarnix::String* Form(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}

// The id is printed as unsigned: one made from the negative hash -2 shows as 0xfffffffffffffffe.
std::string Base(MatchRequest* request)
{
    return "SourceID:" + Hex(uint64_t(request->m_SourceId)) + ",ProjectID:" + Utf8(request->m_ProjectId) + ",AccessTokenString:" +
           HasText(request->m_AccessTokenString) + ",Domain:" + std::to_string(request->m_Domain);
}

std::string Base(MatchResponse* response)
{
    return "Success:" + Flag(response->success) + ",ExtendedInfo:" + Utf8(response->extendedInfo);
}

// Reads the fields by name, so it serves both the create and the join response; a field added to
// one of them can be printed here only if the other has it too.
template<class Response>
std::string Joined(Response* response)
{
    return Base(response) + ",Address:" + Utf8(response->address) + ",Port:" + std::to_string(response->port) + ",Domain:" +
           std::to_string(response->domain) + ",NetworkId:" + Hex(response->networkId) + ",AccessTokenString:" + HasText(response->accessTokenString) +
           ",NodeId:" + Hex16(response->nodeId) + ",UsingRelay:" + Flag(response->usingRelay);
}
} // namespace

Tarnix::String* MatchCreateRequest::ToString()
{
    return Form("[" + Base(this) + "]-Name:" + Utf8(m_Name) + ",Size:" + std::to_string(m_Size) + ",PublicAddress:" + Utf8(m_PublicAddress) +
                ",PrivateAddress:" + Utf8(m_PrivateAddress) + ",Score:" + std::to_string(m_Score) + ",Advertise:" + Flag(m_Advertise) +
                ",Password:" + Password(m_Password));
}

Tarnix::String* MatchJoinRequest::ToString()
{
    return Form("[" + Base(this) + "]-NetworkId:" + Hex(uint64_t(m_NetworkId)) + ",PublicAddress:" + Utf8(m_PublicAddress) + ",PrivateAddress:" +
                Utf8(m_PrivateAddress) + ",Score:" + std::to_string(m_Score) + ",Password:" + Password(m_Password));
}

Tarnix::String* MatchDestroyRequest::ToString()
{
    return Form("[" + Base(this) + "]-NetworkId:" + Hex(uint64_t(m_NetworkId)));
}

Tarnix::String* ConnectionDropRequest::ToString()
{
    // The node id is cut to 16 bits for Hex16, so node 10 shows as 0x000a.
    return Form("[" + Base(this) + "]-NetworkId:" + Hex(uint64_t(m_NetworkId)) + ",NodeId:" + Hex16(uint16_t(m_NodeId)));
}

Tarnix::String* MatchListRequest::ToString()
{
    return Form("[" + Base(this) + "]-PageSize:" + std::to_string(m_PageSize) + ",PageNumber:" + std::to_string(m_PageNumber) + ",NameFilter:" +
                Utf8(m_NameFilter) + ",FilterFlag:" + Flag(m_FilterFlag) + ",Score:" + std::to_string(m_Score));
}

Tarnix::String* MatchFlagRequest::ToString()
{
    return Form("[" + Base(this) + "]-NetworkId:" + Hex(uint64_t(m_NetworkId)) + ",Flag:" + Flag(m_Flag));
}

Tarnix::String* BasicMatchResponse::ToString()
{
    // This response adds no fields of its own, so nothing follows the bracket.
    return Form("[" + Base(this) + "]");
}

Tarnix::String* MatchCreateResponse::ToString()
{
    // Here the response's own fields stand inside the bracket, unlike the requests, whose own
    // fields come after it.
    return Form("[" + Joined(this) + "]");
}

Tarnix::String* MatchJoinResponse::ToString()
{
    return Form("[" + Joined(this) + "]");
}

Tarnix::String* ConnectionDropResponse::ToString()
{
    return Form("[" + Base(this) + "]-NetworkId:" + Hex(networkId));
}

Tarnix::String* MatchListResponse::ToString()
{
    // Only the number of matches is logged; a page of 20 gives Matches.Count:20 and none of their
    // details.
    return Form("[" + Base(this) + "]-Matches.Count:" + std::to_string(CountOf(matches)));
}

Tarnix::String* DirectConnectDescriptor::ToString()
{
    // The priority is an enum, so it is cast and logged as its number, not its name.
    return Form("NodeId:" + Plain(nodeId) + ",PublicAddress:" + Utf8(publicAddress) + ",PrivateAddress:" + Utf8(privateAddress) +
                ",Priority:" + std::to_string(int32_t(priority)));
}

Tarnix::String* MatchDescriptor::ToString()
{
    return Form("NetworkId:" + Hex(networkId) + ",Name:" + Utf8(name) + ",ScoreAverage:" + std::to_string(scoreAverage) + ",Capacity:" +
                std::to_string(capacity) + ",PlayerCount:" + std::to_string(playerCount) + ",IsPrivate:" + Flag(isPrivate) + ",HostNodeId:" +
                Plain(hostNodeId) + ",DirectConnectInfos.Count:" + std::to_string(CountOf(directConnectInfos)));
}

Tarnix::String* JoinedMatch::ToString()
{
    // The access token is left out altogether, without even a presence flag. The network id is
    // decimal here: the id that a response logs as 0x0000000000000010 appears as 16, which matters
    // when matching log lines.
    return Form("Address:" + Utf8(m_Address) + ",Port:" + std::to_string(m_Port) + ",Domain:" + std::to_string(m_Domain) + ",NetworkId:" +
                Plain(uint64_t(m_NetworkId)) + ",NodeId:" + Plain(uint64_t(m_NodeId)) + ",UsingRelay:" + Flag(m_UsingRelay));
}

Tarnix::String* DirectConnectListing::ToString()
{
    return Form("NodeId:" + Plain(uint64_t(m_NodeId)) + ",PublicAddress:" + Utf8(m_PublicAddress) + ",PrivateAddress:" + Utf8(m_PrivateAddress) +
                ",Priority:" + std::to_string(int32_t(m_Priority)));
}

Tarnix::String* MatchListing::ToString()
{
    // Carries the same fields as MatchDescriptor's form, but with HostNodeId second instead of
    // near the end, so a log reader cannot treat the two by position.
    return Form("NetworkId:" + Hex(uint64_t(m_NetworkId)) + ",HostNodeId:" + Plain(uint64_t(m_HostNodeId)) + ",Name:" + Utf8(m_Name) +
                ",ScoreAverage:" + std::to_string(m_ScoreAverage) + ",Capacity:" + std::to_string(m_Capacity) + ",PlayerCount:" +
                std::to_string(m_PlayerCount) + ",IsPrivate:" + Flag(m_IsPrivate) + ",DirectConnectInfos.Count:" +
                std::to_string(CountOf(m_DirectConnectInfos)));
}
} // namespace Match
} // namespace Networking
} // namespace TrelmEngine
