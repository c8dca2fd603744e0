#include "Classes/TrelmAppController.h"

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Runtime/Misc/BuildSettings.h"

namespace
{
    const char* const kRenderingFile = "Classes/TrelmAppController+Rendering";

    int s_RenderingAPI = 0;
    EAGLContext* s_MainEAGLContext = nullptr;

    bool TryOpenGLES(int api)
    {
        EAGLContext* context = EAGLContext::initWithAPI(api == 3 ? kEAGLRenderingAPIOpenGLES3 : kEAGLRenderingAPIOpenGLES2);
        NSReleaseAndClear(s_MainEAGLContext);
        s_MainEAGLContext = context;
        return context != nullptr;
    }

    // The platform's Metal framework is not on this host: no Metal device is ever made here.
    bool TryMetal()
    {
        return false;
    }
}

int SelectRenderingAPIsFrom(const int* graphicsAPIs, int count, int max, int* out)
{
    int found = 0;
    for (int i = 0; i < count && i < max; ++i)
    {
        switch (graphicsAPIs[i])
        {
        case 8: out[found++] = 2; break;
        case 11: out[found++] = 3; break;
        case 16: out[found++] = 4; break;
        default: break;
        }
    }
    if (found == 0)
        out[found++] = 2;
    return found;
}

int SelectRenderingAPIs(int max, int* out)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return SelectRenderingAPIsFrom(nullptr, 0, max, out);
    const dynamic_array<int32_t>& apis = settings->m_GraphicsAPIs;
    return SelectRenderingAPIsFrom(apis.data(), static_cast<int>(apis.size()), max, out);
}

int TrelmSelectedRenderingAPI()
{
    return s_RenderingAPI;
}

EAGLContext* TrelmMainEAGLContext()
{
    return s_MainEAGLContext;
}

void TrelmAppController::selectRenderingAPI()
{
    // A second selection would swap the main context under a running device: report and keep.
    if (s_RenderingAPI != 0)
    {
        NSAssertionHandler::currentHandler().handleFailureInMethod("selectRenderingAPI", kRenderingFile, 141,
                                                                   "[TrelmAppController selectRenderingApi] called twice");
        return;
    }
    int candidates[3];
    const int count = SelectRenderingAPIs(3, candidates);
    for (int i = 0; i < count; ++i)
    {
        const int api = candidates[i];
        if (api == 4 ? TryMetal() : TryOpenGLES(api))
        {
            s_RenderingAPI = api;
            return;
        }
    }
}

int TrelmAppController::renderingAPI()
{
    if (s_RenderingAPI == 0)
        NSAssertionHandler::currentHandler().handleFailureInMethod("renderingAPI", kRenderingFile, 147,
                                                                   "[TrelmAppController renderingAPI] called before [TrelmAppController selectRenderingApi]");
    return s_RenderingAPI;
}
