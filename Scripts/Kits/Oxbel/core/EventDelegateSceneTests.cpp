// Callback lists as scene data stores them: behaviours written by the data builder into a
// scratch data folder, loaded through the scene manager and the persistent manager; the loaded
// lists resolve their entries by name, read an argument from another component's field, and
// come through hostile entries (an empty one, a name of 10,000 characters, 1,000 records for one
// parameter, a source and a target that did not load) with a clear outcome each.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/Scripting/GameObjectExport.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Core/ScratchFolder.h"
#include "TestSupport/ScriptKits/ScriptKitSceneLoads.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestScripts.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

#include <string>
#include <vector>

namespace EventDelegateSceneTest
{
namespace TE = TrelmEngine;
using Oxbel::EventDelegate;
using Parameter = Oxbel::EventDelegateParameter;
using OxbelTest::CallbackHolder;
using OxbelTest::CallRecorder;
using OxbelTest::Text;
using Records = std::vector<std::string>;
using Tarnix::Collector;

template<class T>
T* AddScript(GameObject& gameObject)
{
    if (!MonoManager::FindRuntimeScript(T::StaticClass()))
        CreateMonoScriptForClass(T::StaticClass());
    return static_cast<T*>(Scripting::ScriptingWrapperFor(
        AddComponentWithScriptType(gameObject, Scripting::GetClassTypeObject(T::StaticClass()))));
}

EventDelegate* Entry(TE::MonoBehaviour* target, const std::string& method, int32_t records)
{
    EventDelegate* entry = EventDelegate::New(target, Text(method.c_str()));
    if (records > 0)
    {
        auto* parameters = Tarnix::ArrayOf<Parameter*>::New(records);
        for (int32_t i = 0; i < records; ++i)
            Collector::StoreReference(&parameters->Data()[i], Parameter::New());
        Collector::StoreReference(&entry->parameters, parameters);
    }
    return entry;
}

class EventDelegateSceneTests : public OxbelTest::OxbelFixture
{
protected:
    void SetUp() override
    {
        OxbelFixture::SetUp();
        CreateFileSystem();
        CreateAsyncReadManager();
        m_Loads.Open(m_Scratch.Path());
        GetSceneManager().CreateAndActivateEmptyScene();
        ScriptKitTest::Take();
    }
    void TearDown() override
    {
        m_Loads.Close();
        DestroyAsyncReadManager();
        ReleaseFileSystem();
        OxbelFixture::TearDown();
    }

