// The managed read-back requests: the life cycle over frames (completed in frame N with the
// callback in N's update, released with version + 1 in N + 1), a callback set after completion,
// the null value of a refused request, a device without read-back, and a callback that
// releases everything from inside the update.

#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadbackManaged.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Object.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace ReadbackTest
{
    // Lies in memory as AsyncGPUReadbackRequest does on a 64-bit target: eight bytes of pointer,
    // four of version, and four of padding written out as a field, 16 in all.
    struct RequestValue
    {
        TARNIX_VALUE_TYPE(RequestValue)
        int64_t request; // the ManagedReadbackRequest pointer
        uint32_t version;
        uint32_t padding;
    };

    // What one callback saw, noted while it ran. A status of -1 means the value it was given no
    // longer resolved.
    struct Call
    {
        ManagedReadbackRequest* request;
        uint32_t version;
        int32_t status;
    };
    std::vector<Call> s_Calls;
    // Makes the callback release everything from inside the update that called it. It is static
    // and outlives a test, so SetUp clears it.
    bool s_ReleaseAllWhenCalled = false;

    // A script object whose "Invoke" takes the request value, as a delegate's does.
    class Callback : public Tarnix::Object
    {
        TARNIX_CLASS(Callback, Tarnix::Object)

    public:
        // Resolves the value during the call itself, which shows whether a script can still reach
        // the request's data from its callback. The call is recorded before ReleaseAll, because
        // afterwards the version has moved on and the status could not be read through the value.
        void Invoke(RequestValue value)
        {
            ManagedReadbackRequest* pointer = reinterpret_cast<ManagedReadbackRequest*>(value.request);
            ManagedReadbackRequest* request = ManagedReadbackManager::Resolve(AsyncGPUReadbackRequest{ pointer, value.version });
            s_Calls.push_back(Call{ pointer, value.version, request != nullptr ? request->request.GetStatus() : -1 });
            if (s_ReleaseAllWhenCalled)
                GetManagedReadbackManager()->ReleaseAll();
        }
        int32_t m_Unused;
    };
}

// Must run after Tarnix::Initialize and before the metadata check, as the test main does. The
// value type is registered ahead of the class whose Invoke takes it.
void RegisterReadbackTestImage()
{
    using namespace Tarnix;
    Image* image = Image::Create("ReadbackTests.dll");
    ClassBuilder<ReadbackTest::RequestValue>(image, "ReadbackTests", "RequestValue")
        .Field("request", &ReadbackTest::RequestValue::request)
        .Field("version", &ReadbackTest::RequestValue::version)
        .Field("padding", &ReadbackTest::RequestValue::padding);
    ClassBuilder<ReadbackTest::Callback>(image, "ReadbackTests", "Callback").Field("unused", &ReadbackTest::Callback::m_Unused).Method("Invoke",
        &ReadbackTest::Callback::Invoke);
}

namespace
{
    using namespace ReadbackTest;

