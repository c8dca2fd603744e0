#pragma once
// The Metal device's tests over the stand-in: platform hooks answering a stand-in device of a
// profile the test sets, its command queue, the OS version, and counts of the frame brackets
// and presents. TearDown resumes the GPU, destroys a device the test made and checks the log.

#include "Platform/Metal/MTLStandIn.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <functional>

class MetalDeviceTestFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The stand-in device of this profile (and a new queue) answers the platform hooks.
    void UseProfile(const MTLStandInProfile& profile);
    // CreateGfxDeviceMetal over the hooks; null when it made none.
    GfxDeviceMetal* MakeDevice();
    void DestroyDevice();
    // The device's work committed and the stand-in's GPU idle, so its results can be read.
    void FinishGPUAndWait();
    // Runs use three times while the stand-in's compiler fails with error: a built-in text is
    // compiled once and the error printed once.
    void ExpectCompiledAndPrintedOnce(const char* error, const std::function<void()>& use);

    static MTLRef<MTLDevice> s_Device;
    static MTLRef<MTLCommandQueue> s_Queue;
    static bool s_HasDevice;
    static int s_OSVersion;
    static int s_FramesStarted, s_FramesEnded, s_Presents;

    GfxDeviceMetal* device = nullptr;
    TestLogCapture log;
    // The errors the test expects in the log (TearDown compares).
    std::vector<std::string> expectedErrors;
    TestWatchdog watchdog{"Metal device test"};
};
