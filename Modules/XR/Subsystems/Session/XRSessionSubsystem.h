#pragma once
// The session kind ("sessions" in a manifest): the tracking state of a world-tracking plug-in's
// whole session. While running, the plug-in hears the frame's early update (XR onEarlyUpdateA),
// the point before rendering (XR onBeforeRender), after which a changed tracking state raises
// TrackingStateChanged, and the application's pause and resume (XR onPauseChanged). Main thread.

#include "Modules/XR/Subsystems/Session/XRSessionInterface.h"
#include "Modules/XR/XRDestroyWatch.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <cstdint>

class XRSessionSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRSessionSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferCommon(transfer); }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "sessions"; }
};

class XRSessionSubsystem final : public XRSubsystem
{
public:
    XRSessionSubsystem();
    ~XRSessionSubsystem() override;

    size_t GetSubsystemClassEntry() const override;

    // Interface entry 1.
    int32_t RegisterSessionProvider(const XRSessionProvider* provider);
    static XRSessionSubsystem* FromSessionHandle(XRSubsystemHandle handle);

    // The frame's steps (registered while running).
    void EarlyUpdate();
    void BeforeRender();
    void PauseChanged(int32_t paused);

    // The last state reported to scripts.
    int32_t GetTrackingState() const { return trackingState; }

protected:
    void OnStarted() override;
    void OnStopping() override;

private:
    void RestoreDefaultProvider();
    void UnregisterHooks();

    XRSessionProvider provider;
    int32_t trackingState = 0;
    XRDestroyWatch::Slot m_Watch;
};

// Registers the session kind with the subsystem manager.
void RegisterXRSessionKind();
