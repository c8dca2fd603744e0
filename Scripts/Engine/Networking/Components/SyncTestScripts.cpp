/*
 * Captures what the synchronising components send and what they ask a movement check.
 * KeepingConnection turns each writer it is given into a KeptMessage in a process-wide list, which
 * Take hands over and empties. The delegates from New3D and New2D call the static checks, which
 * log their arguments in Checks().seen and leave through Finish. Kept messages and check settings
 * are not reset here between tests, apart from what Take and Finish clear.
 */
#include "Scripts/Engine/Networking/Components/SyncTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

#include <sstream>
#include <utility>

namespace NetworkingTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

namespace
{
// One list for all keeping connections: messages from two of them are mixed in the order they were
// sent.
std::vector<KeptMessage>& Kept()
{
    static std::vector<KeptMessage> s_Kept;
    return s_Kept;
}

bool Finish()
{
    MoveChecks& checks = Checks();
    if (checks.destroy != nullptr)
    {
        TrelmEngine::Object::DestroyImmediate(checks.destroy);
        // Cleared so that the next check does not destroy the same object again. The destruction
        // happens before the answer is returned, so the caller resumes with the object already
        // gone.
        checks.destroy = nullptr;
    }
    return checks.answer;
}
} // namespace

KeepingConnection* KeepingConnection::Make()
{
    return static_cast<KeepingConnection*>(PeerConnection::NewOfType(StaticClass()));
}

bool KeepingConnection::TransmitWriter(PackedIntWriter* writer, int32_t channel)
{
    Bytes* bytes = writer->CopyUsedBytes();
    KeptMessage message{channel, 0, std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->GetLength())};
    // The kind is in bytes 2 and 3, low byte first: 06 00 gives 6. A frame shorter than four bytes
    // is kept with kind 0.
    if (message.frame.size() >= 4)
        message.kind = static_cast<int16_t>(message.frame[2] | (message.frame[3] << 8));
    Kept().push_back(std::move(message));
    return true;
}

std::vector<KeptMessage> KeepingConnection::Take()
{
    return std::exchange(Kept(), {});
}

MoveChecks& Checks()
{
    static MoveChecks s_Checks;
    return s_Checks;
}

bool MoveCheckProbe::Check3D(Vector3& position, Vector3& velocity, Quaternion& rotation)
{
    std::ostringstream seen;
    seen << "3D " << position.x << " " << position.y << " " << position.z << " velocity " << velocity.x << " " << velocity.y << " " << velocity.z << " w "
         << rotation.w;
    Checks().seen.push_back(seen.str());
    // Position is a reference, so the caller sees the replacement; the record above already holds
    // the value as it was handed in.
    if (Checks().movePosition)
        position = Checks().position;
    return Finish();
}

bool MoveCheckProbe::Check2D(Vector2& position, Vector2& velocity, float& rotation)
{
    std::ostringstream seen;
    seen << "2D " << position.x << " " << position.y << " velocity " << velocity.x << " " << velocity.y << " angle " << rotation;
    Checks().seen.push_back(seen.str());
    return Finish();
}

Tarnix::Object* MoveCheckProbe::New3D()
{
    // The target is null because the check is static. The lookup goes by name and the three
    // parameters, so it depends on the registration in RegisterSyncTestScripts.
    return Tarnix::Delegate::Create(NetworkTransform::MoveCheck3D::StaticClass(), nullptr, StaticClass()->FindOwnMethod("Check3D", 3));
}

Tarnix::Object* MoveCheckProbe::New2D()
{
    return Tarnix::Delegate::Create(NetworkTransform::MoveCheck2D::StaticClass(), nullptr, StaticClass()->FindOwnMethod("Check2D", 3));
}

void RegisterSyncTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<KeepingConnection>(game, "", "NetKeepingConnection").Method("TransmitWriter", &KeepingConnection::TransmitWriter, RegistrationHelpers::kOverride);
    ClassBuilder<UnpacedAnimator>(game, "", "NetUnpacedAnimator").Method("SendInterval", &UnpacedAnimator::SendInterval, RegistrationHelpers::kOverride);
    // The names given here must stay equal to the ones New3D and New2D look up.
    ClassBuilder<MoveCheckProbe>(game, "", "NetMoveCheckProbe").Method("Check3D", &MoveCheckProbe::Check3D).Method("Check2D", &MoveCheckProbe::Check2D);
}
} // namespace NetworkingTest
