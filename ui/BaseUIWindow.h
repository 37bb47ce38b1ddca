#pragma once

#include "platform/engine/Component.h"

namespace furnish {

// A part of a panel (a form, a page, a toolbar), shown and hidden by activating its object, so
// that a hidden window's per-frame step stops. Its panel calls Init() once; a window no panel
// initialises calls it itself when it first becomes active.
class BaseUIWindow : public platform::Component {
public:
    // Wires the window's widgets; empty here.
    virtual void Init() {}
    virtual void ShowControl(bool isShow);
    virtual void Show();
    virtual void Hide();
    // Empties the window's inputs and hint lines; empty here.
    virtual void ClearData() {}
};

}  // namespace furnish
