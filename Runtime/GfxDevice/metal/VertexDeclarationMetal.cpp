/*
 * Makes and frees the Metal declarations for the shared vertex declaration cache; both sides must
 * use kMemGfxDevice and the concrete type.
 */
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

#include "Runtime/Allocator/MemoryManager.h"

VertexDeclaration* VertexDeclarationCacheMetal::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    return TRELM_NEW(VertexDeclarationMetal, kMemGfxDevice)(channels);
}

void VertexDeclarationCacheMetal::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    TRELM_DELETE(static_cast<VertexDeclarationMetal*>(declaration), kMemGfxDevice);
}
