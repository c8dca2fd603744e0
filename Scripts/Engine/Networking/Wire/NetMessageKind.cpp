/*
 * Turns a message kind into a label through a table indexed by the kind's number, and registers
 * the class with its lookup method. The table is positional: the thirteen empty entries keep
 * "LinkUp" at index 32, so adding or dropping one shifts every label after it. An empty entry
 * marks a kind without a name of its own, for which a text is built around the number.
 */
#include "Scripts/Engine/Networking/Wire/NetMessageKind.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <string>

namespace TrelmEngine
{
namespace Networking
{
namespace
{
// Indexed by kind; 19..31 empty.
constexpr const char* kLabels[NetMessageKind::Highest + 1] = {
    "Unassigned", "DespawnObject", "ClientCall", "SpawnFromAsset", "LocalPlayerGrant", "ServerCall", "MovementUpdate",
    "ScriptEvent", "FieldUpdate", "ListChange", "SpawnFromScene", "PeerRoster", "SpawnBatchMark", "HideObject",
    "ScriptChannels", "AuthorityGrant", "ChildMovementUpdate", "PacketPart", "PeerPlayerOwner", "", "", "", "", "", "", "",
    "", "", "", "", "", "", "LinkUp", "LinkDown", "LinkFault", "ReadyRequest", "ReadyRevoked", "PlayerJoinRequest",
    "PlayerLeaveRequest", "SceneSwitch", "AnimatorStateSync", "AnimatorParamSync", "AnimatorTriggerSync", "LobbyReadyFlag",
    "LobbySceneReady", "LobbyPlayerRefused", "LobbyBackRequest", "PlayerReclaim"};
} // namespace

Tarnix::String* NetMessageKind::LabelOf(int16_t kind)
{
    // A negative kind wraps to a large value, -1 to 65535, so the one upper bound check covers
    // both ends of the table.
    const uint16_t index = static_cast<uint16_t>(kind);
    if (index > Highest)
        return Tarnix::String::Empty();
    if (kLabels[index][0] != 0)
        return Tarnix::String::New(kLabels[index]);
    // Kind 20, for example, gives "20" between the two fixed texts.
    return Tarnix::String::New((std::string(WireTexts::kUnnamedKindBefore) + std::to_string(index) + WireTexts::kUnnamedKindAfter).c_str());
}

void RegisterNetMessageKind(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    ClassBuilder<NetMessageKind>(image, WireObjects::kNamespace, "NetMessageKind", TypeAttributes::Public)
        .ClassAttribute(WireObjects::Deprecated{})
        .Method("LabelOf", &NetMessageKind::LabelOf);
}
} // namespace Networking
} // namespace TrelmEngine
