// Loaded objects sorted into a load's two time-slice rings: one whose upload is in flight waits
// in the upload ring (never in both), the asset kinds integrated at once go to the ID ring, the
// rest to neither; the upload ring holds back the whole integration until its upload is done.

#include "Runtime/PreloadManager/TimeSliceAwakeFromLoadQueue.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/PreloadManager/PendingAsyncUpload.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{
    // Gives each test a recording device, an async read manager and a scratch file that streamed
    // textures read from. Objects come from Make, and TearDown destroys them while the device and
    // the read manager still exist, so a test must not destroy them itself.
    class TimeSliceAwakeFromLoadQueueTests : public FileSystemTest
    {
    protected:
        void SetUp() override
        {
            FileSystemTest::SetUp();
            CreateAsyncReadManager();
            SetGfxDevice(&m_Device);
            // 80 bytes hold exactly what MakeTexture streams: 64 bytes from offset 16.
            m_Scratch.Write("level.resS", std::string(80, 'x'));
            m_Path = m_Scratch / "level.resS";
        }
        void TearDown() override
        {
            // A texture's destruction finishes its pending upload.
            for (Object* object : m_Objects)
                Object::DestroyObject(object);
            SetGfxDevice(nullptr);
            DestroyAsyncReadManager();
            FileSystemTest::TearDown();
        }
        template<class T>
        T* Make()
        {
            T* object = CreateObjectFromCode<T>();
            m_Objects.push_back(object);
            return object;
        }
        // A 4 x 4 texture; streamed: its pixels in the scratch file, their upload queued as a
        // read queues it.
        Texture2D* MakeTexture(bool streamed)
        {
            Texture2D* texture = Make<Texture2D>();
            EXPECT_TRUE(texture->InitTexture(4, 4, 4, 0, 1, 1, nullptr));
            texture->SetIsReadable(false);
            if (streamed)
            {
                // The stream's path, offset and size must be filled in before
                // AwakeFromLoadThreaded, the call that queues the upload.
                StreamingInfo& stream = texture->GetStreamDataForWriting();
                stream.path.assign(m_Path.c_str());
                stream.offset = 16;
                stream.size = 64;
                texture->AwakeFromLoadThreaded();
            }
            return texture;
        }

        RecordingGfxDevice m_Device;
        std::string m_Path;
        std::vector<Object*> m_Objects;
        TestWatchdog m_Watchdog{"TimeSliceAwakeFromLoadQueueTests"};
    };

    struct Routed
    {
        bool inIDRing;
        bool inUploadRing;
    };

    // Uses a fresh queue for one object, so whatever a peek finds can only have come from that
    // object; the ID checks confirm it.
    Routed Route(Object& object)
    {
        TimeSliceAwakeFromLoadQueue queue(kMemSceneLoad);
        queue.AddLoadedObject(object);
        int32_t id = 0;
        TimeSliceUploadEntry entry{};
        const bool inIDRing = queue.PeekInstanceID(id);
        const bool inUploadRing = queue.PeekUpload(entry);
        EXPECT_TRUE(!inIDRing || id == object.GetInstanceID());
        EXPECT_TRUE(!inUploadRing || entry.instanceID == object.GetInstanceID());
        return Routed{inIDRing, inUploadRing};
    }
}

