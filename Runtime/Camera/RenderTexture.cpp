/*
 * Registers the class with the type manager under the given module and its class ID.
 */
#include "Runtime/Camera/RenderTexture.h"

#include "Runtime/BaseClasses/ObjectFactory.h"

TRELM_IMPLEMENT_OBJECT_CLASS(RenderTexture)

void RenderTexture::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<RenderTexture>("RenderTexture", "", module, kClassID));
}
