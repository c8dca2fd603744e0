// libFuzzer target: hostile bytes as a transform's state record or an owner's movement record,
// read by a receiving copy under settings the first bytes pick (source, axes, encoding, angular
// velocity, initial or update, authority). A failure may only be the reader's own exception, and
// no value that is not finite may reach the transform. The script runtime starts as the player
// starts it. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Threads/ThreadStackTop.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/TestSupport/FuzzScriptRuntime.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

namespace
{
NetworkTransform* s_Transform = nullptr;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartNetworkingScriptRuntime();
    LogFilter::SetCurrentLogLevel(static_cast<int32_t>(NetLogLevel::Fatal) + 1);
    GameObject* object = GameObject::New(Tarnix::String::New("fuzzed"));
    object->AddComponent<NetworkIdentity>()->MarkRoles(true, false);
    s_Transform = object->AddComponent<NetworkTransform>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int stackTop = 0;
    SetCurrentThreadStackTop(&stackTop);
    if (size < 3)
        return 0;
    NetworkTransform* transform = s_Transform;
    transform->motionSource = static_cast<MotionSource>(data[0] % 6);
    transform->rotationAxes = static_cast<RotationAxes>(data[1] % 9);
    transform->angleEncoding = static_cast<AngleEncoding>(data[2] & 3);
    transform->sendAngularVelocity = (data[2] & 4) != 0;
    const bool initial = (data[2] & 8) != 0;
    const bool movement = (data[2] & 16) != 0;
    transform->GetIdentity()->holdsAuthority = (data[2] & 32) != 0;
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(size - 3));
    if (size > 3)
        std::memcpy(bytes->Data(), data + 3, size - 3);
    PackedIntReader* reader = PackedIntReader::New(bytes);
    Transform* placed = transform->GetTransform();
    placed->SetPosition(Vector3{0, 0, 0});
    placed->SetRotation(Quaternion::GetIdentity());
    try
    {
        if (movement)
        {
            transform->ReadTransformState(reader);
            transform->ReadBody3DState(reader, initial);
            transform->ReadBody2DState(reader, initial);
            transform->ReadControllerState(reader, initial);
        }
        else
            transform->ReadState(reader, initial);
    }
    catch (const Tarnix::ManagedException&)
    {
    }
    if (!Finite(placed->GetPosition()) || !Finite(placed->GetRotation()))
        std::abort();
    return 0;
}
