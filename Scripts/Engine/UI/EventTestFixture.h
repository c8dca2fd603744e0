#pragma once
// The fixture of the event tests: the script kits' fixture with the engine's time manager on a
// clock the test moves and a 240 x 160 screen; game objects with recorders made in a line of
// parents; an event system whose module reads a scripted input, run one frame at a time.
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/EventTestScripts.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"

#include <string>
#include <vector>

class TimeManager;

namespace CanvasUITest
{
class EventTestFixture : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A new object under the parent (none: a root) with a recorder of the class.
    template<class R = EventRecorder>
    R* Recorder(const char* name, TE::GameObject* parent = nullptr)
    {
        TE::GameObject* object = NewWrapped(name);
        if (parent != nullptr)
            object->GetTransform()->SetParent(parent->GetTransform(), false);
        return object->AddComponent<R>();
    }
    // An event system with a standalone module over a scripted input and a raycaster that
    // answers `targets` (front first).
    void StartSystem();
    // The clock moves by the seconds, the system runs its frame, the input's edges clear.
    void Frame(float seconds = 0.02f);
    // Points the raycaster at these objects (front first).
    void Hits(std::initializer_list<TE::GameObject*> objects);
    std::vector<std::string> TakeEvents();

    TestPlatformCalls platform;
    ::TimeManager* time = nullptr;
    CanvasUI::EventSystem* system = nullptr;
    CanvasUI::StandaloneInputModule* module = nullptr;
    ScriptedInput* input = nullptr;
    ListedRaycaster* raycaster = nullptr;
};
} // namespace CanvasUITest
