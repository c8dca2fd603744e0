/*
 * Fixes the stored layout of the player settings' nested records: each template hands its fields
 * to whatever transfer function it is given, so one list of calls serves reading, writing and tree
 * building alike. Call order and name strings make up the stored form, whatever the member order
 * in memory. VRSettings::Transfer passes its device records on in turn, and the step after each
 * one pads what that record leaves open.
 */
#include "Runtime/Misc/PlayerSettingsRecords.h"

#include "Runtime/Serialize/SerializeRecordTransfer.h"

template<class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(aspect4by3, "4:3");
    transfer.Transfer(aspect5by4, "5:4");
    transfer.Transfer(aspect16by10, "16:10");
    transfer.Transfer(aspect16by9, "16:9");
    transfer.Transfer(others, "Others");
    transfer.Align();
}

template<class TransferFunction>
void VRSettings::Cardboard::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    // An int32_t leaves no gap to pad, yet the step counts: it marks the depthFormat node as
    // aligned in the type tree.
    transfer.Align();
    transfer.Transfer(enableTransitionView, "enableTransitionView");
}

template<class TransferFunction>
void VRSettings::Daydream::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
    transfer.Transfer(enableVideoLayer, "enableVideoLayer");
    transfer.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
    // The int and three one-byte flags take 7 bytes; the step adds one, so the next int32_t starts
    // at 8.
    transfer.Align();
    transfer.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
    transfer.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
}

template<class TransferFunction>
void VRSettings::HoloLens::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    // The record ends unaligned after 5 bytes; the Align that follows it in VRSettings::Transfer
    // pads it to 8.
    transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
}

template<class TransferFunction>
void VRSettings::Lumin::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(frameTiming, "frameTiming");
    transfer.Transfer(enableGLCache, "enableGLCache");
    transfer.Align();
    transfer.Transfer(glCacheMaxBlobSize, "glCacheMaxBlobSize");
    transfer.Transfer(glCacheMaxFileSize, "glCacheMaxFileSize");
    transfer.Align();
}

template<class TransferFunction>
void VRSettings::Oculus::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
    transfer.Transfer(dashSupport, "dashSupport");
    transfer.Align();
}

// Every device node is followed by an alignment step.
template<class TransferFunction>
void VRSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(none, "none");
    transfer.Align();
    transfer.Transfer(cardboard, "cardboard");
    transfer.Align();
    transfer.Transfer(daydream, "daydream");
    transfer.Align();
    transfer.Transfer(hololens, "hololens");
    transfer.Align();
    transfer.Transfer(lumin, "lumin");
    transfer.Align();
    transfer.Transfer(oculus, "oculus");
    transfer.Align();
    transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
    transfer.Align();
}

// Instantiating VRSettings also instantiates the device records it calls, so they need no entry of
// their own.
TRELM_INSTANTIATE_TRANSFER(AspectRatios)
TRELM_INSTANTIATE_TRANSFER(VRSettings)
