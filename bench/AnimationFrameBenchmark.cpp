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
//
// The animator rows: 1, 100, 1,000, 4,000 and (one worker) 10,000 animators, each over a
// hierarchy of four transforms whose positions, rotations and scales come from one looping clip
// through a one-state controller: one frame of the director's sample and animation stages (the forward and write
// passes on the job workers, with one worker and with all), beside a direct loop that evaluates
// the same curves with the curve's own evaluation and sets the same local values.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationManager.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Avatar.h"
#include "Modules/Animation/BuiltinAnimationBindings.h"
#include "Modules/Animation/AnimatorBindingConstant.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/orvane/ControllerConstantBuilder.h"
#include "Modules/Animation/orvane/HumanoidBindingNames.h"
#include "Modules/Animation/orvane/ValueArray.h"
#include "Modules/Animation/orvane/memory/HeapAllocator.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderRegistration.h"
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
    // The animator watches renderers for its culling and runs on the director and the job system.
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        Mesh::RegisterClass();
        MeshFilter::RegisterClass();
        Texture2D::RegisterClass();
        Sprite::RegisterClass();
        RegisterRendererTypes();
        RegisterGameCodeTypes();
        AnimationClip::RegisterClass();
        Animation::RegisterClass();
        Avatar::RegisterClass();
        RuntimeAnimatorController::RegisterClass();
        AnimatorController::RegisterClass();
        Animator::RegisterClass();
        GetTypeManager().RegisterType(MakeObjectTypeRegistration<BenchFields>("BenchFields", "", "Bench", 400201));
    });
    InitializeJobSystem();
    orvane::InitHumanoidBindingNames();
    GenericAnimationBindingCache::Create();
    RegisterBuiltinAnimationBindings(GenericAnimationBindingCache::Get());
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
            // Appended, not "T" + ...: GCC 12 warns of an overlap its own inlining makes up.
            std::string name = "T";
            name += std::to_string(i);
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
// n animators, each over a hierarchy of four transforms (root, A, A/B, A/B/C) whose positions,
// rotations and scales all come from one looping clip through a one-state controller.
const char* const kAnimatorPaths[] = { "", "A", "A/B", "A/B/C" };

AnimationClip* s_AnimatorClip = nullptr;
AnimatorController* s_Controller = nullptr;

void MakeAnimatorClipOnce()
{
    if (s_AnimatorClip != nullptr)
        return;
    s_AnimatorClip = CreateObjectFromCode<AnimationClip>();
    s_AnimatorClip->SetName("Sway");
    for (const char* path : kAnimatorPaths)
    {
        s_AnimatorClip->AddPositionCurve(MakeCurve(Vector3f(0, 1, 0), Vector3f(1, 2, 0), Vector3f(0, 1, 0)), path);
        s_AnimatorClip->AddRotationCurve(MakeCurve(Quaternionf(0, 0, 0, 1), Quaternionf(0, 0.38268343f, 0, 0.92387953f), Quaternionf(0, 0, 0, 1)), path);
        s_AnimatorClip->AddScaleCurve(MakeCurve(Vector3f(1, 1, 1), Vector3f(2, 1, 0.5f), Vector3f(1, 1, 1)), path);
    }
    ClipMuscleSettings settings = s_AnimatorClip->GetMuscleSettings();
    settings.m_StopTime = kLength;
    settings.m_LoopTime = true;
    s_AnimatorClip->SetMuscleSettings(settings);
    s_AnimatorClip->EnsureMuscleClip();

    orvane::ControllerDescription d;
    orvane::ControllerDescription::BlendNode leaf;
    leaf.clipIndex = 0;
    leaf.duration = 1.0f;
    orvane::ControllerDescription::State state;
    state.name = "Sway";
    state.loop = true;
    state.blendTrees = { { { leaf } } };
    state.blendTreePerLayer = { 0 };
    orvane::ControllerDescription::StateMachine machine;
    machine.name = "Base";
    machine.states = { state };
    d.stateMachines = { machine };
    d.layers = { orvane::ControllerDescription::Layer{} };
    s_Controller = CreateObjectFromCode<AnimatorController>();
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    clips.push_back(PPtr<AnimationClip>(s_AnimatorClip));
    s_Controller->SetAnimationClips(clips);
    s_Controller->SetControllerConstant(orvane::ControllerConstantBuilder::Build(d, s_Controller->GetRuntimeAllocator()), 0);
    s_Controller->AwakeFromLoad(0);
}

struct AnimatorScene
{
    std::vector<GameObject*> roots;
    std::vector<Transform*> transforms; // four per hierarchy, in the clip's path order

