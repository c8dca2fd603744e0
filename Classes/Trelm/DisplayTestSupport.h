#pragma once
// The main display the display tests start from: a window and a rendering view of one frame at
// content scale 2, the first display of a fresh display list and display manager.

#include "Platform/QuartzCore/CGGeometry.h"

#include <cstdint>

class TrelmRenderingView;
class UIWindow;
enum class GfxRenderingAPI : int32_t;

void MakeTestMainDisplay(GfxRenderingAPI api, const CGRect& frame, UIWindow*& window, TrelmRenderingView*& view);
