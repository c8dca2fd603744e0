// One frame of the legacy animation for 1, 100, 1,000 and 10,000 objects, each with an Animation
// playing one looping clip of position, Euler rotation, scale and one float field: the manager's
// update (advance, sample, blend, write, queue) beside a direct loop that evaluates the same
// curves at the same times and writes the same local values through the transform setters and
// the field. The ratio is what the states, bindings, masks and weights cost.
//
// The write-back rows: an animator's evaluated positions and rotations written into 1,000 and
// 10,000 bound transforms of one hierarchy through its binding constant, beside a direct loop of
// the transform setters with the same values. Each frame alternates two value sets, so every
// write changes its transform.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/AnimatorBindingConstant.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr double kFrame = 1.0 / 60.0;
constexpr float kLength = 2.0f;

class BenchFields : public Trelm::Component
{
    TRELM_DECLARE_OBJECT_CLASS(BenchFields, Trelm::Component)
    TRELM_DECLARE_SERIALIZE(BenchFields)
public:
    explicit BenchFields(MemLabelId label) : Component(label) {}
    float value = 0.0f;
};

template<class TransferFunction>
void BenchFields::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "m_Value");
}
} // namespace

TRELM_IMPLEMENT_OBJECT_CLASS(BenchFields)
TRELM_IMPLEMENT_SERIALIZE(BenchFields)

namespace
{
ManualClock s_Clock;
AnimationClip* s_Clip = nullptr;

template<class T>
AnimationCurveTpl<T> MakeCurve(const T& a, const T& b, const T& c)
{
    AnimationCurveTpl<T> curve;
    curve.AddKey(KeyframeTpl<T>(0.0f, a));
    curve.AddKey(KeyframeTpl<T>(0.7f, b));
    curve.AddKey(KeyframeTpl<T>(kLength, c));
    return curve;
}

void StartEngineOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    StartObjectModel([] {
        RegisterGameCodeTypes();
        AnimationClip::RegisterClass();
        Animation::RegisterClass();
        GetTypeManager().RegisterType(MakeObjectTypeRegistration<BenchFields>("BenchFields", "", "Bench", 400201));
    });
    GenericAnimationBindingCache::Create();
    SetTimeSource(&s_Clock);
    s_Clip = CreateObjectFromCode<AnimationClip>();
    s_Clip->SetName("Loop");
    s_Clip->SetLegacy(true);
    s_Clip->SetWrapMode(AnimationState::kWrapLoop);
    s_Clip->AddPositionCurve(MakeCurve(Vector3f(0, 0, 0), Vector3f(1, 2, 0), Vector3f(0, 0, 0)), "");
    s_Clip->AddEulerCurve(MakeCurve(Vector3f(0, 0, 0), Vector3f(10, 45, 90), Vector3f(0, 0, 0)), "");
    s_Clip->AddScaleCurve(MakeCurve(Vector3f(1, 1, 1), Vector3f(2, 1, 0.5f), Vector3f(1, 1, 1)), "");
    s_Clip->AddFloatCurve(MakeCurve(0.0f, 1.0f, 0.0f), "", BenchFields::GetTypeStatic(), "m_Value", 0);
}

struct Scene
{
    std::vector<GameObject*> objects;
    std::vector<Transform*> transforms;
    std::vector<BenchFields*> fields;

    explicit Scene(int count, bool animated)
    {
        dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
        clips.push_back(PPtr<AnimationClip>(s_Clip));
        for (int i = 0; i < count; ++i)
        {
            GameObject& object = *CreateObjectFromCode<GameObject>();
            transforms.push_back(static_cast<Transform*>(GameObjectUtility::AddComponent(object, Transform::GetTypeStatic())));
            fields.push_back(static_cast<BenchFields*>(GameObjectUtility::AddComponent(object, BenchFields::GetTypeStatic())));
            object.Activate();
            if (animated)
            {
                Animation& animation = *static_cast<Animation*>(GameObjectUtility::AddComponent(object, Animation::GetTypeStatic()));
                animation.SetClips(clips);
                animation.Play("Loop", Animation::kStopSameLayer);
            }
            objects.push_back(&object);
        }
    }
    ~Scene()
    {
        for (GameObject* object : objects)
            GameObjectUtility::DestroyObjectFully(object);
    }
};

