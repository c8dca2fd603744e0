#pragma once
// The matchmaking client's fixed texts: the default service address, the request paths, the form
// field names, the extra header, the log lines and the failure patterns ({0}, {1}: invariant
// composite formatting). The reply's JSON keys are the response classes' field names.

namespace TrelmEngine
{
namespace Networking
{
namespace MatchTexts
{
// No service exists on this machine, and no default ever names another host.
inline constexpr const char* kDefaultBaseUri = "https://localhost/";
inline constexpr const char* kCreatePath = "/match/create";
inline constexpr const char* kJoinPath = "/match/join";
inline constexpr const char* kDestroyPath = "/match/destroy";
inline constexpr const char* kDropPath = "/match/drop";
inline constexpr const char* kListPath = "/match/list";
inline constexpr const char* kFlagPath = "/match/flag";

inline constexpr const char* kVersionField = "version";
inline constexpr const char* kProjectField = "projectId";
inline constexpr const char* kSourceField = "sourceId";
inline constexpr const char* kTokenField = "accessToken";
inline constexpr const char* kDomainField = "domain";
inline constexpr const char* kNameField = "name";
inline constexpr const char* kSizeField = "size";
inline constexpr const char* kAdvertiseField = "advertise";
inline constexpr const char* kPasswordField = "password";
inline constexpr const char* kPublicAddressField = "publicAddress";
inline constexpr const char* kPrivateAddressField = "privateAddress";
inline constexpr const char* kScoreField = "score";
inline constexpr const char* kNetworkField = "networkId";
inline constexpr const char* kNodeField = "nodeId";
inline constexpr const char* kPageSizeField = "pageSize";
inline constexpr const char* kPageNumberField = "pageNumber";
inline constexpr const char* kNameFilterField = "nameFilter";
inline constexpr const char* kFilterFlagField = "filterFlag";
inline constexpr const char* kFlagField = "flag";

inline constexpr const char* kClientHeaderName = "X-Trelm-Match-Client";
inline constexpr const char* kClientHeaderValue = "TrelmEngine";

inline constexpr const char* kNullCallback = "Match request not sent: no callback was given";
inline constexpr const char* kSending = "Match request to ";
inline constexpr const char* kRefusedPlatform = "Matchmaking is not supported on this platform";
inline constexpr const char* kMalformedReply = "Match reply could not be read: {0}";
inline constexpr const char* kRequestFailed = "Match request failed: {0} Reply: {1}";
// Credentials go only over an encrypted connection.
inline constexpr const char* kCredentialsNeedHttps =
    "Match request not sent: a password or access token is only sent to an https base address";
} // namespace MatchTexts
} // namespace Networking
} // namespace TrelmEngine
