/*
 * Turns each frame's touches into pointer, click and drag calls on interface components, and
 * passes typed text to the selected input field. While enabled, the system is registered with the
 * engine's input phase, which calls Process. For each finger, Process keeps a PointerState from
 * PressBegan through PressMoved to PressEnded, so the objects chosen at the press stay the targets
 * until release. Handlers may destroy objects, including this system, which is why targets are
 * held as Ref and looked up again before use.
 */
#include "platform/widgets/EventSystem.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/WidgetTree.h"

namespace platform {

namespace {

Ref<EventSystem> currentSystem;

// The first live component taking H, from `go` upwards.
template <class H>
H* FindHandler(GameObject* go, GameObject** owner = nullptr) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<H*>(c.get())) {
                // The owner is written only when a handler is found, so callers set it to null
                // beforehand.
                if (owner) *owner = t->gameObject();
                return h;
            }
        }
    }
    return nullptr;
}

GameObject* HandlerObject(GameObject* go, bool (*takes)(Component*)) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject()->components()) {
            if (c->isActiveAndEnabled() && takes(c.get())) return t->gameObject();
        }
    }
    return nullptr;
}

// Sends an event to every taker on `go` itself (the object found for it before), in component
// order: a button that also repeats while held hears the press in both its parts. The takers are
// listed first, so that one adding or removing components does not disturb the walk.
template <class H, class F>
void Send(const Ref<GameObject>& go, F&& f) {
    GameObject* target = go.Get();
    if (!target) return;
    std::vector<Ref<Component>> takers;
    for (const auto& c : target->components()) {
        if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) takers.emplace_back(c.get());
    }
    // An earlier taker may have destroyed or disabled a later one, so each is checked again just
    // before its call.
    for (const Ref<Component>& taker : takers) {
        Component* c = taker.Get();
        if (c && c->isActiveAndEnabled()) f(*dynamic_cast<H*>(c));
    }
}

}  // namespace

EventSystem* EventSystem::current() {
    return currentSystem.Get();
}

GameObject* EventSystem::currentSelectedGameObject() const {
    return selected_.Get();
}

void EventSystem::OnEnable() {
    currentSystem = this;
    // The callback holds a Ref instead of a bare pointer, so it does nothing if the system is gone
    // when it runs.
    Ref<EventSystem> self(this);
    systemId_ = Engine::Get().AddSystem(SystemPhase::Input, [self] {
        if (EventSystem* es = self.Get(); es && es->isActiveAndEnabled()) es->Process(Input::touches());
    });
}

void EventSystem::OnDisable() {
    if (systemId_) Engine::Get().RemoveSystem(systemId_);
    systemId_ = 0;
    // Another system may have been enabled since and become the current one; it must not be
    // cleared here.
    if (currentSystem.Get() == this) currentSystem.Reset();
    pointers_.clear();
    overThisFrame_.clear();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (selected_.Get() == go) return;
    Ref<GameObject> previous = selected_;
    // The new selection is stored before the old field ends its edit, so code run by that sees the
    // new state, and selecting the same object again returns at once.
    selected_ = go;
    if (GameObject* old = previous.Get()) {
        if (auto* field = old->GetComponent<InputField>()) field->DeactivateInputField();
    }
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPosition) const {
    std::vector<RaycastResult> hits;
    WidgetTree::Walk([&](const WidgetVisit& v) {
        if (!v.graphic->raycastTarget || !v.blocksRaycasts) return;
        // Every graphic is tested in the units of its own canvas, since canvases may differ in
        // scale and margins.
        Vector2 p = v.canvas->ScreenToCanvas(screenPosition);
        if (!v.rect.Contains(p) || (v.clipped && !v.clip.Contains(p))) return;
        hits.push_back(
            {Ref<Graphic>(v.graphic), Ref<GameObject>(v.graphic->gameObject()), Ref<Canvas>(v.canvas), p});
    });
    // The walk yields what is drawn later after what it covers; reversing puts the topmost hit
    // first, where callers take it with front().
    std::reverse(hits.begin(), hits.end());
    return hits;
}

