// libFuzzer target: hostile bytes through the transform records' value forms as a receiver reads
// them (angles in each encoding, rotations and angular velocities by every axis selection, 2-D
// and 3-D velocities, picked by the first two bytes) and through the server's movement handlers
// of kinds 6 and 16. A failure may only be the reader's own exception; a rotation read from finite
// angles must be finite. The script runtime starts as the player starts it; its objects have no
// scene, so applying a record to one is the unit tests' part. Built with TRELM_FUZZ; run by
// tools/fuzz.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformChild.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/TestSupport/FuzzScriptRuntime.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

namespace
{
bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartNetworkingScriptRuntime();
    LogFilter::SetCurrentLogLevel(static_cast<int32_t>(NetLogLevel::Fatal) + 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    if (size < 2)
        return 0;
    const auto axes = static_cast<RotationAxes>(data[0] % 9);
    const auto encoding = static_cast<AngleEncoding>((data[0] >> 4) & 3);
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(size - 2));
    if (size > 2)
        std::memcpy(bytes->Data(), data + 2, size - 2);
    PackedIntReader* reader = PackedIntReader::New(bytes);
    try
    {
        switch (data[1] % 6)
        {
        case 0:
            // An unknown encoding reads nothing: a bounded number of angles, not "until the end".
            for (int32_t i = 0; i < 16; ++i)
                NetworkTransform::ReadAngle(reader, encoding);
            break;
        case 1:
        {
            const Quaternion rotation = NetworkTransform::ReadRotation3D(reader, axes, encoding);
            // The 16-bit forms always carry finite angles.
            if (encoding != AngleEncoding::Float32 && !Finite(rotation))
                std::abort();
            break;
        }
        case 2:
            NetworkTransform::ReadSpin3D(reader, axes, encoding);
            break;
        case 3:
            NetworkTransform::ReadVelocity2D(reader);
            NetworkTransform::ReadVelocity3D(reader);
            break;
        default:
        {
            ReceivedMessage* message = ReceivedMessage::New();
            message->connection = PeerConnection::New();
            message->reader = reader;
            if (data[1] % 6 == 4)
                NetworkTransform::OnMovementMessage(message);
            else
                NetworkTransformChild::OnChildMovementMessage(message);
            break;
        }
        }
    }
    catch (const Tarnix::ManagedException&)
    {
        // Reads past the end: the reader's own failure.
    }
    return 0;
}
