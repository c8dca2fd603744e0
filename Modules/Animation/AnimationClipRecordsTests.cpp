// The clip's stored records: every curve kind, the compressed rotation curve, the binding
// constant and events through the stream write and read, the type tree with the checked read,
// and the reference remap; older layouts and hostile counts.

#include "Modules/Animation/AnimationClipBindingConstant.h"
#include "Modules/Animation/AnimationClipCurves.h"
#include "Modules/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/KeyframeSerializeTraits.h"
#include "Runtime/Serialize/SerializeRecordTransfer.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <cstring>

namespace
{
// One of every record, as a clip holds them.
struct Records
{
    dynamic_array<QuaternionCurve> rotations{ kMemAnimation };
    dynamic_array<Vector3Curve> positions{ kMemAnimation };
    dynamic_array<FloatCurve> floats{ kMemAnimation };
    dynamic_array<PPtrCurve> pptrs{ kMemAnimation };
    dynamic_array<CompressedAnimationCurve> compressed{ kMemAnimation };
    AnimationClipBindingConstant bindings;
    dynamic_array<AnimationEvent> events{ kMemAnimation };

    static const char* GetTypeString() { return "Records"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rotations, "rotations");
        transfer.Align();
        transfer.Transfer(positions, "positions");
        transfer.Align();
        transfer.Transfer(floats, "floats");
        transfer.Align();
        transfer.Transfer(pptrs, "pptrs");
        transfer.Align();
        transfer.Transfer(compressed, "compressed");
        transfer.Align();
        transfer.Transfer(bindings, "bindings");
        transfer.Transfer(events, "events");
        transfer.Align();
    }
};

template<class T>
KeyframeTpl<T> Key(float time, const T& value, const T& inSlope, const T& outSlope, const T& weight)
{
    KeyframeTpl<T> key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    key.weightedMode = kKeyframeWeightedBoth;
    key.inWeight = weight;
    key.outWeight = weight;
    return key;
}

void Fill(Records& records)
{
    QuaternionCurve& rotation = records.rotations.emplace_back();
    rotation.path = "Hips/Spine";
    const Quaternionf q(0.0f, 0.6f, 0.0f, 0.8f), slope(0.1f, 0.2f, 0.3f, 0.4f), weight(0.2f, 0.25f, 0.3f, 0.35f);
    rotation.curve.AddKey(Key(0.0f, q, slope, slope, weight));
    rotation.curve.AddKey(Key(0.5f, q, slope, weight, weight));
    rotation.curve.SetRotationOrder(2);
    rotation.hash = 77;

    Vector3Curve& position = records.positions.emplace_back();
    position.path = "";
    position.curve.AddKey(Key(0.25f, Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9), Vector3f(0.1f, 0.2f, 0.9f)));
    position.curve.SetPreInfinityInternal(1);

    FloatCurve& registered = records.floats.emplace_back();
    registered.path = "Arm";
    registered.attribute = "m_IsActive";
    registered.type = GameObject::GetTypeStatic();
    registered.script.SetInstanceID(12);
    registered.curve.AddKey(Key(1.0f, 3.0f, 0.5f, -0.5f, 0.4f));
    FloatCurve& unregistered = records.floats.emplace_back();
    unregistered.attribute = "value";
    unregistered.type = TypeOfClassID(987654);
    records.floats.emplace_back();

    PPtrCurve& pptr = records.pptrs.emplace_back();
    pptr.path = "Sprite";
    pptr.attribute = "m_Sprite";
    pptr.type = GameObject::GetTypeStatic();
    pptr.curve.push_back(PPtrKeyframe{ 0.0f, PPtr<Object>() });
    pptr.curve.back().value.SetInstanceID(20);
    pptr.curve.push_back(PPtrKeyframe{ 1.0f / 30.0f, PPtr<Object>() });
    pptr.curve.back().value.SetInstanceID(22);

    records.compressed.emplace_back().CompressQuatCurve(rotation.path, rotation.curve);

    GenericBinding binding;
    binding.path = 0xCAFEF00D;
    binding.attribute = 2;
    binding.script.SetInstanceID(14);
    binding.typeID = 4;
    binding.customType = 7;
    binding.isPPtrCurve = 1;
    records.bindings.genericBindings.push_back(binding);
    records.bindings.pptrCurveMapping.emplace_back().SetInstanceID(30);

    AnimationEvent& event = records.events.emplace_back();
    event.time = 0.75f;
    event.functionName = "Step";
    event.data = "left";
    event.objectReferenceParameter.SetInstanceID(40);
    event.floatParameter = 2.5f;
    event.intParameter = -3;
    event.messageOptions = 1;
}