    // "Target" and "Source" with recorders, "Holder" with a list calling (Target, "OnPlay") and
    // (Target, "Count") with Source's "score", "Hostile" with the hostile entries.
    void WriteScene()
    {
        std::vector<GameObject*> objects;
        auto make = [&](const char* name) -> GameObject& {
            objects.push_back(&GameObjectUtility::CreateGameObjectWithComponents(name, "Transform", nullptr));
            return *objects.back();
        };
        CallRecorder* target = AddScript<CallRecorder>(make("Target"));
        CallRecorder* source = AddScript<CallRecorder>(make("Source"));
        source->score = 9;
        CallbackHolder* holder = AddScript<CallbackHolder>(make("Holder"));
        CallbackHolder* hostile = AddScript<CallbackHolder>(make("Hostile"));
        // Not written: references to it do not load.
        GameObject& unwritten = GameObjectUtility::CreateGameObjectWithComponents("Unwritten", "Transform", nullptr);
        CallRecorder* gone = AddScript<CallRecorder>(unwritten);

        Collector::StoreReference(&holder->onPlay, EventDelegate::EntryList::New());
        holder->onPlay->Add(Entry(target, "OnPlay", 0));
        EventDelegate* counted = Entry(target, "Count", 1);
        Collector::StoreReference(&counted->parameters->Data()[0]->source, source);
        Collector::StoreReference(&counted->parameters->Data()[0]->memberName, Text("score"));
        holder->onPlay->Add(counted);

        Collector::StoreReference(&hostile->onPlay, EventDelegate::EntryList::New());
        hostile->onPlay->Add(nullptr);
        hostile->onPlay->Add(Entry(target, std::string(10000, 'x'), 0));
        hostile->onPlay->Add(Entry(target, "Count", 1000));
        EventDelegate* goneSource = Entry(target, "Count", 1);
        Collector::StoreReference(&goneSource->parameters->Data()[0]->source, gone);
        Collector::StoreReference(&goneSource->parameters->Data()[0]->memberName, Text("score"));
        hostile->onPlay->Add(goneSource);
        hostile->onPlay->Add(Entry(gone, "OnPlay", 0));
        hostile->onPlay->Add(Entry(target, "OnPlay", 0));

        {
            DataFolderWriter writer(m_Scratch.Path().c_str());
            writer.Add(*MonoManager::FindRuntimeScript(CallRecorder::StaticClass()), "level0");
            writer.Add(*MonoManager::FindRuntimeScript(CallbackHolder::StaticClass()), "level0");
            for (GameObject* gameObject : objects)
            {
                writer.Add(*gameObject, "level0");
                for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
                    writer.Add(*gameObject->GetComponentPtrAtIndex(i), "level0");
            }
            ASSERT_TRUE(writer.Write());
        }
        ScriptKitTest::SceneLoads::ListBuildScene(0, "Callbacks");
        objects.push_back(&unwritten);
        for (GameObject* gameObject : objects)
            GameObjectUtility::DestroyObjectFully(gameObject);
    }
    CallbackHolder* Loaded(const char* name)
    {
        TE::GameObject* found = TE::GameObject::Find(Text(name));
        return found ? found->GetComponent<CallbackHolder>() : nullptr;
    }

    ScratchFolder m_Scratch;
    ScriptKitTest::SceneLoads m_Loads;
};

TEST_F(EventDelegateSceneTests, StoredEntriesResolveByNameAndReadTheirArgumentsFromAnotherComponent)
{
    WriteScene();
    ASSERT_TRUE(m_Loads.Load("Callbacks"));
    CallbackHolder* holder = Loaded("Holder");
    ASSERT_NE(nullptr, holder);
    ASSERT_NE(nullptr, holder->onPlay);
    ASSERT_EQ(2, holder->onPlay->Count());
    EventDelegate::Execute(holder->onPlay);
    EXPECT_EQ((Records{"Target play", "Target count 9"}), ScriptKitTest::Take());
    EXPECT_EQ(Records{}, Errors());
}

TEST_F(EventDelegateSceneTests, HostileStoredEntriesEachComeToAClearOutcome)
{
    WriteScene();
    ASSERT_TRUE(m_Loads.Load("Callbacks"));
    CallbackHolder* hostile = Loaded("Hostile");
    ASSERT_NE(nullptr, hostile);
    ASSERT_NE(nullptr, hostile->onPlay);
    EventDelegate::Execute(hostile->onPlay);
    // The long name is not found (logged once), the 1,000 records are replaced by one empty
    // record, the unloaded source reads as none, the unloaded target calls nothing.
    EXPECT_EQ((Records{"Target count 0", "Target count 0", "Target play"}), ScriptKitTest::Take());
    ASSERT_EQ(1u, Errors().size());
    EXPECT_EQ(0u, Errors()[0].find("Could not find method 'xxxx"));
    EventDelegate::Execute(hostile->onPlay);
    EXPECT_EQ((Records{"Target count 0", "Target count 0", "Target play"}), ScriptKitTest::Take());
    EXPECT_EQ(1u, Errors().size());
    // Stored data holds no null entry: the first loads as an empty one, invalid.
    ASSERT_EQ(6, hostile->onPlay->Count());
    EXPECT_FALSE(hostile->onPlay->m_Items->Data()[0]->GetIsValid());
    for (int32_t i : {2, 3})
        EXPECT_EQ(1, hostile->onPlay->m_Items->Data()[i]->GetParameters()->GetLength()) << i;
}
} // namespace EventDelegateSceneTest