// Covers the three outcomes of AddLoadedObject: upload ring, ID ring or neither. Material and
// sprite show where the two class tests differ: they count as scene assets yet enter no ring when
// read.
TEST_F(TimeSliceAwakeFromLoadQueueTests, EachObjectGoesToTheRingOfItsPendingUploadAndClass)
{
    Texture2D* streamed = MakeTexture(true);
    ASSERT_FALSE(streamed->GetAsyncUploadHandle().IsNull());
    Transform* transform = Make<Transform>();
    const struct
    {
        const char* name;
        Object* object;
        bool idRing, uploadRing, sceneAsset;
    } cases[] = {
        {"streamed texture", streamed, false, true, true},
        {"texture without upload", MakeTexture(false), true, false, true},
        {"mesh without data", Make<Mesh>(), true, false, true},
        {"material", Make<Material>(), false, false, true},
        {"sprite", Make<Sprite>(), false, false, true},
        {"game object", Make<GameObject>(), false, false, false},
        {"component", transform, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Routed routed = Route(*c.object);
        EXPECT_EQ(c.idRing, routed.inIDRing);
        EXPECT_EQ(c.uploadRing, routed.inUploadRing);
        const TypeRecord* type = c.object->GetType();
        EXPECT_EQ(c.sceneAsset, TimeSliceAwakeFromLoadQueue::IsTimeSlicedSceneAssetType(type));
        // Either ring implies a time-sliced class in this table because the only object with an
        // upload is a texture. The upload branch itself does not look at the class.
        EXPECT_EQ(c.idRing || c.uploadRing, TimeSliceAwakeFromLoadQueue::IsTimeSlicedAssetType(type));
    }

    // The entry carries the texture's own request and fence.
    TimeSliceAwakeFromLoadQueue queue(kMemSceneLoad);
    queue.AddLoadedObject(*streamed);
    TimeSliceUploadEntry entry{};
    ASSERT_TRUE(queue.PeekUpload(entry));
    EXPECT_EQ(streamed->GetAsyncUploadHandle().request, entry.command);
    EXPECT_EQ(streamed->GetAsyncUploadHandle().generation, entry.fence);
    // A null object has no pending upload and yields the null handle.
    EXPECT_TRUE(GetPendingAsyncUpload(nullptr).IsNull());
}

// The mesh in the ID ring needs no upload, yet it must stay queued until the texture ahead of it
// in the upload ring can go.
TEST_F(TimeSliceAwakeFromLoadQueueTests, AnUploadNotDoneHoldsBackTheWholeIntegration)
{
    PathNamePersistentManager manager;
    SetPersistentManager(&manager);
    Texture2D* streamed = MakeTexture(true);
    Mesh* mesh = Make<Mesh>();
    const AsyncUploadHandle upload = streamed->GetAsyncUploadHandle();
    // The rest of the test depends on the upload still being open here; were it done, the first
    // step would empty both rings.
    ASSERT_FALSE(GetAsyncUploadManager()->IsFenceDone(upload));

    TimeSliceAwakeFromLoadQueue queue(kMemSceneLoad);
    queue.AddLoadedObject(*streamed);
    queue.AddLoadedObject(*mesh);
    // Nothing has run the device's uploads since the texture's was queued.
    EXPECT_FALSE(queue.IntegrateTimeSliced(INT_MAX, true));
    // With a budget of INT_MAX the clock cannot have ended the step, and the lock flag rules out a
    // busy lock. That leaves the fence as the reason, with both entries still in place.
    TimeSliceUploadEntry entry{};
    int32_t id = 0;
    EXPECT_TRUE(queue.PeekUpload(entry));
    EXPECT_TRUE(queue.PeekInstanceID(id));
    EXPECT_FALSE(queue.StoppedAtTheIntegrationLock());

    // Finishes the upload, after which a single step takes the texture and then the mesh.
    GetGfxDevice().WaitForAsyncUpload(upload, Texture::GetAsyncUploadSettings());
    EXPECT_TRUE(queue.IntegrateTimeSliced(INT_MAX, true));
    EXPECT_FALSE(queue.PeekUpload(entry));
    EXPECT_FALSE(queue.PeekInstanceID(id));

    // Not waiting (a deterministic run, no device): the entry goes at once.
    TimeSliceAwakeFromLoadQueue unwaited(kMemSceneLoad);
    // The fence is one past the texture's own generation, so the entry does not match the upload
    // that was just finished. With waitForUploads false the fence is not looked at, and the entry
    // is integrated regardless.
    unwaited.AddPendingUploadToTimeSliceQueue(streamed->GetInstanceID(), upload.request, upload.generation + 1);
    EXPECT_TRUE(unwaited.IntegrateTimeSliced(INT_MAX, false));
    // The manager is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    SetPersistentManager(nullptr);
}
