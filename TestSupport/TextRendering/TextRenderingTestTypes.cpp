/*
 * Registers, in one fixed sequence, the engine types that text rendering tests create; call it
 * before making objects of these classes.
 */
#include "TestSupport/TextRendering/TextRenderingTestTypes.h"

#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"

void RegisterTextRenderingTestTypes()
{
    RegisterMiscTypes();
    Texture2D::RegisterClass();
    Mesh::RegisterClass();
    MeshFilter::RegisterClass();
    RegisterShaderTypes();
    RegisterTextRenderingTypes();
}
