#pragma once
// The textures the Game Center back end hands scripts: player photos and achievement images
// as engine textures, and the 76 x 76 placeholder of a player without one. Each answers the
// texture's script wrapper (null when it cannot be made). Main thread.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

class NSError;
class UIImage;

namespace GameCenter
{
// 76 x 76, format 5, one image, no mips; the pixels are not set.
ScriptingObjectPtr CreatePlaceholderUserImage();
// The image's size in points, then its PNG pixels (which set the texture's size).
ScriptingObjectPtr TextureFromUIImage(UIImage* image);
// With an error: the photo that came anyway, else the placeholder. A photo load that gives
// neither photo nor error gives the placeholder too.
ScriptingObjectPtr ImageFromPhotoResult(UIImage* photo, NSError* error);
} // namespace GameCenter