void ExpectSame(const Records& back, const Records& written)
{
    EXPECT_TRUE(std::equal(back.rotations.begin(), back.rotations.end(), written.rotations.begin(), written.rotations.end()));
    EXPECT_TRUE(std::equal(back.positions.begin(), back.positions.end(), written.positions.begin(), written.positions.end()));
    EXPECT_TRUE(std::equal(back.floats.begin(), back.floats.end(), written.floats.begin(), written.floats.end()));
    EXPECT_TRUE(std::equal(back.pptrs.begin(), back.pptrs.end(), written.pptrs.begin(), written.pptrs.end()));
    EXPECT_TRUE(back.bindings == written.bindings);
    ASSERT_EQ(1u, back.compressed.size());
    EXPECT_EQ(written.compressed[0].m_Path, back.compressed[0].m_Path);
    EXPECT_TRUE(std::equal(back.compressed[0].m_Values.m_Data.begin(), back.compressed[0].m_Values.m_Data.end(),
                           written.compressed[0].m_Values.m_Data.begin(), written.compressed[0].m_Values.m_Data.end()));
    ASSERT_EQ(1u, back.events.size());
    const AnimationEvent& event = back.events[0];
    EXPECT_EQ(0.75f, event.time);
    EXPECT_EQ("Step", event.functionName);
    EXPECT_EQ("left", event.data);
    EXPECT_EQ(40, event.objectReferenceParameter.GetInstanceID());
    EXPECT_EQ(2.5f, event.floatParameter);
    EXPECT_EQ(-3, event.intParameter);
    EXPECT_EQ(1, event.messageOptions);
    // The binder's hash is never stored.
    for (const QuaternionCurve& curve : back.rotations)
        EXPECT_EQ(0u, curve.hash);
}

// Counts every reference the remap visits, and moves each to ID + 1000.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int32_t> seen;
};
} // namespace

TEST(AnimationClipRecordsTests, EveryRecordComesBackEqualFromBothReads)
{
    Records written;
    Fill(written);
    Stored stored = Store(written);
    for (bool checked : { false, true })
    {
        SCOPED_TRACE(checked ? "checked read" : "stream read");
        Records back;
        if (checked)
            CheckedReadValue(stored, back);
        else
            StreamReadValue(stored, back);
        ExpectSame(back, written);
    }
}

TEST(AnimationClipRecordsTests, AnUnregisteredClassIDIsKeptAndWrittenBackUnchanged)
{
    Records written;
    Fill(written);
    Stored first = Store(written);
    Records back;
    StreamReadValue(first, back);
    ASSERT_NE(nullptr, back.floats[1].type);
    EXPECT_EQ(987654, back.floats[1].type->classID);
    EXPECT_EQ(nullptr, back.floats[2].type);
    Stored second = Store(back);
    EXPECT_TRUE(std::equal(first.bytes.begin(), first.bytes.end(), second.bytes.begin(), second.bytes.end()));
}

TEST(AnimationClipRecordsTests, TheRemapVisitsScriptsKeysMappingAndEventReferencesOnly)
{
    Records records;
    Fill(records);
    ShiftingFunctor functor;
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    records.Transfer(remapper);
    // Float curves' scripts, object-reference keys and script, the binding's script, the
    // mapping, the event's object.
    EXPECT_EQ((std::vector<int32_t>{ 12, 0, 0, 20, 22, 0, 14, 30, 40 }), functor.seen);
    EXPECT_EQ(1040, records.events[0].objectReferenceParameter.GetInstanceID());
    EXPECT_EQ(1030, records.bindings.pptrCurveMapping[0].GetInstanceID());
}

namespace
{
struct QuatValues
{
    PackedQuatVector values;
    static const char* GetTypeString() { return "QuatValues"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(values, "m_Values"); }
};
} // namespace

TEST(AnimationClipRecordsTests, TheIdentityQuaternionIsStoredAsItsFourPackedBytes)
{
    QuaternionCurve rotation;
    rotation.curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
    CompressedAnimationCurve compressed;
    compressed.CompressQuatCurve(rotation.path, rotation.curve);
    QuatValues holder{ compressed.m_Values };
    Stored stored = Store(holder);
    const uint8_t expected[] = { 1, 0, 0, 0, 4, 0, 0, 0, 0xFB, 0xF7, 0xDF, 0x7F };
    ASSERT_EQ(sizeof(expected), stored.bytes.size());
    EXPECT_EQ(0, std::memcmp(expected, stored.bytes.data(), sizeof(expected)));
    EXPECT_STREQ("PackedBitVector", stored.tree.Root().Children().Type());
}

