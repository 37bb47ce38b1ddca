// The driver's scroll command: drags the list a widget is in until the widget can be tapped.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/host/AutomationDriver.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/ScrollRect.h"

namespace platform {

namespace {

constexpr int kScrollFinger = 91;
constexpr int kMostDrags = 30;

Canvas* RootCanvasOf(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (auto* canvas = t->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return canvas;
    return nullptr;
}

float Clamp(float v, float limit) {
    return std::clamp(v, -limit, limit);
}

// Canvas units a second below which the list has come to rest (it stops gliding there itself).
bool Moving(const ScrollRect& list) {
    return std::abs(list.velocity().x) >= 1 || std::abs(list.velocity().y) >= 1;
}

}  // namespace

AutomationResult AutomationDriver::Scroll(std::string_view path) {
    GameObject* target = Find(path);
    if (!target) return AutomationResult::Fail("no object matches " + std::string(path));
    if (!IsVisible(target)) return AutomationResult::Fail(std::string(path) + " is not visible");
    Transform* parent = target->transform()->parent();
    ScrollRect* list = parent ? parent->gameObject()->GetComponentInParent<ScrollRect>() : nullptr;
    if (!list || !list->content) return AutomationResult::Fail(std::string(path) + " is in no scroll view");
    GameObject* viewport = list->viewport ? list->viewport->gameObject() : list->gameObject();
    Canvas* canvas = RootCanvasOf(viewport);
    if (!canvas) return AutomationResult::Fail(std::string(path) + " is not on a canvas");
    const double frame = engine_.usesTestClock() ? engine_.frameDuration() : 1.0 / 60.0;
    for (int drag = 0; drag < kMostDrags; ++drag) {
        Rect view, item;
        if (!RectTransform::TryGetCanvasRect(viewport, view) ||
            !RectTransform::TryGetCanvasRect(target, item))
            return AutomationResult::Fail(std::string(path) + " has no rectangle to scroll to");
        if (view.Contains(item.center())) {
            Vector2 centre;
            return TouchPoint(target, path, centre);
        }
        // The content follows the finger: moving it by what lies between the widget and the
        // viewport's centre, at most three quarters of a viewport a drag, along the list's axes.
        const Vector2 need = view.center() - item.center();
        const Vector2 move{list->horizontal ? Clamp(need.x, view.width * 0.75f) : 0.0f,
                           list->vertical ? Clamp(need.y, view.height * 0.75f) : 0.0f};
        if (move.x == 0 && move.y == 0)
            return AutomationResult::Fail(std::string(path) +
                                          " lies outside its list's viewport across the " +
                                          "direction the list scrolls");
        const Vector2 before = list->content->anchoredPosition;
        const Vector2 from = canvas->CanvasToScreen(view.center());
        const Vector2 to = canvas->CanvasToScreen(view.center() + move);
        // A steady finger: moved over a fifth of a second, then held still until the list has
        // no speed left, so that it does not glide on past the widget once lifted.
        const int steps = std::max(1, int(0.2 / frame));
        Input::State().TouchDown(kScrollFinger, from);
        Step();
        for (int i = 1; i <= steps; ++i) {
            Input::State().TouchMove(kScrollFinger, from + (to - from) * (float(i) / float(steps)));
            Step();
        }
        for (int i = 0; i < int(1.0 / frame) && Moving(*list); ++i)
            Step();
        Input::State().TouchUp(kScrollFinger);
        Step();
        // Springing back from an end of the list, if the drag went past one.
        for (int i = 0; i < int(3.0 / frame) && (Moving(*list) || i < 2); ++i)
            Step();
        if (list->content->anchoredPosition == before)
            return AutomationResult::Fail("scrolling " + std::string(path) +
                                          " into view: its list does not move (is it at its end?)");
    }
    return AutomationResult::Fail(std::string(path) + " is not in view after " + std::to_string(kMostDrags) +
                                  " drags of its list");
}

}  // namespace platform
