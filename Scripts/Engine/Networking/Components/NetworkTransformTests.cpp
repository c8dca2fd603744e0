// The transform's state records and how receivers apply them: the byte layouts per source, the
// leading dirty byte, the angle forms (16-bit truncation, 2-D normalisation, encodings that write
// nothing), the axis selection, the validation clamps, the apply rules of a receiver and of a pure
// server (with the movement check), a host's server side that reads nothing, records with values
// that are not finite, and the server's change test.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Components/SyncTestScripts.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace NetworkTransformTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Checks;
using NetworkingTest::MoveCheckProbe;
typedef std::vector<uint8_t> Bytes;

// Fixture for records in both directions: a NetworkTransform writes into a real PackedIntWriter,
// or bytes built by hand are read back, with roles and bodies chosen per test.
class TransformRecords : public NetworkingTest::SessionTest
{
protected:
    void TearDown() override
    {
        // Checks() is shared between tests and may still name an object to destroy, so it is reset
        // before the session goes.
        Checks() = NetworkingTest::MoveChecks{};
        SessionTest::TearDown();
    }
    // Chosen apart from the MotionSource, so that a source can be tested with its body missing.
    enum Body
    {
        kNoBody,
        kBody3D,
        kBody2D,
        kBoth,
        kController,
    };
    NetworkTransform* Synced(const char* name, MotionSource source, Body body = kNoBody)
    {
        GameObject* object = NewNetworked(name, 0)->GetGameObject();
        if (body == kBody3D || body == kBoth)
            object->AddComponent<Rigidbody>()->SetUseGravity(false);
        if (body == kBody2D || body == kBoth)
            object->AddComponent<Rigidbody2D>();
        if (body == kController)
            object->AddComponent<CharacterController>();
        NetworkTransform* transform = object->AddComponent<NetworkTransform>();
        transform->motionSource = source;
        return transform;
    }
    // A receiving client's copy.
    NetworkTransform* Receiver(MotionSource source, Body body = kNoBody)
    {
        NetworkTransform* transform = Synced("receiver", source, body);
        transform->GetIdentity()->MarkRoles(true, false);
        return transform;
    }
    void Listen()
    {
        ServerHub::s_DontListen = true;
        ASSERT_TRUE(ServerHub::OpenPort(7777));
    }
    // The server's copy on a server without its own client.
    NetworkTransform* PureServer(MotionSource source, Body body = kNoBody)
    {
        NetworkTransform* transform = Synced("served", source, body);
        transform->GetIdentity()->MarkRoles(false, true);
        return transform;
    }
    // Returns the bytes used so far and passes WriteState's answer out through wrote. The two can
    // disagree: a dirty update of the None source has one byte and the answer false.
    static Bytes Written(NetworkTransform* transform, bool initial, bool& wrote)
    {
        PackedIntWriter* writer = PackedIntWriter::New();
        wrote = transform->WriteState(writer, initial);
        Tarnix::ArrayOf<uint8_t>* bytes = writer->CopyUsedBytes();
        return Bytes(bytes->Data(), bytes->Data() + bytes->GetLength());
    }
    static Bytes Written(NetworkTransform* transform, bool initial)
    {
        bool wrote = false;
        return Written(transform, initial, wrote);
    }
    static PackedIntReader* Reader(const Bytes& bytes)
    {
        auto* array = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
        // The data pointer of an empty vector may be null, which memcpy does not allow even for a
        // length of 0.
        if (!bytes.empty())
            std::memcpy(array->Data(), bytes.data(), bytes.size());
        return PackedIntReader::New(array);
    }
    // Copies the value out because records put floats at unaligned offsets such as 1 or 25. There
    // is no range check here, so callers assert the record's size first.
    static float FloatAt(const Bytes& bytes, size_t offset)
    {
        float value;
        std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    // Floats in the machine's own byte order, which matches the record's on a little-endian
    // machine: 1.0 becomes 00 00 80 3F.
    static Bytes FloatBytes(std::initializer_list<float> values)
    {
        Bytes bytes;
        for (float value : values)
        {
            uint8_t raw[4];
            std::memcpy(raw, &value, 4);
            bytes.insert(bytes.end(), raw, raw + 4);
        }
        return bytes;
    }
    template<class Write>
    static Bytes Form(Write write)
    {
        PackedIntWriter* writer = PackedIntWriter::New();
        write(writer);
        Tarnix::ArrayOf<uint8_t>* bytes = writer->CopyUsedBytes();
        return Bytes(bytes->Data(), bytes->Data() + bytes->GetLength());
    }
};

TEST_F(TransformRecords, ABody3DUpdateIs37BytesAnd31WithSixteenBitAngles)
{
    NetworkTransform* transform = Synced("body", MotionSource::Body3D, kBody3D);
    Rigidbody* body = transform->GetGameObject()->GetComponent<Rigidbody>();
    body->SetPosition(Vector3{1, 2, 3});
    body->SetVelocity(Vector3{4, 5, 6});
    body->SetRotation(Quaternion::Euler(10, 20, 30));
    transform->MarkDirty(1);

    bool wrote = false;
    // An update is 1 dirty byte, then position, velocity and angles of 12 bytes each: 1 + 36 = 37.
    // The angles start at 1 + 12 + 12 = 25.
    const Bytes floats = Written(transform, false, wrote);
    EXPECT_TRUE(wrote);
    ASSERT_EQ(37u, floats.size());
    EXPECT_EQ(1, floats[0]);
    const float expected[] = {1, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(expected[i], FloatAt(floats, 1 + 4 * i)) << i;
    EXPECT_NEAR(10.0f, FloatAt(floats, 25), 1e-3f);
    EXPECT_NEAR(20.0f, FloatAt(floats, 29), 1e-3f);
    EXPECT_NEAR(30.0f, FloatAt(floats, 33), 1e-3f);

    // Three angles of 2 bytes replace three of 4, so 37 - 6 = 31. The dirty bit set above is still
    // there, as writing a record does not clear it.
    transform->angleEncoding = AngleEncoding::Int16;
    const Bytes shorts = Written(transform, false);
    EXPECT_EQ(31u, shorts.size());
    transform->angleEncoding = AngleEncoding::Int16B;
    EXPECT_EQ(shorts, Written(transform, false)) << "the two 16-bit forms are the same bytes";
    // 16 + 25 + 36 = 77 for the velocity 4, 5, 6; no root is taken.
    EXPECT_FLOAT_EQ(77.0f, transform->sentSpeedSq) << "the snapshot takes the squared speed";
}

TEST_F(TransformRecords, UpdatesWithoutChangesAndTheNoneSourceWriteOnlyTheLeadingByte)
{
    struct Case
    {
        MotionSource source;
        Body body;
    };
    for (Case c : {Case{MotionSource::None, kNoBody}, Case{MotionSource::Transform, kNoBody}, Case{MotionSource::Body3D, kBody3D},
                   Case{MotionSource::Body2D, kBody2D}, Case{MotionSource::CharacterController, kController}})
    {
        NetworkTransform* transform = Synced("clean", c.source, c.body);
        bool wrote = true;
        EXPECT_EQ(Bytes{0}, Written(transform, false, wrote)) << static_cast<int>(c.source);
        EXPECT_FALSE(wrote);
    }
    // An initial record has no leading byte, so None leaves it empty. A dirty update does carry
    // the mask, here 1, yet nothing follows it.
    NetworkTransform* none = Synced("none", MotionSource::None);
    bool wrote = true;
    EXPECT_EQ(Bytes{}, Written(none, true, wrote));
    EXPECT_FALSE(wrote);
    none->MarkDirty(1);
    EXPECT_EQ(Bytes{1}, Written(none, false, wrote));
    EXPECT_FALSE(wrote) << "a dirty None update still reports nothing written";
}

TEST_F(TransformRecords, AngleFormsTruncateTowardZeroAndUnknownEncodingsCarryNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        AngleEncoding encoding;
        float angle;
        Bytes bytes;
        float readBack;
    };
    // 359.9 becomes 359, 0x0167, sent low byte first as 67 01. 40000 is 0x9C40, which as a signed
    // 16-bit value reads 40000 - 65536 = -25536. 1e20 is clamped to the largest 32-bit integer,
    // whose low half FFFF reads as -1.
    const Case cases[] = {
        {AngleEncoding::Int16, 359.9f, {0x67, 0x01}, 359.0f},
        {AngleEncoding::Int16, -0.5f, {0x00, 0x00}, 0.0f},
        {AngleEncoding::Int16, 0.7f, {0x00, 0x00}, 0.0f},
        {AngleEncoding::Int16B, -1.5f, {0xFF, 0xFF}, -1.0f},
        // Only the low 16 bits travel.
        {AngleEncoding::Int16, 40000.0f, {0x40, 0x9C}, -25536.0f},
        // Beyond any 32-bit integer, or not a number: clamped, or 0, never undefined.
        {AngleEncoding::Int16, 1e20f, {0xFF, 0xFF}, -1.0f},
        {AngleEncoding::Int16, nan, {0x00, 0x00}, 0.0f},
        {AngleEncoding::Float32, 1.5f, FloatBytes({1.5f}), 1.5f},
        {static_cast<AngleEncoding>(3), 90.0f, {}, 0.0f},
    };
    for (const Case& c : cases)
    {
        const Bytes bytes = Form([&](PackedIntWriter* writer) { NetworkTransform::WriteAngle(writer, c.encoding, c.angle); });
        EXPECT_EQ(c.bytes, bytes) << c.angle;
        PackedIntReader* reader = Reader(bytes);
        EXPECT_FLOAT_EQ(c.readBack, NetworkTransform::ReadAngle(reader, c.encoding)) << c.angle;
        // The reader must consume just what was written, nothing for the unknown encoding, or the
        // fields after an angle would be read from the wrong place.
        EXPECT_EQ(bytes.size(), reader->GetCursor());
    }
}

TEST_F(TransformRecords, AnUnknownEncodingLeavesABody2DRecordOfFourFloats)
{
    NetworkTransform* sender = Synced("flat", MotionSource::Body2D, kBody2D);
    // The encoding governs the spin as well as the angle, so even with sendAngularVelocity on the
    // record stops after position and velocity: 1 + 8 + 8 = 17 bytes.
    sender->angleEncoding = static_cast<AngleEncoding>(3);
    sender->sendAngularVelocity = true;
    Rigidbody2D* body = sender->GetGameObject()->GetComponent<Rigidbody2D>();
    body->SetPosition(Vector2{1, 2});
    body->SetVelocity(Vector2{3, 4});
    sender->MarkDirty(1);
    const Bytes record = Written(sender, false);
    Bytes expected{1};
    const Bytes floats = FloatBytes({1, 2, 3, 4});
    expected.insert(expected.end(), floats.begin(), floats.end());
    EXPECT_EQ(expected, record);

    NetworkTransform* receiver = Receiver(MotionSource::Body2D, kBody2D);
    // The record does not say how it was encoded; the receiver needs the sender's settings to stop
    // at the same byte.
    receiver->angleEncoding = static_cast<AngleEncoding>(3);
    receiver->sendAngularVelocity = true;
    PackedIntReader* reader = Reader(record);
    receiver->ReadState(reader, false);
    EXPECT_EQ(record.size(), reader->GetCursor());
    EXPECT_EQ((Vector3{1, 2, 0}), receiver->targetPosition);
    EXPECT_EQ((Vector3{3, 4, 0}), receiver->targetVelocity);
}

TEST_F(TransformRecords, SelectedAxesTravelInXYZOrderAndReadBackWithZeroElsewhere)
{
    const Quaternion rotation = Quaternion::Euler(10, 20, 30);
    const Vector3 euler = rotation.GetEulerAngles();
    const Bytes xz = Form([&](PackedIntWriter* writer) { NetworkTransform::WriteRotation3D(writer, RotationAxes::XZ, AngleEncoding::Float32, rotation); });
    EXPECT_EQ(FloatBytes({euler.x, euler.z}), xz);
    PackedIntReader* reader = Reader(xz);
    const Quaternion back = NetworkTransform::ReadRotation3D(reader, RotationAxes::XZ, AngleEncoding::Float32);
    EXPECT_EQ(8u, reader->GetCursor());
    // The y angle of 20 did not travel, so the rotation read back has 0 there and is not the one
    // sent.
    EXPECT_TRUE(back == Quaternion::Euler(euler.x, 0, euler.z));

    EXPECT_TRUE(Form([&](PackedIntWriter* writer) { NetworkTransform::WriteRotation3D(writer, RotationAxes::None, AngleEncoding::Float32, rotation); }).empty());
    // 8 lies outside the known axis selections and is treated like None, so no byte is written.
    EXPECT_TRUE(Form([&](PackedIntWriter* writer) { NetworkTransform::WriteRotation3D(writer, static_cast<RotationAxes>(8), AngleEncoding::Float32, rotation); }).empty());
    EXPECT_TRUE(NetworkTransform::ReadRotation3D(Reader({}), RotationAxes::None, AngleEncoding::Float32) == Quaternion::GetIdentity());

    // -2.9 is truncated to -2, 0xFFFE, and sent low byte first; x and z do not travel and come
    // back as 0.
    const Bytes spin = Form([&](PackedIntWriter* writer) { NetworkTransform::WriteSpin3D(writer, RotationAxes::Y, AngleEncoding::Int16, Vector3{1.7f, -2.9f, 3.2f}); });
    EXPECT_EQ((Bytes{0xFE, 0xFF}), spin) << "y alone, truncated";
    EXPECT_EQ((Vector3{0, -2, 0}), NetworkTransform::ReadSpin3D(Reader(spin), RotationAxes::Y, AngleEncoding::Int16));
}

TEST_F(TransformRecords, TwoDAnglesTravelNormalised)
{
    struct Case
    {
        float angle, normalised;
    };
    // The result lies from 0 up to but not including 360: -30 + 360 = 330, 725 - 720 = 5, and 360
    // itself wraps to 0.
    for (Case c : {Case{-30, 330}, Case{725, 5}, Case{360, 0}, Case{0, 0}, Case{-720, 0}, Case{359.5f, 359.5f}})
        EXPECT_FLOAT_EQ(c.normalised, NetworkTransform::NormalizeAngle2D(c.angle)) << c.angle;

    NetworkTransform* sender = Synced("turned", MotionSource::Body2D, kBody2D);
    sender->GetGameObject()->GetComponent<Rigidbody2D>()->SetRotation(-30);
    sender->MarkDirty(1);
    const Bytes record = Written(sender, false);
    // 1 dirty byte, 8 for the position, 8 for the velocity and 4 for the angle, which therefore
    // starts at 17.
    ASSERT_EQ(21u, record.size());
    EXPECT_FLOAT_EQ(330.0f, FloatAt(record, 17));
}

TEST_F(TransformRecords, AnInitialBody2DRecordTurnsTheBodyWithoutRotationAxes)
{
    NetworkTransform* receiver = Receiver(MotionSource::Body2D, kBody2D);
    receiver->rotationAxes = RotationAxes::None;
    Rigidbody2D* body = receiver->GetGameObject()->GetComponent<Rigidbody2D>();
    // The body starts out turned so that a reset shows. No angle has been received yet and
    // targetAngle2D is 0, so the initial record takes the body from 80 to 0.
    body->SetRotation(80);
    const Bytes record = FloatBytes({0, 0, 0, 0});
    PackedIntReader* reader = Reader(record);
    receiver->ReadState(reader, true);
    EXPECT_EQ(16u, reader->GetCursor()) << "no angle travels";
    EXPECT_FLOAT_EQ(0.0f, body->GetRotation());

    // Plays the part of an angle taken earlier; the record has none, so the initial read can get
    // 45 from nowhere but this field.
    receiver->targetAngle2D = 45;
    body->SetRotation(80);
    receiver->ReadState(Reader(record), false);
    EXPECT_FLOAT_EQ(80.0f, body->GetRotation()) << "an update does not";
    receiver->ReadState(Reader(record), true);
    EXPECT_FLOAT_EQ(45.0f, body->GetRotation()) << "the angle received earlier";
}

TEST_F(TransformRecords, ValidationClampsEachSetting)
{
    NetworkTransform* transform = Synced("clamped", MotionSource::None);
    // Two kinds of correction are tested: an enum value out of range falls back to Transform or
    // None, and a number below its lower limit is raised to that limit.
    transform->motionSource = static_cast<MotionSource>(9);
    transform->rotationAxes = static_cast<RotationAxes>(8);
    transform->snapDistance = -1;
    transform->sendInterval = -1;
    transform->moveThreshold = -2;
    transform->velocityThreshold = -3;
    transform->rotationBlend = -4;
    transform->movementBlend = -5;
    transform->angleEncoding = static_cast<AngleEncoding>(3);
    transform->OnValidate();
    EXPECT_EQ(MotionSource::Transform, transform->motionSource);
    EXPECT_EQ(RotationAxes::None, transform->rotationAxes);
    // The snap distance and the two blends stop at 0.01 and so stay above zero, while the interval
    // and the thresholds may be 0.
    EXPECT_FLOAT_EQ(0.01f, transform->snapDistance);
    EXPECT_FLOAT_EQ(0.0f, transform->sendInterval);
    EXPECT_FLOAT_EQ(0.0f, transform->moveThreshold);
    EXPECT_FLOAT_EQ(0.0f, transform->velocityThreshold);
    EXPECT_FLOAT_EQ(0.01f, transform->rotationBlend);
    EXPECT_FLOAT_EQ(0.01f, transform->movementBlend);
    // Unknown encodings therefore reach the readers and writers, which have to cope with them by
    // carrying nothing.
    EXPECT_EQ(static_cast<AngleEncoding>(3), transform->angleEncoding) << "never clamped";

    NetworkTransform* fresh = Synced("fresh", MotionSource::None);
    EXPECT_TRUE(fresh->targetRotation == Quaternion::GetIdentity()) << "not the zero quaternion";
    EXPECT_FLOAT_EQ(0.1f, fresh->SendInterval());
    EXPECT_EQ(1, fresh->SendChannel());
}

TEST_F(TransformRecords, AHostsServerSideReadsNothing)
{
    Listen();
    // The local client starts on top of the open server, which makes this a host; the two roles
    // marked below say the same for the object.
    ClientWorld::StartLocalClient();
    ASSERT_TRUE(ServerHub::HasLocalClient());
    NetworkTransform* transform = PureServer(MotionSource::Transform);
    transform->GetIdentity()->MarkRoles(true, true);
    // An update with mask 1 and the position 1, 0, 0. Taking even the mask would move the cursor
    // to 1.
    PackedIntReader* reader = Reader(Bytes{1, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0});
    transform->ReadState(reader, false);
    EXPECT_EQ(0u, reader->GetCursor());
    EXPECT_FLOAT_EQ(0.0f, transform->lastTargetTime);
}

TEST_F(TransformRecords, ReceiversPlaceTheTransformAndTargetTheBodies)
{
    At(4.0);
    NetworkTransform* placed = Receiver(MotionSource::Transform);
    placed->rotationAxes = RotationAxes::Y;
    Bytes record = FloatBytes({1, 2, 3, 90});
    // An update needs the leading mask, so a 1 goes in front of the position and the single y
    // angle.
    record.insert(record.begin(), 1);
    placed->ReadState(Reader(record), false);
    EXPECT_EQ((Vector3{1, 2, 3}), placed->GetTransform()->GetPosition());
    EXPECT_TRUE(placed->GetTransform()->GetRotation() == Quaternion::Euler(0, 90, 0));
    EXPECT_FLOAT_EQ(4.0f, placed->lastTargetTime);

    // From here on the copy drives itself. The record is still consumed to its end, 12 + 4 bytes,
    // so that whatever follows it in the same stream stays aligned.
    placed->GetIdentity()->holdsAuthority = true;
    PackedIntReader* discarded = Reader(FloatBytes({7, 7, 7, 0}));
    placed->ReadState(discarded, true);
    EXPECT_EQ(16u, discarded->GetCursor()) << "read whole";
    EXPECT_EQ((Vector3{1, 2, 3}), placed->GetTransform()->GetPosition()) << "an authority holder keeps its own";

    // A body: near targets are blended towards by the fixed step, far ones are snapped to.
    struct Case
    {
        float x;
        bool snapped;
    };
    // The default snapDistance lies between 4 and 6: seen from the origin, 4 is left to blending
    // and 6 is jumped to at once. The target is stored in both cases.
    for (Case c : {Case{4.0f, false}, Case{6.0f, true}})
    {
        NetworkTransform* body = Receiver(MotionSource::Body3D, kBody3D);
        body->rotationAxes = RotationAxes::None;
        body->ReadState(Reader(FloatBytes({c.x, 0, 0, 1, 0, 0})), true);
        EXPECT_EQ((Vector3{c.x, 0, 0}), body->targetPosition);
        EXPECT_EQ((Vector3{1, 0, 0}), body->targetVelocity);
        Rigidbody* rigid = body->GetGameObject()->GetComponent<Rigidbody>();
        EXPECT_EQ((c.snapped ? Vector3{c.x, 0, 0} : Vector3{0, 0, 0}), rigid->GetPosition()) << c.x;
    }
    NetworkTransform* unblended = Receiver(MotionSource::Body3D, kBody3D);
    unblended->rotationAxes = RotationAxes::None;
    // A distance of 2 is short of snapping, as 4 was too, so the zero blend is what makes the body
    // jump; blending with 0 would leave it where it is.
    unblended->movementBlend = 0;
    unblended->ReadState(Reader(FloatBytes({2, 0, 0, 0, 0, 0})), true);
    EXPECT_EQ((Vector3{2, 0, 0}), unblended->GetGameObject()->GetComponent<Rigidbody>()->GetPosition()) << "movementBlend 0 places";

    // A receiver without the body: a 3-D record is read whole and applied nowhere.
    NetworkTransform* bodiless = Receiver(MotionSource::Body3D);
    // Nine floats make 36 bytes: position, velocity and three angles, as the default axes cover x,
    // y and z.
    PackedIntReader* reader = Reader(FloatBytes({1, 1, 1, 0, 0, 0, 10, 20, 30}));
    bodiless->ReadState(reader, true);
    EXPECT_EQ(36u, reader->GetCursor());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(TransformRecords, APureServerPlacesTheBodyAndWithoutAxesHandsItTheIdentity)
{
    Listen();
    NetworkTransform* served = PureServer(MotionSource::Body3D, kBody3D);
    served->rotationAxes = RotationAxes::None;
    Rigidbody* body = served->GetGameObject()->GetComponent<Rigidbody>();
    // A turned body makes the reset visible: with no angle in the record it is given the identity
    // and loses its 90 degrees.
    body->SetRotation(Quaternion::Euler(0, 90, 0));
    // Called below ReadState, so the record has no dirty byte although it is not an initial one.
    served->ReadBody3DState(Reader(FloatBytes({3, 0, 0, 0, 1, 0})), false);
    EXPECT_EQ((Vector3{3, 0, 0}), body->GetPosition());
    EXPECT_EQ((Vector3{0, 1, 0}), body->GetVelocity());
    EXPECT_TRUE(body->GetRotation() == Quaternion::GetIdentity());
    EXPECT_TRUE(Errors().empty()) << "a zero quaternion would be refused with an error";
}

TEST_F(TransformRecords, TheServersMoveCheckMayChangeRefuseOrDestroy)
{
    Listen();
    NetworkTransform* served = PureServer(MotionSource::Transform);
    served->rotationAxes = RotationAxes::None;
    // The check runs before a record is applied; it sees the received values and may alter them,
    // refuse the record or destroy the object.
    Tarnix::Collector::StoreReference(&served->moveCheck3D, static_cast<NetworkTransform::MoveCheck3D*>(MoveCheckProbe::New3D()));

    Checks().movePosition = true;
    Checks().position = Vector3{0, 9, 0};
    served->ReadTransformState(Reader(FloatBytes({1, 2, 3})));
    // The check saw the position as received, not the 0, 9, 0 it put in. A Transform record has no
    // velocity, so zeros are passed, and the w of 1 belongs to the identity rotation of a record
    // without axes.
    EXPECT_EQ((std::vector<std::string>{"3D 1 2 3 velocity 0 0 0 w 1"}), Checks().seen);
    EXPECT_EQ((Vector3{0, 9, 0}), served->GetTransform()->GetPosition()) << "the changed value is applied";

    Checks().movePosition = false;
    // The override is off, so an applied 5, 5, 5 would show; the position stays at the value the
    // previous check put there.
    Checks().answer = false;
    served->ReadTransformState(Reader(FloatBytes({5, 5, 5})));
    EXPECT_EQ((Vector3{0, 9, 0}), served->GetTransform()->GetPosition()) << "refused";

    Checks().answer = true;
    // The object goes away while its own record is being read. Once the check returns, the reader
    // has to see that the object is gone before touching its transform, or an exception would be
    // logged.
    Checks().destroy = served->GetGameObject();
    served->ReadTransformState(Reader(FloatBytes({6, 6, 6})));
    EXPECT_FALSE(TrelmEngine::Object::op_Implicit(served));
    EXPECT_TRUE(Exceptions().empty());

    NetworkTransform* flat = PureServer(MotionSource::Body2D, kBody2D);
    Tarnix::Collector::StoreReference(&flat->moveCheck2D, static_cast<NetworkTransform::MoveCheck2D*>(MoveCheckProbe::New2D()));
    // The list still holds the 3-D entries, and the comparison below takes it whole.
    Checks().seen.clear();
    Checks().destroy = flat->GetGameObject();
    flat->ReadBody2DState(Reader(FloatBytes({1, 2, 3, 4, 30})), false);
    EXPECT_EQ((std::vector<std::string>{"2D 1 2 velocity 3 4 angle 30"}), Checks().seen);
    EXPECT_TRUE(Exceptions().empty());
}

TEST_F(TransformRecords, ARecordWithAValueThatIsNotFiniteIsReadWholeAndNotApplied)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    NetworkTransform* placed = Receiver(MotionSource::Transform);
    placed->rotationAxes = RotationAxes::None;
    NetworkTransform* flat = Receiver(MotionSource::Body2D, kBody2D);
    flat->rotationAxes = RotationAxes::None;
    for (float bad : {nan, inf})
    {
        // Just y is bad, yet x and z are dropped with it: a record is applied whole or not at all.
        PackedIntReader* reader = Reader(FloatBytes({1, bad, 3}));
        placed->ReadTransformState(reader);
        EXPECT_EQ(12u, reader->GetCursor());
        EXPECT_EQ((Vector3{0, 0, 0}), placed->GetTransform()->GetPosition());
        // Here the position 1, 2 is finite and the velocity is not; the target position still
        // stays at 0.
        PackedIntReader* flatReader = Reader(FloatBytes({1, 2, bad, 4}));
        flat->ReadBody2DState(flatReader, true);
        EXPECT_EQ(16u, flatReader->GetCursor());
        EXPECT_EQ((Vector3{0, 0, 0}), flat->targetPosition);
    }
    // Two bad values times two records give four warnings, one for each record.
    EXPECT_EQ((std::vector<std::string>(4, SyncTexts::kNotFinite)), Warnings());
}

TEST_F(TransformRecords, TheServerMarksTheStateDirtyWhenTheObjectMovesTurnsOrChangesSpeed)
{
    Listen();
    NetworkTransform* served = PureServer(MotionSource::Body3D, kBody3D);
    Rigidbody* body = served->GetGameObject()->GetComponent<Rigidbody>();
    served->ServerFixedStep();
    EXPECT_EQ(0u, served->dirtyMask) << "nothing changed";

    struct Case
    {
        const char* change;
        Vector3 position;
        Quaternion rotation;
        Vector3 velocity;
        bool dirty;
    };
    // The pairs close in on the defaults: the move limit lies between 0.0009 and 0.002, a speed of
    // 0.005 goes unnoticed where 0.02 is caught, and one degree of turn is already enough.
    const Case cases[] = {
        {"a small move", {0.0009f, 0, 0}, Quaternion::GetIdentity(), {0, 0, 0}, false},
        {"a move", {0.002f, 0, 0}, Quaternion::GetIdentity(), {0, 0, 0}, true},
        {"a turn", {0, 0, 0}, Quaternion::Euler(0, 1, 0), {0, 0, 0}, true},
        {"a small change of speed", {0, 0, 0}, Quaternion::GetIdentity(), {0.005f, 0, 0}, false},
        {"a change of speed", {0, 0, 0}, Quaternion::GetIdentity(), {0.02f, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        served->GetTransform()->SetPosition(c.position);
        served->GetTransform()->SetRotation(c.rotation);
        body->SetVelocity(c.velocity);
        // Mask and snapshot go back to a body at rest at the origin, so a case is measured against
        // that and not against the one before it.
        served->dirtyMask = 0;
        served->sentPosition = Vector3{0, 0, 0};
        served->sentRotation = Quaternion::GetIdentity();
        served->sentSpeedSq = 0;
        served->ServerFixedStep();
        EXPECT_EQ(c.dirty ? 1u : 0u, served->dirtyMask) << c.change;
    }
    // The last case's speed of 0.02 is left on the body, so it is the interval that keeps the mask
    // at 0.
    served->sendInterval = 0;
    served->dirtyMask = 0;
    served->ServerFixedStep();
    EXPECT_EQ(0u, served->dirtyMask) << "interval 0 turns the test off";
}

// Writing demands the body, unlike reading a 3-D record, where a receiver without one takes the
// bytes and applies nothing. The exception names the missing component, so the text is searched
// for both the exception type and that name.
TEST_F(TransformRecords, ABodySourceWithoutItsBodyRaisesWhenWriting)
{
    struct Case
    {
        MotionSource source;
        const char* type;
    };
    for (Case c : {Case{MotionSource::Body3D, "Rigidbody"}, Case{MotionSource::Body2D, "Rigidbody2D"}, Case{MotionSource::CharacterController, "CharacterController"}})
    {
        NetworkTransform* transform = Synced("bodiless", c.source);
        const std::string raised = ScriptKitTest::Raised([&] { Written(transform, true); });
        EXPECT_NE(std::string::npos, raised.find("InvalidOperationException")) << raised;
        EXPECT_NE(std::string::npos, raised.find(c.type)) << raised;
    }
}
} // namespace NetworkTransformTest
