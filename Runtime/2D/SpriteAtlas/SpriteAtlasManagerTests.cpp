// The atlas manager without script code (its script calls are skipped): registration by tag,
// the binding of sprites as they load and as their atlas arrives, several atlases for a sprite,
// destroyed atlases, and atlases destroyed by the sprites' users while they are told.
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteUser.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
    // The tags of each test are its own, and each run's (--gtest_repeat): the manager is the
    // engine's one, and keeps the IDs of destroyed sprites still waiting under a tag.
    int s_Run = 0;
    // Makes a tag unique to the running test: "late-a" becomes "late-a#3" in the third one.
    // Expectations have to build their tags through this too, or they look up a tag that nobody
    // used.
    core::string Tag(const char* text)
    {
        core::string tag(text);
        tag.append("#");
        tag.append(std::to_string(s_Run).c_str());
        return tag;
    }

    // Null becomes an empty vector, so where the difference between no list and an empty one
    // matters the tests compare the pointer itself.
    std::vector<int32_t> Ids(const dynamic_array<int32_t>* ids)
    {
        return ids != nullptr ? std::vector<int32_t>(ids->begin(), ids->end()) : std::vector<int32_t>();
    }

    // A record whose values follow from x, so a test can tell which atlas a sprite took its data
    // from. With x = 32 the rectangle starts at (32, 8) and uvTransform is (100, 40, 100, 16).
    SpriteAtlasData PageRecord(int32_t page, float x)
    {
        SpriteAtlasData data;
        data.texture = PPtr<Texture2D>(page);
        data.textureRect = Rectf(x, 8, 16, 16);
        data.atlasRectOffset = Vector2f(x, 8);
        data.uvTransform = Vector4f(100, x + 8, 100, 16);
        data.downscaleMultiplier = 1;
        data.settingsRaw = 3;
        return data;
    }

    // Runs its action when told of the rebinding.
    class ChangeListener : public SpriteUser
    {
    public:
        void SpriteDestroyed() override {}
        void SpriteChanged() override
        {
            // Counted before the action runs, so the count holds whatever the action destroys.
            ++changes;
            if (onChanged)
                onChanged();
        }
        int changes = 0;
        std::function<void()> onChanged;
    };

    class SpriteAtlasManagerTests : public ::testing::Test
    {
    protected:
        // Counted up before the test body runs, so every tag that the body builds carries the new
        // number.
        SpriteAtlasManagerTests() { ++s_Run; }
        ~SpriteAtlasManagerTests() override
        {
            // Goes by ID, because some tests destroy atlases or sprites themselves; those no
            // longer resolve and are passed over.
            for (int32_t id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    Object::DestroyObject(object);
        }

        // Makes an atlas with a single record but does not register it, so each test chooses the
        // moment when waiting sprites are bound. The page ID 900 is only compared as a number.
        SpriteAtlas& MakeAtlas(const char* tag, const SpriteRenderDataKey& key, float x)
        {
            SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
            atlas->SetTag(Tag(tag));
            atlas->AddRenderData(key, PageRecord(900, x));
            m_Objects.push_back(atlas->GetInstanceID());
            return *atlas;
        }

        // A sprite with the tags, loaded: it looks for its atlas as loaded sprites do.
        Sprite& LoadSprite(const char* name, std::initializer_list<const char*> tags, const SpriteRenderDataKey& key)
        {
            Sprite* sprite = CreateObjectFromCode<Sprite>();
            sprite->SetName(name);
            dynamic_array<core::string> list(kMemTempAlloc);
            for (const char* tag : tags)
                list.push_back(Tag(tag));
            sprite->SetAtlasTags(list);
            sprite->SetRenderDataKey(key);
            m_Objects.push_back(sprite->GetInstanceID());
            // The tags and the key must be set by now: this call makes the sprite look for its
            // atlas, and it either binds or starts to wait before LoadSprite returns.
            sprite->AwakeFromLoad(kDidLoadFromDisk);
            return *sprite;
        }

        // Only word tells keys apart. An atlas and a sprite made with the same word match, which
        // lets the binding find the record.
        static SpriteRenderDataKey Key(uint32_t word) { return SpriteRenderDataKey{GUID(word, 0, 0, 1), 5}; }

        SpriteAtlasManager& manager = GetSpriteAtlasManager();
        std::vector<int32_t> m_Objects;
    };

    TEST_F(SpriteAtlasManagerTests, ASpriteWithoutItsAtlasWaitsAndBindsWhenTheAtlasIsRegistered)
    {
        // Two tags and no atlas for either, so the sprite is queued once under each.
        Sprite& sprite = LoadSprite("hero", {"late-b", "late-a"}, Key(1));
        EXPECT_TRUE(sprite.GetSpriteAtlas().IsNull());
        EXPECT_EQ(Ids(manager.GetWaitingSprites(Tag("late-a"))), std::vector<int32_t>{sprite.GetInstanceID()});
        EXPECT_EQ(Ids(manager.GetWaitingSprites(Tag("late-b"))), std::vector<int32_t>{sprite.GetInstanceID()});
        EXPECT_TRUE(manager.AreRequestsPending());

        SpriteAtlas& atlas = MakeAtlas("late-a", Key(1), 32);
        manager.Register(atlas.GetInstanceID());
        EXPECT_EQ(sprite.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID());
        EXPECT_EQ(sprite.GetRenderData().texture.GetInstanceID(), 900);
        EXPECT_EQ(sprite.GetRenderData().textureRect.x, 32.f);
        EXPECT_EQ(sprite.GetRenderData().settingsRaw, 3u);
        // The pointer is compared, not the IDs: binding has to remove the whole entry, not leave
        // an empty list behind.
        EXPECT_EQ(manager.GetWaitingSprites(Tag("late-a")), nullptr);
        // The other tag still waits: only a registration under it ends its list.
        EXPECT_NE(manager.GetWaitingSprites(Tag("late-b")), nullptr);

        // A later sprite of the tag binds as it loads, without waiting.
        Sprite& later = LoadSprite("villain", {"late-a"}, Key(1));
        EXPECT_EQ(later.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID());
        EXPECT_EQ(manager.GetWaitingSprites(Tag("late-a")), nullptr);
    }

    TEST_F(SpriteAtlasManagerTests, RegisteringTwiceKeepsOneEntryAndIdsStayAscending)
    {
        // Made first yet called second: objects made by code count down, so the atlas made later
        // has the lower ID.
        SpriteAtlas& second = MakeAtlas("twice", Key(2), 0);
        SpriteAtlas& first = MakeAtlas("twice", Key(2), 0);
        manager.Register(first.GetInstanceID());
        manager.Register(second.GetInstanceID());
        // The repeat is appended and then dropped by the sort, which leaves two IDs.
        manager.Register(first.GetInstanceID());
        std::vector<int32_t> expected{first.GetInstanceID(), second.GetInstanceID()};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Ids(manager.GetAtlases(Tag("twice"))), expected);
        // An atlas that does not resolve is ignored.
        manager.Register(0);
        // Neither 0 nor this large number belongs to an object, so Register returns before it
        // reads a tag.
        manager.Register(1 << 29);
        EXPECT_EQ(Ids(manager.GetAtlases(Tag("twice"))), expected);
    }

    TEST_F(SpriteAtlasManagerTests, OfTwoLiveAtlasesTheLowerIdIsTakenWithAWarningNamingBothTags)
    {
        SpriteAtlas* x = &MakeAtlas("pair-x", Key(3), 10);
        SpriteAtlas* y = &MakeAtlas("pair-y", Key(3), 20);
        // Objects made by code count down: take the lower ID whichever came first.
        SpriteAtlas& low = x->GetInstanceID() < y->GetInstanceID() ? *x : *y;
        SpriteAtlas& high = &low == x ? *y : *x;
        // The higher ID goes in first, so taking the atlas registered first would fail the test.
        manager.Register(high.GetInstanceID());
        manager.Register(low.GetInstanceID());
        // The warning lists the tags by ascending atlas ID, with a comma after each, whatever
        // order the sprite names them in.
        const std::string tags = std::string(low.GetTag().c_str()) + "," + high.GetTag().c_str() + ",";

        // Starts after the registrations, so the count below covers the sprite's load alone.
        TestLogCapture log;
        Sprite& sprite = LoadSprite("twin", {"pair-y", "pair-x"}, Key(3));
        EXPECT_EQ(sprite.GetSpriteAtlas().GetInstanceID(), low.GetInstanceID());
        EXPECT_EQ(sprite.GetRenderData().textureRect.x, low.FindRenderData(Key(3))->textureRect.x);
        // Asserted, not just expected, because the lines below read element 0.
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0], "Sprite twin matches more than one atlases (" + tags + "). Default to first atlas.");
        EXPECT_EQ(log.Modes()[0] & 0x200, 0x200);
        EXPECT_EQ(log.InstanceIDs()[0], sprite.GetInstanceID());
        EXPECT_EQ(log.Files()[0], "Runtime/2D/SpriteAtlas/SpriteAtlasManager");
    }

    TEST_F(SpriteAtlasManagerTests, ADestroyedAtlasIsSkippedAndGoneAfterTheNextUpdate)
    {
        SpriteAtlas& gone = MakeAtlas("purged", Key(4), 10);
        SpriteAtlas& kept = MakeAtlas("purged-too", Key(4), 20);
        manager.Register(gone.GetInstanceID());
        manager.Register(kept.GetInstanceID());
        // Nothing tells the manager, which goes on holding the dead ID under its tag.
        Object::DestroyObject(&gone);

        // Naming the dead atlas's tag matters: this lookup comes across the ID and asks for the
        // purge. Without it the update below would leave the entry alone.
        Sprite& sprite = LoadSprite("survivor", {"purged", "purged-too"}, Key(4));
        EXPECT_EQ(sprite.GetSpriteAtlas().GetInstanceID(), kept.GetInstanceID());
        // The lookup skips the dead ID but does not remove it, so the entry is still there until
        // the update.
        EXPECT_NE(manager.GetAtlases(Tag("purged")), nullptr);
        manager.Update();
        // The tag's only atlas went, and the tag with it.
        EXPECT_EQ(manager.GetAtlases(Tag("purged")), nullptr);
        EXPECT_EQ(Ids(manager.GetAtlases(Tag("purged-too"))), std::vector<int32_t>{kept.GetInstanceID()});
    }

    TEST_F(SpriteAtlasManagerTests, AUserThatDestroysTheAtlasWhileBindingLeavesTheRestWaiting)
    {
        // The order of loading counts: first is bound before second, so the listener on first acts
        // while second is still to come.
        Sprite& first = LoadSprite("first", {"fragile"}, Key(5));
        Sprite& second = LoadSprite("second", {"fragile"}, Key(5));
        SpriteAtlas& atlas = MakeAtlas("fragile", Key(5), 40);
        // Kept as a number because the reference is dead once the listener has run.
        const int32_t atlasID = atlas.GetInstanceID();
        ChangeListener listener;
        listener.AttachToSprite(&first);
        listener.onChanged = [&] { Object::DestroyObject(Object::IDToPointer(atlasID)); };

        manager.Register(atlasID);
        EXPECT_EQ(listener.changes, 1);
        // The sprite's pointer holds an instance ID, so it still names the atlas after its
        // destruction.
        EXPECT_EQ(first.GetSpriteAtlas().GetInstanceID(), atlasID);
        EXPECT_TRUE(second.GetSpriteAtlas().IsNull());
        // The loop found the atlas gone before it reached second and put that sprite back; first
        // was bound already and is not queued again.
        EXPECT_EQ(Ids(manager.GetWaitingSprites(Tag("fragile"))), std::vector<int32_t>{second.GetInstanceID()});
        // The sprite outlives the listener, which goes at the end of the test while the fixture
        // destroys the sprite later. Still attached, the listener would be called after its end.
        listener.DetachFromSprite();
    }

    TEST_F(SpriteAtlasManagerTests, AUserThatDestroysAWaitingSpriteWhileBindingIsSkipped)
    {
        Sprite& first = LoadSprite("first", {"doomed"}, Key(6));
        Sprite& second = LoadSprite("second", {"doomed"}, Key(6));
        const int32_t secondID = second.GetInstanceID();
        SpriteAtlas& atlas = MakeAtlas("doomed", Key(6), 40);
        ChangeListener listener;
        listener.AttachToSprite(&first);
        // Runs while the ID of second sits in the list that the manager has taken out, so the loop
        // meets an ID that no longer resolves.
        listener.onChanged = [&] { Object::DestroyObject(Object::IDToPointer(secondID)); };

        manager.Register(atlas.GetInstanceID());
        EXPECT_EQ(first.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID());
        EXPECT_EQ(Object::IDToPointer(secondID), nullptr);
        // The atlas lived on, so nothing was put back and the entry stays erased.
        EXPECT_EQ(manager.GetWaitingSprites(Tag("doomed")), nullptr);
        listener.DetachFromSprite();
    }

    // On the recording device: a prepared sprite uploads once, and again after its atlas binds
    // (its texture coordinates change with the page).
    class SpriteAtlasUploadTests : public SpriteAtlasManagerTests
    {
    protected:
        void SetUp() override
        {
            // Saved before the two changes below, since the caps are global and later tests read
            // them too.
            m_Caps = GetGraphicsCaps();
            GetGraphicsCaps().maxTextureSize = 16384;
            GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
            SetGfxDevice(&m_Device);
        }
        void TearDown() override
        {
            // Newest first, so sprites and atlases go before the textures made ahead of them. It
            // has to happen here and not in the base destructor: m_Device is a member of this
            // class and is gone by the time that runs.
            for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
                if (Object* object = Object::IDToPointer(*it))
                    Object::DestroyObject(object);
            // Leaves the base destructor nothing to destroy.
            m_Objects.clear();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_Caps;
        }

        Texture2D& MakeTexture(int size)
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            m_Objects.push_back(texture->GetInstanceID());
            EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA8, 0, 1, 1, nullptr));
            return *texture;
        }

        RecordingGfxDevice m_Device;
        GraphicsCaps m_Caps;
    };

    TEST_F(SpriteAtlasUploadTests, AtlasBindingUploadsAgain)
    {
        Texture2D& own = MakeTexture(16);
        // Large enough for the record used below: x = 32 plus a width of 16 ends at 48, within 64.
        Texture2D& page = MakeTexture(64);
        Sprite* sprite = CreateObjectFromCode<Sprite>();
        m_Objects.push_back(sprite->GetInstanceID());
        sprite->Initialize(&own, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100, -1,
                           nullptr, nullptr, false, nullptr);
        dynamic_array<core::string> tags(kMemTempAlloc);
        tags.push_back(Tag("uploads"));
        sprite->SetAtlasTags(tags);
        sprite->SetRenderDataKey(Key(9));
        // No atlas has the tag yet, so the sprite waits and keeps its own texture for the first
        // upload.
        sprite->AwakeFromLoad(kDidLoadFromDisk);

        ASSERT_TRUE(sprite->PrepareRenderData(true));
        EXPECT_EQ(m_Device.Count("CreateBuffer"), 2);
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        // Still 2: the second call found the data ready and made no buffers.
        EXPECT_EQ(m_Device.Count("CreateBuffer"), 2);

        SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
        m_Objects.push_back(atlas->GetInstanceID());
        atlas->SetTag(Tag("uploads"));
        atlas->AddRenderData(Key(9), PageRecord(page.GetInstanceID(), 32));
        manager.Register(atlas->GetInstanceID());

        EXPECT_EQ(sprite->GetSpriteAtlas().GetInstanceID(), atlas->GetInstanceID());
        // Binding only marks the render data as out of date; the new buffers come with the next
        // PrepareRenderData.
        EXPECT_FALSE(sprite->IsRenderDataReady());
        ASSERT_TRUE(sprite->PrepareRenderData(true));
        EXPECT_EQ(m_Device.Count("CreateBuffer"), 4);
        // Four buffers were made, two for each upload, and two are alive: the first pair was
        // released, not leaked.
        EXPECT_EQ(m_Device.GetLiveBufferCount(), 2);
    }
}
