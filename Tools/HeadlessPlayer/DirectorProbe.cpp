/*
 * Builds a small playable graph whose only effect is log lines, to make the order of director
 * stages, frames and fixed steps visible. AddToManager joins the update lists and, where the
 * script class exists, creates the graph, ties a script object to its playable and starts it.
 * RemoveFromManager undoes both. The script class must be registered through
 * RegisterDirectorProbeScripts before the probe is enabled, or no graph is made.
 */
#include "Tools/HeadlessPlayer/DirectorProbe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Scripts/Engine/Core/Playables.h"

#define TRELM_LOG_SOURCE "Tools/HeadlessPlayer/DirectorProbe"

namespace
{
// The callback receives only the outputs and their count, so the row number is built into the
// function as a template argument, one function for each row.
template<int Row>
void LogRow(PlayableOutput* const*, size_t)
{
    TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, 0, "DirectorProbe: row %d", Row);
}

class RowsOutput : public PlayableOutput
{
public:
    explicit RowsOutput(PlayableGraph* graph) : PlayableOutput(graph, 0) {}

    void GetStageCallbacks(dynamic_array<StageCallbackRequest>& requests) override
    {
        // The index in this table is also the row requested, so entry 3 must be LogRow<3>;
        // otherwise the log would name the wrong row.
        static const DirectorStageCallback rows[] = { &LogRow<0>, &LogRow<1>, &LogRow<2>, &LogRow<3>, &LogRow<4>, &LogRow<5>, &LogRow<6> };
        for (int32_t row = 0; row < 7; ++row)
            requests.push_back(StageCallbackRequest{ rows[row], row });
    }
    // The callbacks log fixed numbers and read nothing from the connected playable, so a new
    // connection needs no work.
    void OnConnectionsChanged() override {}
};

class DirectorProbePlayable : public TrelmEngine::Playables::PlayableBehaviour
{
    TARNIX_CLASS(DirectorProbePlayable, TrelmEngine::Playables::PlayableBehaviour)
public:
    void PrepareFrame(TrelmEngine::Playables::Playable, TrelmEngine::Playables::FrameData frame)
    {
        TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, 0, "DirectorProbe: PrepareFrame delta %.6f", frame.m_DeltaTime);
    }
};
} // namespace

TRELM_IMPLEMENT_OBJECT_CLASS(DirectorProbe)

DirectorProbe::DirectorProbe(MemLabelId label)
    : Behaviour(label)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
{
}

void DirectorProbe::Update()
{
    // Logged beside the delta from PrepareFrame, so that the two can be compared frame by frame.
    TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, GetInstanceID(), "DirectorProbe: frame delta %.6f", GetTimeSource().GetDeltaTime());
}

void DirectorProbe::FixedUpdate()
{
    TRELM_LOG_MODE(LogMode::kLogNoStackTrace, __LINE__, GetInstanceID(), "DirectorProbe: fixed step");
}

void DirectorProbe::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, 0);
    // The data writer activates the probe too, without the script image: no graph there.
    if (DirectorProbePlayable::StaticClass() == nullptr)
        return;
    PlayableGraph* graph = GetDirectorManager().CreateGraph("DirectorProbe");
    RowsOutput* output = graph->CreateOutput<RowsOutput>("rows");
    Playable* playable = graph->CreatePlayable<Playable>(0);
    playable->SetBehaviour(Scripting::InstantiateObject(DirectorProbePlayable::StaticClass()));
    // The output is connected and the time mode chosen before Play, so the graph is complete when
    // it starts.
    output->SetSourcePlayable(playable);
    graph->SetTimeUpdateMode(PlayableGraph::kTimeGameTime);
    graph->Play();
    // The probe keeps a handle, not the graph pointer, and gives it back in RemoveFromManager.
    m_Graph = graph->GetHandle();
}

void DirectorProbe::RemoveFromManager()
{
    GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
    // Where AddToManager returned early, this is still the default handle.
    GetDirectorManager().DestroyGraph(m_Graph);
    // Cleared so that a probe enabled again does not hold on to the destroyed graph.
    m_Graph = PlayableHandle();
}

void RegisterDirectorProbeType()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<DirectorProbe>("DirectorProbe", "", "HeadlessPlayer", 300102));
}

void RegisterDirectorProbeScripts()
{
    Tarnix::Image* image = Tarnix::Image::Create("HeadlessPlayerProbes.dll");
    // The method is registered under its name and as virtual, to take the place of the base
    // behaviour's PrepareFrame.
    Tarnix::ClassBuilder<DirectorProbePlayable>(image, "HeadlessPlayer", "DirectorProbePlayable")
        .Method("PrepareFrame", &DirectorProbePlayable::PrepareFrame, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual);
}
