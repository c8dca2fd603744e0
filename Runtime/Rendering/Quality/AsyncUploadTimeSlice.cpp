/*
 * Picks the upload settings of the current quality level, gives them to the texture and mesh
 * upload code, and then has the graphics device run one time-sliced update with the same values.
 */
#include "Runtime/Rendering/Quality/AsyncUploadTimeSlice.h"

#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Texture/Texture.h"

void RunAsyncUploadTimeSlice()
{
    if (!IsGfxDeviceValid())
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting defaults;
    // The reference may bind to defaults, which is therefore a named local that lives until the
    // function ends.
    const QualitySetting& level = quality != nullptr && !quality->GetLevels().empty() ? quality->GetCurrent() : defaults;
    const AsyncUploadSettings settings{level.asyncUploadBufferSize, level.asyncUploadPersistentBuffer};
    // A texture or mesh that forces its streamed upload passes the same ring settings.
    Texture::SetAsyncUploadSettings(settings);
    MeshAsyncUpload::SetSettings(settings);
    GetGfxDevice().AsyncUploadTimeSlicedUpdate(level.asyncUploadTimeSlice, settings);
}
