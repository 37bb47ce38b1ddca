/*
 * Looks up the rectangle on the graphic's own object at each call, without caching.
 */
#include "platform/widgets/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/widgets/RectTransform.h"

namespace platform {

RectTransform* Graphic::rectTransform() const {
    return gameObject()->GetComponent<RectTransform>();
}

}  // namespace platform