GameObject* EventSystem::PressTaker(GameObject* go) {
    GameObject* press = nullptr;
    FindHandler<IPointerDownHandler>(go, &press);
    // Click takers count only if nothing up the whole chain takes pointer-down, so a pointer-down
    // taker further up wins over a nearer object that takes clicks alone.
    if (!press) FindHandler<IPointerClickHandler>(go, &press);
    return press;
}

EventSystem::Landing EventSystem::LandingAt(Vector2 screenPosition) const {
    auto hits = RaycastAll(screenPosition);
    if (hits.empty()) return {};
    GameObject* hit = hits.front().gameObject.Get();
    return {Ref<GameObject>(hit), Ref<GameObject>(PressTaker(hit))};
}

// A finger without a touch in this frame has no entry and gives false.
bool EventSystem::IsPointerOverGameObject(int fingerId) const {
    auto it = overThisFrame_.find(fingerId);
    return it != overThisFrame_.end() && it->second;
}

bool EventSystem::IsPointerOverGameObject() const {
    for (const auto& [id, over] : overThisFrame_) {
        if (over) return true;
    }
    return false;
}

void EventSystem::Process(const std::vector<Touch>& touches) {
    overThisFrame_.clear();
    // Any handler called below may destroy this system, so this reference is tested before members
    // are used again.
    Ref<EventSystem> self(this);
    for (const Touch& touch : touches) {
        if (!self) return;
        PointerState& state = pointers_[touch.fingerId];
        if (touch.phase == TouchPhase::Began) {
            PressBegan(state, touch);
        } else if (state.pressed) {
            PressMoved(state, touch);
        }
        if (!self) return;
        // Cast after the press or move handlers, so the answer reflects what they changed. It
        // comes before the release, so a finger lifted in this frame still counts as over the
        // interface.
        auto hits = RaycastAll(touch.position);
        overThisFrame_[touch.fingerId] = !hits.empty();
        if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
            // Looked up anew because a handler may have disabled the system and emptied the map;
            // the fresh entry then has pressed false and no release is sent.
            if (pointers_[touch.fingerId].pressed) PressEnded(pointers_[touch.fingerId], touch);
            if (!self) return;
            pointers_.erase(touch.fingerId);
        }
    }
    // A finger that vanished without ending (input reset) is released without a click.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        bool present = false;
        for (const Touch& t : touches)
            present = present || t.fingerId == it->first;
        if (present) {
            ++it;
            continue;
        }
        Touch lost;
        lost.fingerId = it->first;
        lost.phase = TouchPhase::Canceled;
        lost.position = it->second.data.position;
        // The state is copied and its entry erased before the release handlers run, so they no
        // longer find this finger in the map.
        PointerState state = it->second;
        it = pointers_.erase(it);
        if (state.pressed) PressEnded(state, lost);
        if (!self) return;
    }
    ProcessKeyboard();
}

void EventSystem::PressBegan(PointerState& state, const Touch& touch) {
    state = {};
    PointerEventData& d = state.data;
    d.pointerId = touch.fingerId;
    d.position = d.pressPosition = touch.position;
    d.clickCount = touch.tapCount;
    auto hits = RaycastAll(touch.position);
    GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject.Get();
    d.pointerEnter = hit;
    d.canvasPosition = hits.empty() ? Vector2{} : hits.front().canvasPosition;
    if (hit) state.canvas = hits.front().canvas;

    // Touching anything but the selected widget ends its selection (an input field's edit).
    GameObject* selectable =
        HandlerObject(hit, [](Component* c) { return dynamic_cast<Selectable*>(c) != nullptr; });
    if (selected_ && selected_.Get() != selectable) SetSelectedGameObject(nullptr);
    // With no hit, pressed stays false: this finger's later moves and release reach no widget,
    // even if it slides onto one.
    if (!hit) return;

    GameObject* press = PressTaker(hit);
    GameObject* drag = nullptr;
    FindHandler<IDragHandler>(hit, &drag);
    d.pointerPress = press;
    d.pointerDrag = drag;
    d.eligibleForClick = true;
    state.pressed = true;
    // The drag taker hears of the press before any movement is measured, and gets the same event
    // data whose useDragThreshold PressMoved reads.
    if (d.pointerDrag)
        Send<IInitializePotentialDragHandler>(d.pointerDrag,
                                              [&](auto& h) { h.OnInitializePotentialDrag(d); });
    if (d.pointerPress) Send<IPointerDownHandler>(d.pointerPress, [&](auto& h) { h.OnPointerDown(d); });
}

