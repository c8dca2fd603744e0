#include "Modules/XR/XRSubsystemDescriptor.h"

XRSubsystemDescriptor::XRSubsystemDescriptor()
    : provider{this, {}}
{
}

XRSubsystemDescriptor::~XRSubsystemDescriptor() = default;
