#pragma once
// A sequence of device operations recorded once (GfxDeviceClient::BeginRecording and
// EndRecording) and replayed as one: shared between the thread that calls it and the render
// thread that replays it, freed by the last holder.

#include "Runtime/Threads/SharedObject.h"

class ShaderPropertySheet;

class GfxDisplayList : public SharedObject
{
public:
    explicit GfxDisplayList(MemLabelId label) : SharedObject(label) {}
    // Replays the operations with the sheet's current values where the recording read the
    // global sheet (sheet may be null: those values read as zeros, matrices as identity). On
    // the thread that records and calls, with the recording device current.
    virtual void Call(const ShaderPropertySheet* sheet) = 0;
};