namespace
{
// A key as older data stored it: no weights, no weighted mode.
struct OldVectorKey
{
    float time = 0.0f;
    Vector3f value{ 0, 0, 0 };
    Vector3f inSlope{ 0, 0, 0 };
    Vector3f outSlope{ 0, 0, 0 };
    static const char* GetTypeString() { return "Keyframe"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};
struct OldKeys
{
    dynamic_array<OldVectorKey> keys{ kMemAnimation };
    static const char* GetTypeString() { return "Keys"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(keys, "keys"); }
};
struct Keys
{
    dynamic_array<KeyframeTpl<Vector3f>> keys{ kMemAnimation };
    static const char* GetTypeString() { return "Keys"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(keys, "keys"); }
};

// A binding as version 1 stored it: its component's class as a "Type*".
struct OldBinding
{
    uint32_t path = 5;
    uint32_t attribute = 6;
    PPtr<Object> script;
    StoredClassID classID;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    bool withClassID = true;
    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(path, "path");
        transfer.Transfer(attribute, "attribute");
        transfer.Transfer(script, "script");
        if (withClassID)
            transfer.Transfer(classID, "classID");
        transfer.Transfer(customType, "customType");
        transfer.Transfer(isPPtrCurve, "isPPtrCurve");
        transfer.Align();
    }
};
} // namespace

TEST(AnimationClipRecordsTests, OlderKeysReadUnweightedWithThirdWeights)
{
    OldKeys old;
    old.keys.emplace_back().time = 0.5f;
    old.keys[0].value = Vector3f(1, 2, 3);
    Stored stored = Store(old);
    Keys back;
    back.keys.emplace_back(KeyframeTpl<Vector3f>(9.0f, Vector3f(9, 9, 9)));
    back.keys[0].weightedMode = 3;
    back.keys[0].inWeight = Vector3f(0.9f, 0.9f, 0.9f);
    CheckedReadValue(stored, back);
    ASSERT_EQ(1u, back.keys.size());
    const KeyframeTpl<Vector3f>& key = back.keys[0];
    EXPECT_EQ(0.5f, key.time);
    EXPECT_EQ(Vector3f(1, 2, 3), key.value);
    EXPECT_EQ(0, key.weightedMode);
    EXPECT_EQ(Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f), key.inWeight);
    EXPECT_EQ(Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f), key.outWeight);
}

TEST(AnimationClipRecordsTests, AVersionOneBindingTakesItsTypeFromTheStoredClassID)
{
    const struct
    {
        bool withClassID;
        int32_t stored;
        int32_t expected;
    } cases[] = {
        { true, -1, -1 },
        { true, GameObject::GetTypeStatic()->classID, GameObject::GetTypeStatic()->classID },
        { true, 876543, 876543 },
        { false, 0, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        OldBinding old;
        old.withClassID = c.withClassID;
        old.classID.classID = c.stored;
        Stored stored = Store(old);
        GenericBinding back;
        CheckedReadValue(stored, back);
        EXPECT_EQ(c.expected, back.typeID);
        EXPECT_EQ(5u, back.path);
        EXPECT_EQ(6u, back.attribute);
    }
}

TEST(AnimationClipRecordsTests, CountsAboveTheStoredBytesAreRefusedBeforeAllocating)
{
    Records written;
    Fill(written);
    Stored stored = Store(written);
    // The first list's count, then the first curve's key count (after the list count).
    for (size_t offset : { size_t(0), size_t(4) })
    {
        Stored damaged = stored;
        const uint32_t huge = 0x7FFFFFF0u;
        std::memcpy(damaged.bytes.data() + offset, &huge, 4);
        MemoryCacheReader source(damaged.bytes);
        BinaryStreamRead reader(0, kMemDefault);
        reader.InitRead(source, 0, damaged.bytes.size());
        Records back;
        back.Transfer(reader);
        EXPECT_TRUE(reader.GetCachedReader().HasFailed());
        EXPECT_TRUE(back.rotations.empty() || back.rotations[0].curve.GetKeyCount() == 0);
    }
}
