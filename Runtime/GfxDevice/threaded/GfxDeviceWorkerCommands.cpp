// The worker's side of each device command: its reads, in the order and layout the client's
// write of the same id uses (GfxDeviceClient*.cpp), then the call on the real device.
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandId.h"
#include "Runtime/GfxDevice/threaded/GfxCommandLayouts.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

using namespace GfxCommandStream;

void GfxDeviceWorker::RunOneCommand(uint32_t id, ThreadedStreamBuffer& stream)
{
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        // ------------------------------------------------------------ state
        case kGfxCmd_InvalidateState:
            device.InvalidateState();
            break;
        case kGfxCmd_SetMaxFramesInFlight:
            device.SetMaxFramesInFlight(ReadValue<int32_t>(stream));
            break;
        case kGfxCmd_Clear:
        {
            const GfxClearCommand& block = ObtainValue<GfxClearCommand>(stream);
            const ColorRGBAf color = {block.color[0], block.color[1], block.color[2], block.color[3]};
            device.Clear(block.flags, color, block.depth, block.stencil);
            break;
        }
        case kGfxCmd_SetInvertProjectionMatrix:
            device.SetInvertProjectionMatrix(ReadValue<int32_t>(stream) != 0);
            break;
        case kGfxCmd_SetPluginFlag:
            device.SetPluginFlag();
            break;
        case kGfxCmd_CreateBlendState:
        {
            ClientDeviceBlendState* record = ReadValue<ClientDeviceBlendState*>(stream);
            record->deviceState = device.CreateBlendState(record->sourceState);
            break;
        }
        case kGfxCmd_CreateDepthState:
        {
            ClientDeviceDepthState* record = ReadValue<ClientDeviceDepthState*>(stream);
            record->deviceState = device.CreateDepthState(record->sourceState);
            break;
        }
        case kGfxCmd_CreateStencilState:
        {
            ClientDeviceStencilState* record = ReadValue<ClientDeviceStencilState*>(stream);
            record->deviceState = device.CreateStencilState(record->sourceState);
            break;
        }
        case kGfxCmd_CreateRasterState:
        {
            ClientDeviceRasterState* record = ReadValue<ClientDeviceRasterState*>(stream);
            record->deviceState = device.CreateRasterState(record->sourceState);
            break;
        }
        case kGfxCmd_SetBlendState:
        {
            const ClientDeviceBlendState* record = ReadValue<const ClientDeviceBlendState*>(stream);
            device.SetBlendState(record != nullptr ? record->deviceState : nullptr);
            break;
        }
        case kGfxCmd_SetRasterState:
        {
            const ClientDeviceRasterState* record = ReadValue<const ClientDeviceRasterState*>(stream);
            device.SetRasterState(record != nullptr ? record->deviceState : nullptr);
            break;
        }
        case kGfxCmd_SetDepthState:
        {
            const ClientDeviceDepthState* record = ReadValue<const ClientDeviceDepthState*>(stream);
            device.SetDepthState(record != nullptr ? record->deviceState : nullptr);
            break;
        }
        case kGfxCmd_SetStencilState:
        {
            const ClientDeviceStencilState* record = ReadValue<const ClientDeviceStencilState*>(stream);
            const int32_t stencilRef = ReadValue<int32_t>(stream);
            device.SetStencilState(record != nullptr ? record->deviceState : nullptr, stencilRef);
            break;
        }
        case kGfxCmd_SetSRGBWrite:
            device.SetSRGBWrite(ReadValue<int32_t>(stream) != 0);
            break;
        case kGfxCmd_SetUserBackfaceMode:
            device.SetUserBackfaceMode(ReadValue<int32_t>(stream) != 0);
            break;
        case kGfxCmd_SetForceCullMode:
            device.SetForceCullMode(CullMode(ReadValue<int32_t>(stream)));
            break;
        case kGfxCmd_SetWireframe:
            device.SetWireframe(ReadValue<int32_t>(stream) != 0);
            break;

        // ------------------------------------------------------------ transforms
        case kGfxCmd_SetWorldMatrix:
            device.SetWorldMatrix(ObtainValue<Matrix4x4f>(stream));
            break;
        case kGfxCmd_SetViewMatrix:
            device.SetViewMatrix(ObtainValue<Matrix4x4f>(stream));
            break;
        case kGfxCmd_SetProjectionMatrix:
            device.SetProjectionMatrix(ObtainValue<Matrix4x4f>(stream));
            break;
        case kGfxCmd_UpdateViewProjectionMatrix:
            device.UpdateViewProjectionMatrix();
            break;
        case kGfxCmd_UpdateStereoMatrices:
            device.UpdateStereoMatrices(ReadValue<int32_t>(stream));
            break;
        case kGfxCmd_SetStereoMatrix:
        {
            const int32_t eye = ReadValue<int32_t>(stream);
            const int32_t kind = ReadValue<int32_t>(stream);
            device.SetStereoMatrix(eye, kind, ObtainValue<Matrix4x4f>(stream));
            break;
        }
        case kGfxCmd_SetStereoEyeVector:
        {
            const int32_t eye = ReadValue<int32_t>(stream);
            device.SetStereoEyeVector(eye, ObtainValue<Vector4f>(stream));
            break;
        }
        case kGfxCmd_SetStereoEyeVectors:
        {
            const GfxStereoEyeVectorsCommand& block = ObtainValue<GfxStereoEyeVectorsCommand>(stream);
            device.SetStereoEyeVectors(block.values, block.kind);
            break;
        }
        case kGfxCmd_SetStereoTarget:
        {
            const GfxStereoTargetCommand& block = ObtainValue<GfxStereoTargetCommand>(stream);
            device.SetStereoTarget(block.a, block.b, block.c, int(block.d));
            break;
        }
        case kGfxCmd_SetSinglePassStereo:
            device.SetSinglePassStereo(ReadValue<int32_t>(stream));
            break;
        case kGfxCmd_PushStereoMatrices:
            device.PushStereoMatrices();
            break;
        case kGfxCmd_PopStereoMatrices:
            device.PopStereoMatrices();
            break;
        case kGfxCmd_SetInvertCulling:
            // Only the first byte of the item was written.
            device.SetInvertCulling(*static_cast<const uint8_t*>(ObtainBlock(stream, 1, false)) != 0);
            break;

        // ------------------------------------------------------------ viewport
        case kGfxCmd_SetViewport:
            device.SetViewport(ObtainValue<RectInt>(stream));
            break;
        case kGfxCmd_SetScissorRect:
            device.SetScissorRect(ObtainValue<RectInt>(stream));
            break;
        case kGfxCmd_DisableScissor:
            device.DisableScissor();
            break;

        default:
            ReportUnhandledCommand(id, stream);
    }
}
