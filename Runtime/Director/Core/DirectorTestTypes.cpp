/*
 * Makes the director's frame work visible to tests. Stage callbacks append their row and batch
 * size to one static log, while the fixture swaps in a manual clock, tracks the graphs it makes
 * and steps frames by hand. The director, the log and the time source outlive a single test, so
 * setup and teardown both reset shared state.
 */
#include "Runtime/Director/Core/DirectorTestTypes.h"

#include "Runtime/GameCode/TimeSource.h"

namespace
{
// The callback signature carries no row, so each row gets its own instantiation; a call for row 4
// with a count of 2 logs "4:2".
template<int Row>
void RecordStage(PlayableOutput* const*, size_t count)
{
    RecordingOutput::Log().push_back(std::to_string(Row) + ":" + std::to_string(count));
}

// The row indexes the table directly, so it must be 0 to 6.
DirectorStageCallback StageRecorder(int32_t row)
{
    static const DirectorStageCallback recorders[] = { &RecordStage<0>, &RecordStage<1>, &RecordStage<2>, &RecordStage<3>,
                                                       &RecordStage<4>, &RecordStage<5>, &RecordStage<6> };
    return recorders[row];
}
} // namespace

std::vector<std::string>& RecordingOutput::Log()
{
    static std::vector<std::string> log;
    return log;
}

void RecordingOutput::GetStageCallbacks(dynamic_array<StageCallbackRequest>& requests)
{
    for (int32_t row : stages)
        requests.push_back(StageCallbackRequest{ StageRecorder(row), row });
}

void DirectorTest::SetUp()
{
    SetTimeSource(&m_Clock);
    RecordingOutput::Log().clear();
    Director().FlushPendingChanges();
    Director().ClearScriptingMethodCache();
}

void DirectorTest::TearDown()
{
    for (PlayableGraph* graph : m_Graphs)
        Director().DestroyGraph(graph->GetHandle());
    m_Graphs.clear();
    Director().FlushPendingChanges();
    Director().GetGameClock() = DirectorClock();
    Director().GetFixedClock() = DirectorClock();
    // The clock is a member of the fixture, so the time source must let go of it before the
    // fixture dies.
    SetTimeSource(nullptr);
}

PlayableGraph* DirectorTest::MakeGraph(RecordingOutput** output)
{
    PlayableGraph* graph = Director().CreateGraph("test");
    m_Graphs.push_back(graph);
    RecordingOutput* made = graph->CreateOutput<RecordingOutput>("out");
    if (output != nullptr)
        *output = made;
    return graph;
}

void DirectorTest::RunFrame(double delta)
{
    m_Clock.BeginFrame(delta);
    DirectorManager& director = Director();
    director.SampleGameTime();
    for (int32_t row = 2; row <= 6; ++row)
    {
        director.ExecuteStage(row);
        // The deferred stage falls between rows 4 and 5.
        if (row == 4)
            director.RunDeferredStage();
    }
    director.FlushPendingChanges();
}

void DirectorTest::DestroyGraphNow(PlayableGraph* graph)
{
    // Dropped from the list first, so that TearDown does not destroy the same graph again.
    for (size_t i = 0; i < m_Graphs.size(); ++i)
    {
        if (m_Graphs[i] == graph)
            m_Graphs.erase(m_Graphs.begin() + static_cast<long>(i));
    }
    Director().DestroyGraph(graph->GetHandle());
    Director().FlushPendingChanges();
}
