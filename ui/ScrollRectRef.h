#pragma once

#include <functional>

#include "platform/widgets/ScrollRect.h"

namespace furnish {

// A scroll list that tells its owner when a drag holds it at or past its end (the pull hint) and
// when a drag is released there (load the next page).
class ScrollRectRef : public platform::ScrollRect {
public:
    bool isDrag = false;
    bool isRef = false;
    // True while a drag holds the list at or past its end, false otherwise.
    std::function<void(bool isDragEnd)> ScrollCallback;
    // Once per drag released with the list pulled to or past its end.
    std::function<void()> callback2;

    void Awake() override;
    void OnBeginDrag(platform::PointerEventData& eventData) override;
    void OnEndDrag(platform::PointerEventData& eventData) override;

private:
    void OnValueChanged(platform::Vector2 position);
};

}  // namespace furnish