void EventSystem::PressMoved(PointerState& state, const Touch& touch) {
    PointerEventData& d = state.data;
    Vector2 previousCanvas = d.canvasPosition;
    d.delta = touch.position - d.position;
    d.position = touch.position;
    if (Canvas* c = state.canvas.Get()) d.canvasPosition = c->ScreenToCanvas(touch.position);
    d.canvasDelta = d.canvasPosition - previousCanvas;
    if (!d.pointerDrag) return;
    if (!d.dragging) {
        // Distance is measured from the press point in canvas units, so the threshold scales with
        // the screen: at 1.5 pixels per unit, a threshold of 10 takes 15 pixels. Several small
        // moves therefore add up if they lead away from the press.
        Vector2 pressCanvas = state.canvas ? state.canvas->ScreenToCanvas(d.pressPosition) : d.pressPosition;
        bool past = !d.useDragThreshold || Vector2::Distance(pressCanvas, d.canvasPosition) >= dragThreshold;
        if (!past) return;
        // Sent before the flag is set, so handlers of begin-drag still see dragging as false.
        Send<IBeginDragHandler>(d.pointerDrag, [&](auto& h) { h.OnBeginDrag(d); });
        d.dragging = true;
        // A press taken by something else than the drag is released without a click.
        if (d.pointerPress && d.pointerPress.Get() != d.pointerDrag.Get()) {
            Send<IPointerUpHandler>(d.pointerPress, [&](auto& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            // Clearing the press keeps PressEnded from sending a second pointer-up. When one
            // object takes both press and drag, this branch is skipped and its press stays.
            d.pointerPress.Reset();
        }
    }
    // The move that starts a drag also delivers its first OnDrag. A finger resting in place has a
    // zero delta and sends nothing.
    if (d.dragging && (d.delta.x != 0 || d.delta.y != 0))
        Send<IDragHandler>(d.pointerDrag, [&](auto& h) { h.OnDrag(d); });
}

// Release runs in a fixed order: pointer-up, then a possible click, then end-drag. A cancelled
// touch gets the first and last but never the click.
void EventSystem::PressEnded(PointerState& state, const Touch& touch) {
    PointerEventData& d = state.data;
    if (touch.position != d.position) PressMoved(state, touch);
    Ref<GameObject> press = d.pointerPress;
    if (press) Send<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(d); });
    if (press && d.eligibleForClick && touch.phase == TouchPhase::Ended) {
        // The click needs the release point to lead to the pressed object again, not to the same
        // graphic: pressing a button's label and releasing on its background still clicks, as both
        // lead up to the button. The cast is repeated because pointer-up handlers may have changed
        // the interface.
        auto hits = RaycastAll(touch.position);
        GameObject* clickTaker = nullptr;
        if (!hits.empty()) FindHandler<IPointerClickHandler>(hits.front().gameObject.Get(), &clickTaker);
        if (clickTaker && clickTaker == press.Get())
            Send<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(d); });
    }
    if (d.dragging && d.pointerDrag) Send<IEndDragHandler>(d.pointerDrag, [&](auto& h) { h.OnEndDrag(d); });
    d.dragging = false;
    state.pressed = false;
}

void EventSystem::ProcessKeyboard() {
    GameObject* go = selected_.Get();
    auto* field = go ? go->GetComponent<InputField>() : nullptr;
    if (!field || !field->isFocused()) return;
    // Text or a key may lead to the field being destroyed, so the reference is tested before each
    // further key. Typed text goes in ahead of Backspace, Return and Escape from the same frame.
    Ref<InputField> ref(field);
    field->ProcessTextInput(Input::inputString());
    if (ref && Input::GetKeyDown(KeyCode::Backspace)) ref->ProcessKey(KeyCode::Backspace);
    if (ref && Input::GetKeyDown(KeyCode::Return)) ref->ProcessKey(KeyCode::Return);
    if (ref && Input::GetKeyDown(KeyCode::Escape)) ref->ProcessKey(KeyCode::Escape);
}

}  // namespace platform