    AnimatorScene(int count, bool animated)
    {
        for (int i = 0; i < count; ++i)
        {
            GameObject* parent = nullptr;
            for (const char* name : { "Root", "A", "B", "C" })
            {
                GameObject& object = *CreateObjectFromCode<GameObject>();
                object.SetName(name);
                Transform* transform = static_cast<Transform*>(GameObjectUtility::AddComponent(object, Transform::GetTypeStatic()));
                if (parent != nullptr)
                    transform->SetParent(parent->GetTransformPtr(), false);
                else
                    roots.push_back(&object);
                transforms.push_back(transform);
                parent = &object;
            }
            if (animated)
            {
                Animator& animator = *static_cast<Animator*>(GameObjectUtility::AddComponent(*roots.back(), Animator::GetTypeStatic()));
                animator.SetController(PPtr<RuntimeAnimatorController>(s_Controller));
            }
            for (size_t k = transforms.size() - 4; k < transforms.size(); ++k)
                transforms[k]->GetGameObject().Activate();
        }
    }
    ~AnimatorScene()
    {
        for (GameObject* root : roots)
            GameObjectUtility::DestroyObjectFully(root);
        GetDirectorManager().FlushPendingChanges();
    }
};

// The job queue with workers threads (-1: all but one of the processors).
void UseWorkers(int workers)
{
    DestroyJobQueue();
    CreateJobQueue("Job", "Worker", workers);
}

// One frame of the director's sample and animation stages: the animators' forward and write
// passes on the job workers.
void AnimatorFrame(benchmark::State& state, int workers)
{
    StartEngineOnce();
    MakeAnimatorClipOnce();
    UseWorkers(workers);
    {
        AnimatorScene scene(int(state.range(0)), true);
        auto frame = [] {
            s_Clock.BeginFrame(kFrame);
            GetDirectorManager().SampleGameTime();
            for (int32_t row = 2; row <= 6; ++row)
                GetDirectorManager().ExecuteStage(row);
            GetDirectorManager().FlushPendingChanges();
        };
        // The first frame binds every animator: not what a frame costs.
        frame();
        for (auto _ : state)
            frame();
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    UseWorkers(-1);
}

// The same curves evaluated with the curve's own evaluation and the same local values set.
void AnimatorDirectLoop(benchmark::State& state)
{
    StartEngineOnce();
    MakeAnimatorClipOnce();
    AnimatorScene scene(int(state.range(0)), false);
    const dynamic_array<Vector3Curve>& positions = s_AnimatorClip->GetPositionCurves();
    const dynamic_array<QuaternionCurve>& rotations = s_AnimatorClip->GetRotationCurves();
    const dynamic_array<Vector3Curve>& scales = s_AnimatorClip->GetScaleCurves();
    double time = 0.0;
    for (auto _ : state)
    {
        s_Clock.BeginFrame(kFrame);
        time += kFrame;
        const float t = float(std::fmod(time, double(kLength)));
        for (size_t i = 0; i < scene.transforms.size(); ++i)
        {
            const size_t k = i % 4;
            Transform& transform = *scene.transforms[i];
            transform.SetLocalPosition(positions[k].curve.Evaluate(t));
            transform.SetLocalRotation(Normalize(rotations[k].curve.Evaluate(t)));
            transform.SetLocalScale(scales[k].curve.Evaluate(t));
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(WriteBack)->Name("AnimatorWriteBack/project")->Arg(1000)->Arg(10000);
BENCHMARK(WriteBackDirectLoop)->Name("AnimatorWriteBack/peer-directloop")->Arg(1000)->Arg(10000);
BENCHMARK(LegacyFrame)->Name("LegacyAnimationFrame/project")->Arg(1)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(DirectLoop)->Name("LegacyAnimationFrame/peer-directloop")->Arg(1)->Arg(100)->Arg(1000)->Arg(10000);
// One case per worker count, each beside the same direct loop, so the two sides pair by name.
BENCHMARK_CAPTURE(AnimatorFrame, one, 1)->Name("AnimatorFrameOneWorker/project")->Arg(1)->Arg(100)->Arg(1000)->Arg(4000)->Arg(10000);
BENCHMARK(AnimatorDirectLoop)->Name("AnimatorFrameOneWorker/peer-directloop")->Arg(1)->Arg(100)->Arg(1000)->Arg(4000)->Arg(10000);
BENCHMARK_CAPTURE(AnimatorFrame, all, -1)->Name("AnimatorFrameAllWorkers/project")->Arg(1)->Arg(100)->Arg(1000)->Arg(4000);
BENCHMARK(AnimatorDirectLoop)->Name("AnimatorFrameAllWorkers/peer-directloop")->Arg(1)->Arg(100)->Arg(1000)->Arg(4000);
