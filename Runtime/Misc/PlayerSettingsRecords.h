#pragma once
// The nested records of the player settings: the supported aspect ratios and the VR device
// settings. Each transfers itself in every kind (instantiated in the .cpp).

#include <cstdint>

// Five flags, "Others" first in memory; stored "4:3", "5:4", "16:10", "16:9", "Others", then
// one alignment step.
struct AspectRatios
{
    bool others = true;
    bool aspect4by3 = true;
    bool aspect5by4 = true;
    bool aspect16by10 = true;
    bool aspect16by9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The device settings of the VR layer. Nothing in this player acts on them; they are stored and
// carried. cardboard and daydream are both "Google" nodes with their own children.
struct VRSettings
{
    struct DeviceNone
    {
        static const char* GetTypeString() { return "DeviceNone"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { (void)transfer; }
    };

    struct Cardboard
    {
        int32_t depthFormat = 0;
        bool enableTransitionView = false;

        static const char* GetTypeString() { return "Google"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct Daydream
    {
        int32_t depthFormat = 0;
        bool useSustainedPerformanceMode = false;
        bool enableVideoLayer = false;
        bool useProtectedVideoMemory = false;
        int32_t minimumSupportedHeadTracking = 0;
        int32_t maximumSupportedHeadTracking = 1;

        static const char* GetTypeString() { return "Google"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct HoloLens
    {
        int32_t depthFormat = 1;
        bool depthBufferSharingEnabled = true;

        static const char* GetTypeString() { return "HoloLens"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct Lumin
    {
        int32_t depthFormat = 0;
        int32_t frameTiming = 2;
        bool enableGLCache = false;
        uint32_t glCacheMaxBlobSize = 524288;   // bytes
        uint32_t glCacheMaxFileSize = 8388608;  // bytes

        static const char* GetTypeString() { return "Lumin"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    struct Oculus
    {
        bool sharedDepthBuffer = true;
        bool dashSupport = true;

        static const char* GetTypeString() { return "Oculus"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    DeviceNone none;
    Cardboard cardboard;
    Daydream daydream;
    HoloLens hololens;
    Lumin lumin;
    Oculus oculus;
    bool enable360StereoCapture = false;

    static const char* GetTypeString() { return "VRSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
