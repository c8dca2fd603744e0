#include "Runtime/Graphics/GraphicsRegistration.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Graphics/Renderer.h"

void RegisterGraphicsTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<Renderer>("Renderer", "", "Core", 25, kTypeIsAbstract));
}
