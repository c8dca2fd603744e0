#include "Runtime/Director/Core/DirectorScriptTestTypes.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/ClassOf.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "TestSupport/Core/TestClassIDs.h"

TRELM_IMPLEMENT_OBJECT_CLASS(SwitchableBehaviour)

namespace DirectorScriptTest
{
bool g_ThrowInPrepareFrame = false;
std::function<void()> g_OnPlayableDestroy;

std::vector<Call>& Calls()
{
    static std::vector<Call> calls;
    return calls;
}

namespace
{
void Record(const char* name, const FrameValue* frame = nullptr)
{
    Calls().push_back(Call{ name, frame != nullptr ? *frame : FrameValue{} });
}
} // namespace

void RecordingBehaviour::OnGraphStart(HandleValue) { Record("OnGraphStart"); }
void RecordingBehaviour::OnGraphStop(HandleValue) { Record("OnGraphStop"); }
void RecordingBehaviour::OnPlayableCreate(HandleValue) { Record("OnPlayableCreate"); }
void RecordingBehaviour::OnPlayableDestroy(HandleValue)
{
    Record("OnPlayableDestroy");
    if (g_OnPlayableDestroy)
        g_OnPlayableDestroy();
}
void RecordingBehaviour::OnBehaviourPlay(HandleValue, FrameValue frame) { Record("OnBehaviourPlay", &frame); }
void RecordingBehaviour::OnBehaviourPause(HandleValue, FrameValue frame) { Record("OnBehaviourPause", &frame); }
void RecordingBehaviour::OnBehaviourDelay(HandleValue, FrameValue frame) { Record("OnBehaviourDelay", &frame); }
void RecordingBehaviour::PrepareData(HandleValue, FrameValue frame) { Record("PrepareData", &frame); }
void RecordingBehaviour::ProcessFrame(HandleValue, FrameValue frame, Tarnix::Object*) { Record("ProcessFrame", &frame); }

void RecordingBehaviour::PrepareFrame(HandleValue, FrameValue frame)
{
    Record("PrepareFrame", &frame);
    if (g_ThrowInPrepareFrame)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "prepare failed");
}

void RegisterDirectorTestTypes()
{
    RegisterGameCodeTypes();
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<SwitchableBehaviour>("SwitchableBehaviour", "", "Tests", TestClassIDs::kAnimation + 10));
}

void RegisterDirectorTestImage()
{
    using namespace Tarnix;
    Image* core = Image::Create("TrelmEngine.CoreModule.dll");
    ClassBuilder<ComponentScript>(core, "TrelmEngine", "Component")
        .FieldAs("m_CachedPtr", &ComponentScript::m_CachedPtr, GetClassType(ClassOf<IntPtr>()), FieldAttributes::Private);
    Image* image = Image::Create("DirectorTests.dll");
    ClassBuilder<HandleValue>(image, "TrelmEngine.Playables", "PlayableHandle")
        .Field("m_Handle", &HandleValue::node)
        .Field("m_Version", &HandleValue::version)
        .Field("m_Padding", &HandleValue::padding);
    ClassBuilder<FrameValue>(image, "TrelmEngine.Playables", "FrameData")
        .Field("m_FrameID", &FrameValue::frameId)
        .Field("m_DeltaTime", &FrameValue::deltaTime)
        .Field("m_Weight", &FrameValue::weight)
        .Field("m_EffectiveWeight", &FrameValue::effectiveWeight)
        .Field("m_EffectiveParentDelay", &FrameValue::effectiveParentDelay)
        .Field("m_EffectiveParentSpeed", &FrameValue::effectiveParentSpeed)
        .Field("m_EffectiveSpeed", &FrameValue::effectiveSpeed)
        .Field("m_Flags", &FrameValue::flags)
        .Field("m_Padding", &FrameValue::padding)
        .Field("m_Output", &FrameValue::output);
    ClassBuilder<Vector3Value>(image, "DirectorTests", "Vector3")
        .Field("x", &Vector3Value::x)
        .Field("y", &Vector3Value::y)
        .Field("z", &Vector3Value::z);
    ClassBuilder<PlayableBehaviour>(image, "TrelmEngine.Playables", "PlayableBehaviour")
        .Field("baseWeight", &PlayableBehaviour::baseWeight);
    ClassBuilder<RecordingBehaviour>(image, "DirectorTests", "RecordingBehaviour")
        .Field("speedScale", &RecordingBehaviour::speedScale)
        .Field("wide", &RecordingBehaviour::wide)
        .Field("flag", &RecordingBehaviour::flag)
        .Field("count", &RecordingBehaviour::count)
        .Field("position", &RecordingBehaviour::position)
        .Method("OnGraphStart", &RecordingBehaviour::OnGraphStart)
        .Method("OnGraphStop", &RecordingBehaviour::OnGraphStop)
        .Method("OnPlayableCreate", &RecordingBehaviour::OnPlayableCreate)
        .Method("OnPlayableDestroy", &RecordingBehaviour::OnPlayableDestroy)
        .Method("OnBehaviourPlay", &RecordingBehaviour::OnBehaviourPlay)
        .Method("OnBehaviourPause", &RecordingBehaviour::OnBehaviourPause)
        .Method("OnBehaviourDelay", &RecordingBehaviour::OnBehaviourDelay)
        .Method("PrepareFrame", &RecordingBehaviour::PrepareFrame)
        .Method("PrepareData", &RecordingBehaviour::PrepareData)
        .Method("ProcessFrame", &RecordingBehaviour::ProcessFrame);
    ClassBuilder<SilentBehaviour>(image, "DirectorTests", "SilentBehaviour").Field("unused", &SilentBehaviour::unused);
}
} // namespace DirectorScriptTest
