#pragma once
// Game.VisualiserLines, the visualiser-lines scene's behaviour on its camera: OnPostRender draws
// the lines of VisualiserLinesShapes.h through the script GL class with the line material the
// networked transform visualiser makes for itself (the built-in "Hidden/LineColours", depth
// writes off). Nothing is drawn when that material cannot be made (the visualiser warns).
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Game
{
class VisualiserLines : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(VisualiserLines, TrelmEngine::MonoBehaviour)
public:
    void OnPostRender();
};

void RegisterVisualiserLines(Tarnix::Image* game);
} // namespace Game