void LegacyFrame(benchmark::State& state)
{
    StartEngineOnce();
    Scene scene(int(state.range(0)), true);
    for (auto _ : state)
    {
        s_Clock.BeginFrame(kFrame);
        AnimationManager::Get().Update();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DirectLoop(benchmark::State& state)
{
    StartEngineOnce();
    Scene scene(int(state.range(0)), false);
    const AnimationCurveVec3& position = s_Clip->GetPositionCurves()[0].curve;
    const AnimationCurveVec3& euler = s_Clip->GetEulerCurves()[0].curve;
    const AnimationCurveVec3& scale = s_Clip->GetScaleCurves()[0].curve;
    const AnimationCurve& value = s_Clip->GetFloatCurves()[0].curve;
    double time = 0.0;
    for (auto _ : state)
    {
        s_Clock.BeginFrame(kFrame);
        time += kFrame;
        const float t = float(std::fmod(time, double(kLength)));
        for (size_t i = 0; i < scene.transforms.size(); ++i)
        {
            Transform& transform = *scene.transforms[i];
            transform.SetLocalPosition(position.Evaluate(t));
            transform.SetLocalRotation(EulerToQuaternion(euler.Evaluate(t) * 0.017453292f, kOrderZXY));
            transform.SetLocalScale(scale.Evaluate(t));
            scene.fields[i]->value = value.Evaluate(t);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// count children "T<i>" of one root, each with a position and a rotation binding, and two value
// sets for them.
struct WriteBackScene
{
    orvane::memory::HeapAllocator allocator{ kMemAnimation };
    GameObject* root = nullptr;
    std::vector<Transform*> transforms;
    std::vector<orvane::TransformBinding> bindings;
    orvane::AnimationSet set;
    orvane::AnimationSetBindings setBindings;
    AnimatorBindingConstant* constant = nullptr;
    orvane::ValueArray* values[2] = { nullptr, nullptr };

    explicit WriteBackScene(int count)
    {
        root = CreateObjectFromCode<GameObject>();
        GameObjectUtility::AddComponent(*root, Transform::GetTypeStatic());
        for (int i = 0; i < count; ++i)
        {
            GameObject& object = *CreateObjectFromCode<GameObject>();
            const std::string name = "T" + std::to_string(i);
            object.SetName(name.c_str());
            Transform* transform = static_cast<Transform*>(GameObjectUtility::AddComponent(object, Transform::GetTypeStatic()));
            transform->SetParent(root->GetTransformPtr(), false);
            transforms.push_back(transform);
            const uint32_t path = CRC32::End(CRC32::UpdateBytes(CRC32::Begin(), name.c_str(), name.size()));
            bindings.push_back(orvane::TransformBinding{ path, 1 });
            bindings.push_back(orvane::TransformBinding{ path, 2 });
        }
        root->Activate();
        set.m_Constant = orvane::CreateValueArrayConstant(orvane::kFloatType, uint32_t(bindings.size()), allocator);
        for (uint32_t i = 0; i < bindings.size(); ++i)
            set.m_Constant->m_ValueArray[i] = orvane::ValueConstant{ bindings[i].m_Path, i % 2 == 0 ? orvane::kPositionType : orvane::kQuaternionType, i / 2 };
        setBindings.m_VaryingTransformCount = setBindings.m_TransformBindingCount = uint32_t(bindings.size());
        setBindings.m_TransformBindings = bindings.data();
        setBindings.m_AnimationSet = &set;
        constant = CreateAnimatorBindingConstant(setBindings, *root->GetTransformPtr(), nullptr, false, allocator);
        for (int v = 0; v < 2; ++v)
        {
            values[v] = orvane::CreateValueArray(*constant->valueArrays.constant, allocator);
            for (int i = 0; i < count; ++i)
            {
                const float a = 0.001f * float(i) + float(v);
                values[v]->m_PositionValues[size_t(i)] = orvane::float4{ a, 1.0f - a, 0.5f * a, 0 };
                values[v]->m_QuaternionValues[size_t(i)] = orvane::float4{ 0, std::sin(a * 0.5f), 0, std::cos(a * 0.5f) };
            }
        }
    }
    ~WriteBackScene()
    {
        for (orvane::ValueArray* v : values)
            orvane::DestroyValueArray(v, allocator);
        DestroyAnimatorBindingConstant(constant, allocator);
        orvane::DestroyValueArrayConstant(set.m_Constant, allocator);
        GameObjectUtility::DestroyObjectFully(root);
    }
};

void WriteBack(benchmark::State& state)
{
    StartEngineOnce();
    WriteBackScene scene(int(state.range(0)));
    int frame = 0;
    for (auto _ : state)
        WriteTransformBindings(*scene.constant, *scene.values[frame++ & 1], nullptr, 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void WriteBackDirectLoop(benchmark::State& state)
{
    StartEngineOnce();
    WriteBackScene scene(int(state.range(0)));
    int frame = 0;
    for (auto _ : state)
    {
        const orvane::ValueArray& values = *scene.values[frame++ & 1];
        for (size_t i = 0; i < scene.transforms.size(); ++i)
        {
            const orvane::float4& p = values.m_PositionValues[i];
            const orvane::float4& q = values.m_QuaternionValues[i];
            scene.transforms[i]->SetLocalPosition(Vector3f(p.x, p.y, p.z));
            scene.transforms[i]->SetLocalRotation(Quaternionf(q.x, q.y, q.z, q.w));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(WriteBack)->Name("AnimatorWriteBack/project")->Arg(1000)->Arg(10000);
BENCHMARK(WriteBackDirectLoop)->Name("AnimatorWriteBack/peer-directloop")->Arg(1000)->Arg(10000);
BENCHMARK(LegacyFrame)->Name("LegacyAnimationFrame/project")->Arg(1)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(DirectLoop)->Name("LegacyAnimationFrame/peer-directloop")->Arg(1)->Arg(100)->Arg(1000)->Arg(10000);
