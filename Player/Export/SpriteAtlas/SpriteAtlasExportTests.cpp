// Late-bound sprite atlases through the script API: the requests the manager's update sends to
// TrelmEngine.U2D.SpriteAtlasManager.RequestAtlas, the warning when nobody listens, handlers
// that throw, registration through the callback a handler is given with the onAtlasRegistered
// event after it, and the two internal calls.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerLoopSystems.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ExportTest::RaisedBy;
using ScriptAtlas = TrelmEngine::U2D::SpriteAtlas;
using ScriptAtlasManager = TrelmEngine::U2D::SpriteAtlasManager;
using TrelmEngine::U2D::AtlasRegisteredCallback;
using TrelmEngine::U2D::AtlasRequestedCallback;

namespace
{
    // A null list, which GetAtlases gives for a tag with no atlases, becomes an empty vector, so a
    // mismatch shows up as a failed comparison rather than a null dereference.
    std::vector<int32_t> Ids(const dynamic_array<int32_t>* ids)
    {
        return ids != nullptr ? std::vector<int32_t>(ids->begin(), ids->end()) : std::vector<int32_t>();
    }

    // Game.AtlasHandlers: the game's side of late binding, recording what it is given.
    class AtlasHandlers : public Tarnix::Object
    {
        TARNIX_CLASS(AtlasHandlers, Tarnix::Object)
    public:
        // Records the tag; hands over the atlas of that tag when it has one.
        static void Request(Tarnix::String* tag, AtlasRegisteredCallback* callback)
        {
            const std::string text = ScriptingTest::Utf8(tag);
            // Recorded before the atlas is handed over: the callback runs the registration inside
            // Invoke, so "request ..." stands ahead of the "registered" entry it brings about.
            s_Calls.push_back("request " + text);
            s_Callbacks.push_back(callback);
            // With no atlas set, as after SetUp, the handler records the request and returns
            // normally, which the manager still counts as a request delivered.
            if (text == s_TagToServe && s_AtlasToServe != nullptr)
            {
                // The argument array holds the object pointer itself, not the address of a
                // variable that holds it.
                void* arguments[] = {s_AtlasToServe};
                callback->Invoke(arguments, nullptr);
            }
        }
        static void ThrowingRequest(Tarnix::String* tag, AtlasRegisteredCallback*)
        {
            // Recorded before the raise, which leaves the method; otherwise the call would go
            // unseen.
            s_Calls.push_back("throwing request " + ScriptingTest::Utf8(tag));
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "no loader");
        }
        static void Registered(ScriptAtlas* atlas)
        {
            s_Calls.push_back("registered");
            s_Registered.push_back(atlas);
            // Destroys the native atlas while its registration is still running. The recorded
            // pointer is the script object, which is separate from the native one.
            if (s_DestroyOnRegistered)
                ::Object::DestroyObject(static_cast<::Object*>(atlas->GetNativePointer()));
        }
        static void ThrowingRegistered(ScriptAtlas*)
        {
            s_Calls.push_back("throwing registered");
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "listener failed");
        }

        static Tarnix::Class* Class()
        {
            // Built on the first call and shared by later ones. Handler looks methods up by the
            // strings given here, so a renamed method has to change in both places.
            static Tarnix::Class* const s_Class = [] {
                return Tarnix::ClassBuilder<AtlasHandlers>(Tarnix::Image::Create("ExportSpriteAtlasTests.dll"), "Game", "AtlasHandlers")
                    .Method("Request", &AtlasHandlers::Request)
                    .Method("ThrowingRequest", &AtlasHandlers::ThrowingRequest)
                    .Method("Registered", &AtlasHandlers::Registered)
                    .Method("ThrowingRegistered", &AtlasHandlers::ThrowingRegistered)
                    .Get();
            }();
            return s_Class;
        }
        template<class D>
        static D* Handler(const char* method, int parameters)
        {
            // The count has to match the method's own parameters: 2 for the request handlers (tag
            // and callback), 1 for the registration listeners (the atlas).
            return ScriptingTest::StaticMethodDelegate<D>(Class(), method, parameters);
        }

        // The handlers are static methods without an instance, so what they record is static too
        // and outlives a test. A field added here needs its reset in SetUp.
        static inline std::vector<std::string> s_Calls;
        static inline std::vector<ScriptAtlas*> s_Registered;
        static inline std::vector<AtlasRegisteredCallback*> s_Callbacks;
        static inline std::string s_TagToServe;
        static inline ScriptAtlas* s_AtlasToServe = nullptr;
        static inline bool s_DestroyOnRegistered = false;
    };

    // Resets the recorder before each test and unhooks the script listeners after it, since both
    // are static state that would otherwise leak into the next test. Its helpers build sprites and
    // atlases that match when they share a tag and a key word.
    class SpriteAtlasExportTests : public ExportTest::Fixture
    {
    protected:
        void SetUp() override
        {
            ExportTest::Fixture::SetUp();
            AtlasHandlers::s_Calls.clear();
            AtlasHandlers::s_Registered.clear();
            AtlasHandlers::s_Callbacks.clear();
            AtlasHandlers::s_TagToServe.clear();
            AtlasHandlers::s_AtlasToServe = nullptr;
            AtlasHandlers::s_DestroyOnRegistered = false;
        }
        void TearDown() override
        {
            // These are static fields of the script class: a handler left in them would be called
            // by a later test's requests or registrations.
            ScriptAtlasManager::s_AtlasRequested = nullptr;
            ScriptAtlasManager::s_OnAtlasRegistered = nullptr;
            AtlasHandlers::s_AtlasToServe = nullptr;
            ExportTest::Fixture::TearDown();
        }

        // A sprite with the tags and key, not yet looked up by any manager.
        Sprite& MakeSprite(const char* name, std::initializer_list<const char*> tags, uint32_t keyWord)
        {
            Sprite* sprite = CreateObjectFromCode<Sprite>();
            sprite->SetName(name);
            dynamic_array<core::string> list(kMemTempAlloc);
            for (const char* tag : tags)
                list.push_back(core::string(tag));
            sprite->SetAtlasTags(list);
            // The tags choose which atlases are looked at; the key is what finds the sprite's own
            // entry in one of them. A test that expects a binding needs both to agree.
            sprite->SetRenderDataKey(Key(keyWord));
            Track(sprite);
            return *sprite;
        }

        // An atlas with a single packed entry under Key(keyWord), so only a sprite made with the
        // same word can bind to it. It is not registered; each test does that when it needs to.
        SpriteAtlas& MakeAtlas(const char* tag, uint32_t keyWord)
        {
            SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
            atlas->SetTag(core::string(tag));
            SpriteAtlasData data;
            // The x of 64 is what the binding test reads back from the sprite to see that its
            // render data comes from the atlas.
            data.textureRect = Rectf(64, 0, 32, 32);
            data.settingsRaw = 3;
            atlas->AddRenderData(Key(keyWord), data);
            Track(atlas);
            return *atlas;
        }

        ScriptAtlas* ScriptAtlasOf(SpriteAtlas& atlas) { return static_cast<ScriptAtlas*>(WrapperOf(&atlas)); }

        // Only one word of the GUID varies, so equal words give equal keys and different words
        // give different ones.
        static SpriteRenderDataKey Key(uint32_t word) { return SpriteRenderDataKey{GUID(7, word, 0, 0), 1}; }
        // Assigns the field, so the new handler replaces an earlier one instead of joining it.
        static void ListenForRequests(const char* method) { ScriptAtlasManager::s_AtlasRequested = AtlasHandlers::Handler<AtlasRequestedCallback>(method, 2); }
        static void ListenForRegistrations(const char* method)
        {
            ScriptAtlasManager::AddOnAtlasRegistered(AtlasHandlers::Handler<AtlasRegisteredCallback>(method, 1));
        }
    };

    TEST_F(SpriteAtlasExportTests, TagsThatMatchNoAtlasAreRequestedOnceEachAtTheNextUpdateInOrder)
    {
        ListenForRequests("Request");
        // A manager of the test's own, so its queue holds only the tags asked for here. The
        // handler is still reached, because requests go through the static script class.
        SpriteAtlasManager manager(kMemSpriteAtlas);
        // The two sprites bring five tags, four of them distinct, because "alpha" is on both.
        EXPECT_EQ(manager.FindAtlasForSprite(MakeSprite("a", {"zeta", "alpha"}, 1)), nullptr);
        EXPECT_EQ(manager.FindAtlasForSprite(MakeSprite("b", {"alpha", "Mid", "alpha2"}, 1)), nullptr);
        // A lookup only queues its tags; script code does not run until the update.
        EXPECT_TRUE(AtlasHandlers::s_Calls.empty());

        manager.Update();
        // Byte-wise (capitals first), a prefix before the longer tag; one call per distinct tag.
        EXPECT_EQ(AtlasHandlers::s_Calls, (std::vector<std::string>{"request Mid", "request alpha", "request alpha2", "request zeta"}));
        // The handler returned normally, so the queue is emptied even though no atlas was
        // registered, and the second update has nothing to send.
        EXPECT_TRUE(manager.GetRequestedTags().empty());
        AtlasHandlers::s_Calls.clear();
        manager.Update();
        EXPECT_TRUE(AtlasHandlers::s_Calls.empty());
    }

    TEST_F(SpriteAtlasExportTests, ARequestNobodyListensToIsWarnedOnceAndSentAgainWithTheNextNewTag)
    {
        SpriteAtlasManager manager(kMemSpriteAtlas);
        manager.FindAtlasForSprite(MakeSprite("a", {"unheard"}, 1));
        {
            TestLogCapture log;
            // The second update stays silent although the tag is still queued: a pass is made only
            // when a new tag has come in since the last one.
            manager.Update();
            manager.Update();
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Messages()[0], "SpriteAtlasManager.atlasRequested wasn't listened to while unheard requested.");
            EXPECT_EQ(log.Modes()[0] & 0x200, 0x200);
        }
        EXPECT_EQ(manager.GetRequestedTags().size(), 1u);

        ListenForRequests("Request");
        // The same tag again is no new request.
        manager.FindAtlasForSprite(MakeSprite("b", {"unheard"}, 1));
        manager.Update();
        // Adding a listener does not resend the queue by itself, so "unheard" is still waiting.
        EXPECT_TRUE(AtlasHandlers::s_Calls.empty());
        // A new tag sends the whole queue again, old entries included. The order is by text and
        // not by waiting time, so "heard" goes before "unheard".
        manager.FindAtlasForSprite(MakeSprite("c", {"heard"}, 1));
        manager.Update();
        EXPECT_EQ(AtlasHandlers::s_Calls, (std::vector<std::string>{"request heard", "request unheard"}));
    }

    TEST_F(SpriteAtlasExportTests, AHandlerThatThrowsIsLoggedAndTheTagsStayQueued)
    {
        ListenForRequests("ThrowingRequest");
        SpriteAtlasManager manager(kMemSpriteAtlas);
        manager.FindAtlasForSprite(MakeSprite("a", {"one", "two"}, 1));
        {
            TestLogCapture log;
            manager.Update();
            ASSERT_EQ(log.Count(), 1u);
            // A search from position 0 backwards can only match at the start, so this tests a
            // prefix; the exception's own text follows it and is looked for separately.
            EXPECT_EQ(log.Messages()[0].rfind("Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.", 0), 0u)
                << log.Messages()[0];
            EXPECT_NE(log.Messages()[0].find("no loader"), std::string::npos) << log.Messages()[0];
        }
        // The first throw stops the pass.
        EXPECT_EQ(AtlasHandlers::s_Calls, std::vector<std::string>{"throwing request one"});
        // "one" sorts first and throws, so "two" is never asked for. Both stay queued, including
        // the one whose handler ran.
        EXPECT_EQ(manager.GetRequestedTags().size(), 2u);
    }

    TEST_F(SpriteAtlasExportTests, AHandlerRegistersTheAtlasThroughItsCallbackAndTheWaitingSpriteBinds)
    {
        ListenForRequests("Request");
        ListenForRegistrations("Registered");
        Sprite& sprite = MakeSprite("hero", {"served"}, 2);
        // Waking the sprite makes the lookup on the global manager. No atlas has the tag yet, so
        // the sprite stays unbound and its tag is queued.
        sprite.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(sprite.GetSpriteAtlas().IsNull());

        // Made with the sprite's tag and key word 2: the tag brings the atlas to the request, the
        // key lets the waiting sprite bind once it is registered.
        SpriteAtlas& atlas = MakeAtlas("served", 2);
        AtlasHandlers::s_TagToServe = "served";
        AtlasHandlers::s_AtlasToServe = ScriptAtlasOf(atlas);
        // The frame's update reaches the manager through its player-loop cell.
        InstallPlayerLoopSystems();
        PlayerLoopSystem::UpdateFunction cell = GetPlayerLoopFunctionTable().systems[GetPlayerLoopCellIndex("EarlyUpdate/SpriteAtlasManagerUpdate")];
        // Stops the test before a null function pointer would be called.
        ASSERT_NE(cell, nullptr);
        // One call runs the whole chain: the update requests the tag, the handler invokes its
        // callback with the atlas, the registration binds the waiting sprite, and the
        // onAtlasRegistered listener is told.
        cell();

        EXPECT_EQ(sprite.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID());
        EXPECT_EQ(sprite.GetRenderData().textureRect.x, 64.f);
        ASSERT_EQ(AtlasHandlers::s_Registered.size(), 1u);
        EXPECT_EQ(AtlasHandlers::s_Registered[0], ScriptAtlasOf(atlas));
        // Searched for rather than compared as a whole list, so other tags queued in the global
        // manager do not matter.
        EXPECT_NE(std::find(AtlasHandlers::s_Calls.begin(), AtlasHandlers::s_Calls.end(), "request served"), AtlasHandlers::s_Calls.end());
    }

    TEST_F(SpriteAtlasExportTests, ARegistrationListenerThatThrowsIsLoggedAndTheBindingStays)
    {
        ListenForRegistrations("ThrowingRegistered");
        Sprite& sprite = MakeSprite("hero", {"loud"}, 3);
        sprite.AwakeFromLoad(kDidLoadFromDisk);
        SpriteAtlas& atlas = MakeAtlas("loud", 3);
        TestLogCapture log;
        // The listener's exception ends in the log and does not reach the script that called
        // Register.
        EXPECT_EQ(RaisedBy([&] { ScriptAtlasManager::Register(ScriptAtlasOf(atlas)); }), "");
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].rfind("Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.", 0), 0u)
            << log.Messages()[0];
        // Sprites are bound and the atlas is entered under its tag before the event is raised, so
        // a failing listener undoes neither.
        EXPECT_EQ(sprite.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID());
        EXPECT_EQ(Ids(GetSpriteAtlasManager().GetAtlases(core::string("loud"))), std::vector<int32_t>{atlas.GetInstanceID()});
    }

    TEST_F(SpriteAtlasExportTests, AListenerMayDestroyTheAtlasItIsTold)
    {
        ListenForRegistrations("Registered");
        AtlasHandlers::s_DestroyOnRegistered = true;
        SpriteAtlas& atlas = MakeAtlas("short-lived", 4);
        // Read before registering, because the listener destroys the atlas and the reference must
        // not be used afterwards.
        const int32_t id = atlas.GetInstanceID();
        ScriptAtlasManager::Register(ScriptAtlasOf(atlas));
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
        // Gone from its tag at the next update of a lookup that met it.
        Sprite& sprite = MakeSprite("late", {"short-lived"}, 4);
        // The tag still leads to the destroyed atlas here; the lookup passes over it and leaves
        // the sprite unbound.
        sprite.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_TRUE(sprite.GetSpriteAtlas().IsNull());
        GetSpriteAtlasManager().Update();
        // With its only atlas gone the tag itself is dropped, so the answer is null and not an
        // empty list.
        EXPECT_EQ(GetSpriteAtlasManager().GetAtlases(core::string("short-lived")), nullptr);
    }

    TEST_F(SpriteAtlasExportTests, TheInternalCallsRefuseAGoneAtlasAndAnswerForSpritesByKey)
    {
        SpriteAtlas& atlas = MakeAtlas("keys", 5);
        ScriptAtlas* script = ScriptAtlasOf(atlas);
        // Neither sprite has tags: CanBindTo goes by key alone. The atlas holds Key(5), so the
        // sprite with 5 matches and the one with 6 does not.
        auto* packed = static_cast<TrelmEngine::Sprite*>(WrapperOf(&MakeSprite("packed", {}, 5)));
        auto* other = static_cast<TrelmEngine::Sprite*>(WrapperOf(&MakeSprite("other", {}, 6)));
        EXPECT_TRUE(script->CanBindTo(packed));
        EXPECT_FALSE(script->CanBindTo(other));
        EXPECT_FALSE(script->CanBindTo(nullptr));

        Object::DestroyObject(&atlas);
        // The script object outlives its native atlas. The sprite is still alive, so the exception
        // comes from the atlas itself, whereas a missing sprite merely answers false.
        EXPECT_EQ(RaisedBy([&] { script->CanBindTo(packed); }), "System.NullReferenceException: ");
    }

    TEST_F(SpriteAtlasExportTests, RegisteringANullOrDestroyedAtlasDoesNothingAndCallsNoListener)
    {
        SpriteAtlas& atlas = MakeAtlas("ignored", 7);
        // The wrapper is fetched while the native atlas exists, then kept to stand for a destroyed
        // one.
        ScriptAtlas* script = ScriptAtlasOf(atlas);
        Object::DestroyObject(&atlas);
        ListenForRegistrations("Registered");
        EXPECT_EQ(RaisedBy([] { ScriptAtlasManager::Register(nullptr); }), "");
        EXPECT_EQ(RaisedBy([&] { ScriptAtlasManager::Register(script); }), "");
        EXPECT_TRUE(AtlasHandlers::s_Registered.empty());
        // The tag never got an entry, which shows the call was ignored and not merely left without
        // an event.
        EXPECT_EQ(GetSpriteAtlasManager().GetAtlases(core::string("ignored")), nullptr);
    }

    TEST_F(SpriteAtlasExportTests, RequestAtlasMakesItsRegisterCallbackOnlyForAHandlerAndOnce)
    {
        // Kept for the rest of a run; cleared here to see it made.
        ScriptAtlasManager::s_RegisterDelegate = nullptr;
        // With no handler the request answers false and returns before the callback delegate is
        // made.
        EXPECT_FALSE(ScriptAtlasManager::RequestAtlas(Tarnix::String::New("first")));
        EXPECT_EQ(ScriptAtlasManager::s_RegisterDelegate, nullptr);

        ListenForRequests("Request");
        EXPECT_TRUE(ScriptAtlasManager::RequestAtlas(Tarnix::String::New("first")));
        EXPECT_TRUE(ScriptAtlasManager::RequestAtlas(Tarnix::String::New("second")));
        EXPECT_EQ(AtlasHandlers::s_Calls, (std::vector<std::string>{"request first", "request second"}));
        ASSERT_EQ(AtlasHandlers::s_Callbacks.size(), 2u);
        ASSERT_NE(ScriptAtlasManager::s_RegisterDelegate, nullptr);
        // Both requests are given the same delegate, so it carries no tag: it registers whichever
        // atlas it is invoked with.
        EXPECT_EQ(AtlasHandlers::s_Callbacks[0], ScriptAtlasManager::s_RegisterDelegate);
        EXPECT_EQ(AtlasHandlers::s_Callbacks[1], ScriptAtlasManager::s_RegisterDelegate);

        // The callback registers: the atlas's listeners hear of it.
        ListenForRegistrations("Registered");
        SpriteAtlas& atlas = MakeAtlas("first", 7);
        void* arguments[] = {ScriptAtlasOf(atlas)};
        // Invoked after the requests have returned, as a game that loads its atlas later would do.
        ScriptAtlasManager::s_RegisterDelegate->Invoke(arguments, nullptr);
        ASSERT_EQ(AtlasHandlers::s_Registered.size(), 1u);
        EXPECT_EQ(AtlasHandlers::s_Registered[0], ScriptAtlasOf(atlas));
    }
}
