#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Vector2.h"
#include "platform/widgets/Rect.h"

namespace platform {

class Canvas;
class GameObject;
class Graphic;

// One graphic as the interface draws it.
struct WidgetVisit {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;
    Rect rect;        // canvas units, y up
    float alpha = 1;  // the groups above times the graphic's fade factor
    bool clipped = false;
    Rect clip;                   // the intersection of the RectMasks above, when clipped
    bool blocksRaycasts = true;  // no group above turns touches off
};

// Walks the interface: root canvases by sorting order (then creation), each depth first in
// sibling order, which is draw order; inactive objects, disabled graphics and their subtrees are
// left out. Fully transparent graphics are visited (they still catch touches).
class WidgetTree {
public:
    static std::vector<Canvas*> RootCanvases();
    static void Walk(const std::function<void(const WidgetVisit&)>& visit);
    // Brings the state tints of every widget up to date (before drawing).
    static void UpdateTints();
};

}  // namespace platform