    // The manager belongs to the process, so its free list carries over from test to test while
    // the device and buffer are made anew. Tests therefore compare free counts with an earlier
    // reading and expect no fixed number.
    class AsyncGPUReadbackManagedTests : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            SetGfxDevice(&m_Device);
            // With a latency of 1 the first poll finds the copy still in flight and the second
            // finds it complete, so a test needs two updates to reach completion.
            m_Device.SetAsyncReadbackLatency(1);
            s_Calls.clear();
            s_ReleaseAllWhenCalled = false;
            GfxBufferDesc desc;
            desc.size = 64;
            desc.id = 11;
            m_Buffer = m_Device.CreateBuffer(desc);
        }
        void TearDown() override
        {
            // Comes first: it waits for copies in flight, which still read m_Buffer and use
            // m_Device. Only then can the buffer go, and the device last.
            Manager().ReleaseAll();
            m_Device.DeleteBuffer(m_Buffer);
            SetGfxDevice(nullptr);
        }
        static ManagedReadbackManager& Manager() { return *GetManagedReadbackManager(); }
        static ScriptingObjectPtr NewCallback() { return Scripting::InstantiateObject(Callback::StaticClass()); }

        RecordingGfxDevice m_Device;
        GfxBuffer* m_Buffer = nullptr;
    };

    // Walks one record through its whole life. The free count is read after the request has taken
    // its record, so the release must raise it by exactly one.
    TEST_F(AsyncGPUReadbackManagedTests, ARequestCompletesItsFrameThenIsReleasedWithTheNextVersion)
    {
        ASSERT_NE(nullptr, GetManagedReadbackManager());
        const AsyncGPUReadbackRequest value = Manager().RequestBuffer(m_Buffer, 16, 0);
        ASSERT_NE(nullptr, value.request);
        // Records that earlier tests released wait in the free list too.
        const int freeBeside = Manager().GetFreeCount();
        Manager().SetCallback(value.request, NewCallback());

        Manager().Update(); // frame N - 1: still in flight
        EXPECT_EQ(1, Manager().GetPendingCount());
        EXPECT_TRUE(s_Calls.empty());

        Manager().Update(); // frame N: completed, callback called
        EXPECT_EQ(0, Manager().GetPendingCount());
        EXPECT_EQ(1, Manager().GetCompletedCount());
        ASSERT_EQ(1u, s_Calls.size());
        EXPECT_EQ(value.request, s_Calls[0].request);
        EXPECT_EQ(value.version, s_Calls[0].version);
        EXPECT_EQ(kReadbackStatusComplete, s_Calls[0].status);
        // Completion leaves the version alone, so the value still resolves after the update has
        // returned and its data stays readable for the rest of the frame.
        EXPECT_EQ(value.request, ManagedReadbackManager::Resolve(value));

        Manager().Update(); // frame N + 1: released
        EXPECT_EQ(1u, s_Calls.size());
        EXPECT_EQ(0, Manager().GetCompletedCount());
        EXPECT_EQ(freeBeside + 1, Manager().GetFreeCount());
        // The record is read directly here, which works after the release because it went back to
        // the pool and was not freed. The raised version alone makes the old value stale.
        EXPECT_EQ(value.version + 1, value.request->version);
        EXPECT_EQ(nullptr, ManagedReadbackManager::Resolve(value));

        // The oldest free record goes out first: those released before, then this one.
        for (int i = 0; i < freeBeside; ++i)
            EXPECT_NE(value.request, Manager().RequestBuffer(m_Buffer, 8, 8).request) << i;
        // With two records free beforehand, the two requests above take those and this third one
        // gets the record under test. It carries the raised version, so the old and new values
        // differ although they share a pointer.
        const AsyncGPUReadbackRequest reused = Manager().RequestBuffer(m_Buffer, 8, 8);
        EXPECT_EQ(value.request, reused.request);
        EXPECT_EQ(value.version + 1, reused.version);
    }

    // No callback is set while the copy runs, so the completion passes silently. The one call
    // recorded must come from SetCallback itself, which finds the request no longer in flight.
    TEST_F(AsyncGPUReadbackManagedTests, ACallbackSetAfterCompletionIsCalledAtOnce)
    {
        const AsyncGPUReadbackRequest value = Manager().RequestBuffer(m_Buffer, 4, 0);
        Manager().Update();
        Manager().Update();
        ASSERT_EQ(1, Manager().GetCompletedCount());
        Manager().SetCallback(value.request, NewCallback());
        ASSERT_EQ(1u, s_Calls.size());
        EXPECT_EQ(kReadbackStatusComplete, s_Calls[0].status);
    }

    // A size of 0 fails validation before anything reaches the pending list, and the refusal is
    // logged once.
    TEST_F(AsyncGPUReadbackManagedTests, ARefusedRequestIsTheNullValue)
    {
        TestLogCapture log;
        const AsyncGPUReadbackRequest value = Manager().RequestBuffer(m_Buffer, 0, 0);
        EXPECT_EQ(nullptr, value.request);
        EXPECT_EQ(0u, value.version);
        EXPECT_EQ(0, Manager().GetPendingCount());
        EXPECT_EQ(1u, log.Count());
    }

    // Validation passes here and the device refuses, so the caller gets a real record that is
    // already out of flight, not the null value.
    TEST_F(AsyncGPUReadbackManagedTests, ADeviceWithoutReadbackDeliversOneFailedRequestAtTheNextUpdate)
    {
        m_Device.SetAsyncReadbackLatency(-1);
        TestLogCapture log;
        const AsyncGPUReadbackRequest value = Manager().RequestBuffer(m_Buffer, 16, 0);
        ASSERT_NE(nullptr, value.request);
        EXPECT_EQ("This GfxDevice does not support asynchronous readback", log.Messages().at(0));
        Manager().SetCallback(value.request, NewCallback());
        EXPECT_EQ(1u, s_Calls.size()); // not in flight: called at once
        s_Calls.clear();
        // With the delegate taken away, the first update completes the request with nobody to call
        // and the second releases it. Neither may repeat the call already made.
        Manager().SetCallback(value.request, nullptr);
        Manager().Update();
        Manager().Update();
        EXPECT_TRUE(s_Calls.empty());
    }

    // Writes the delegate straight into the record, since SetCallback would call it at once for a
    // request that is not in flight. That leaves the delivery to the update, which must pass on
    // the failed status once.
    TEST_F(AsyncGPUReadbackManagedTests, AFailedStartIsDeliveredFailedToItsCallback)
    {
        m_Device.SetAsyncReadbackLatency(-1);
        TestLogCapture log;
        const AsyncGPUReadbackRequest value = Manager().RequestBuffer(m_Buffer, 16, 0);
        // Attached while the request still reads as in flight to its holder.
        value.request->callback.AcquireStrong(NewCallback());
        Manager().Update();
        ASSERT_EQ(1u, s_Calls.size());
        EXPECT_EQ(kReadbackStatusInvalid, s_Calls[0].status);
        Manager().Update();
        EXPECT_EQ(1u, s_Calls.size());
    }

    // Both copies finish in the same update, and the first callback empties both lists while that
    // update is still delivering. The second callback must not run, so the update may not go on
    // from a node it noted before the call.
    TEST_F(AsyncGPUReadbackManagedTests, ACallbackThatReleasesEverythingEndsTheDeliveries)
    {
        const AsyncGPUReadbackRequest first = Manager().RequestBuffer(m_Buffer, 4, 0);
        const AsyncGPUReadbackRequest second = Manager().RequestBuffer(m_Buffer, 4, 4);
        Manager().SetCallback(first.request, NewCallback());
        Manager().SetCallback(second.request, NewCallback());
        s_ReleaseAllWhenCalled = true;
        Manager().Update();
        Manager().Update();
        EXPECT_EQ(1u, s_Calls.size());
        EXPECT_EQ(0, Manager().GetCompletedCount());
        EXPECT_EQ(0, Manager().GetPendingCount());
        EXPECT_EQ(nullptr, ManagedReadbackManager::Resolve(first));
        EXPECT_EQ(nullptr, ManagedReadbackManager::Resolve(second));
    }
}
