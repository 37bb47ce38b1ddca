/*
 * Operates a running engine as a user would: it finds objects by path, puts touches and text into
 * the input state, runs frames so that the app reacts, and checks what is shown, played or logged.
 * Input goes in before Step, which runs one frame and, without a test clock, paces it. The Until
 * calls poll a check between frames through WaitFor; the Expect calls check once. A frame may
 * destroy objects, so widgets needed after one are held in a Ref. Device, scene, camera and
 * screenshot support are optional, and a step that needs a missing one fails with a reason.
 */
#include "platform/host/AutomationDriver.h"

#include <iomanip>
#include <sstream>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/device/AutomationDeviceHooks.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputState.h"
#include "platform/engine/MemoryLogSink.h"
#include "platform/engine/Time.h"
#include "platform/host/AutomationCameraHooks.h"
#include "platform/host/AutomationSceneHooks.h"
#include "platform/social/SocialService.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/CanvasGroup.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/RectMask.h"
#include "platform/widgets/RectTransform.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"

namespace platform {

namespace {

// Driver taps and drags use a finger of their own, so that they never end a script's touches.
constexpr int kDriverFinger = 90;

// Empty parts are dropped, so "/Panel//OK/" gives {"Panel", "OK"}, and an empty path or one of
// slashes alone gives no parts. Setting start one past the final slash position is what ends the
// loop.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) parts.emplace_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Compares whole names from the object upwards, so a path may leave out its leading parents:
// "Panel/OK" matches Canvas/Panel/OK but not Canvas/Panel/Box/OK. A path longer than the chain of
// parents runs into the null parent and fails.
bool PathEndsWith(const GameObject* go, const std::vector<std::string>& parts) {
    const Transform* t = go->transform();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!t || t->gameObject()->name != *it) return false;
        t = t->parent();
    }
    return true;
}

// Adds a parent before its children and siblings in order, which decides the match that Find
// prefers. Inactive objects are collected too, since callers need them to explain why something is
// hidden.
void Collect(GameObject* go, const std::vector<std::string>& parts, std::vector<GameObject*>& out) {
    if (PathEndsWith(go, parts)) out.push_back(go);
    for (int i = 0; i < go->transform()->childCount(); ++i)
        Collect(go->transform()->GetChild(i)->gameObject(), parts, out);
}

Canvas* RootCanvasOf(const GameObject* go) {
    Canvas* found = nullptr;
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        // Overwriting found on the way up leaves the outermost canvas, so nested canvases don't
        // end the search.
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    }
    return found;
}

// The object's rectangle is in canvas units while touches are in screen units, so its centre goes
// through the root canvas. Fails for an object with no canvas above it or no rectangle; out is
// then left alone.
bool ScreenCentre(const GameObject* go, Vector2& out) {
    Rect r;
    Canvas* canvas = RootCanvasOf(go);
    if (!canvas || !RectTransform::TryGetCanvasRect(go, r)) return false;
    out = canvas->CanvasToScreen(r.center());
    return true;
}

// True for the same object or for an ancestor and descendant in either order; siblings are not
// related.
bool Related(const GameObject* a, const GameObject* b) {
    return a == b || a->transform()->IsChildOf(b->transform()) || b->transform()->IsChildOf(a->transform());
}

// The masked object whose rectangle leaves `screen` outside, when the target's own rectangle lies
// in a subtree that a RectMask clips there.
GameObject* ClippingMask(const GameObject* target, Vector2 screen) {
    Canvas* canvas = RootCanvasOf(target);
    if (!canvas) return nullptr;
    const Vector2 p = canvas->ScreenToCanvas(screen);
    // Starts at the parent, so a mask on the target itself doesn't count, and reports the nearest
    // enabled mask that leaves the point out.
    for (const Transform* t = target->transform()->parent(); t; t = t->parent()) {
        GameObject* go = t->gameObject();
        auto* mask = go->GetComponent<RectMask>();
        Rect r;
        if (mask && mask->isActiveAndEnabled() && RectTransform::TryGetCanvasRect(go, r) && !r.Contains(p))
            return go;
    }
    return nullptr;
}

// For messages only: quotes inside the text are not escaped.
std::string Quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    out.append(s);
    out.push_back('"');
    return out;
}

// Stream formatting keeps the number short: 10 becomes "10 s" and 1.5 becomes "1.5 s".
std::string Seconds(double s) {
    std::ostringstream o;
    o << s << " s";
    return o.str();
}

// Why an object is not visible, for failure messages.
std::string Visibility(const GameObject* go) {
    if (!go->ActiveInHierarchy()) {
        // Looks for the nearest object that is itself switched off, because the one asked about
        // may only be hidden by a parent. That parent is then named by its full path.
        for (const Transform* t = go->transform(); t; t = t->parent()) {
            if (!t->gameObject()->activeSelf()) {
                return t->gameObject() == go
                           ? "inactive"
                           : "inactive (" + AutomationDriver::PathOf(t->gameObject()) + " is inactive)";
            }
        }
        return "inactive";
    }
    float alpha = CanvasGroup::EffectiveAlpha(go);
    if (alpha <= 0) return "active but transparent (group opacity 0)";
    std::ostringstream o;
    o << "visible (opacity " << alpha << ")";
    return o.str();
}

}  // namespace

// The sink registered here is the one that ExpectLog and UntilLog search. The destructor must
// remove the same one, so log_ is not to be replaced in between.
AutomationDriver::AutomationDriver(Engine& engine)
    : engine_(engine), log_(std::make_shared<MemoryLogSink>()) {
    Debug::AddSink(log_);
}

AutomationDriver::~AutomationDriver() {
    Debug::RemoveSink(log_);
}

// Every frame the driver runs goes through here. With a test clock, frames follow each other
// without sleeping; otherwise they are held to the target rate, or to 60 per second if none is
// set.
void AutomationDriver::Step() {
    if (!engine_.usesTestClock()) {
        using Clock = std::chrono::steady_clock;
        int fps = Application::targetFrameRate();
        if (fps <= 0) fps = 60;
        double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
        if (nextFrameAt_ > now)
            std::this_thread::sleep_for(std::chrono::duration<double>(nextFrameAt_ - now));
        // Counting from the planned time keeps sleep inaccuracies from adding up, and counting
        // from now after a slow frame avoids a burst of catch-up frames. At 50 fps, a frame due at
        // 10.00 but reached at 10.05 puts the next one at 10.07.
        nextFrameAt_ = std::max(nextFrameAt_, now) + 1.0 / fps;
    }
    engine_.RunFrame();
}

// Joins the names from the root down, as in "Canvas/Panel/OK". Names aren't unique, so the path
// may match several objects when it is given back to FindAll.
std::string AutomationDriver::PathOf(const GameObject* go) {
    std::vector<const GameObject*> chain;
    for (const Transform* t = go->transform(); t; t = t->parent())
        chain.push_back(t->gameObject());
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += "/";
        path += (*it)->name;
    }
    return path;
}

std::vector<GameObject*> AutomationDriver::FindAll(std::string_view path) const {
    std::vector<GameObject*> out;
    auto parts = SplitPath(path);
    // With no parts, PathEndsWith would accept every object, so an empty path must stop here.
    if (parts.empty()) return out;
    for (GameObject* root : engine_.AllRoots())
        Collect(root, parts, out);
    return out;
}

// Prefers the first visible match, since the same path may also fit hidden copies. If none is
// visible the first match is returned all the same, so that callers can say why it can't be used;
// null means that nothing matched.
GameObject* AutomationDriver::Find(std::string_view path) const {
    auto all = FindAll(path);
    for (GameObject* go : all) {
        if (IsVisible(go)) return go;
    }
    return all.empty() ? nullptr : all.front();
}

bool AutomationDriver::IsVisible(const GameObject* go) {
    return go && go->ActiveInHierarchy() && CanvasGroup::EffectiveAlpha(go) > 0.0f;
}

bool AutomationDriver::TryGetText(const GameObject* go, std::string& out) {
    if (!go) return false;
    // The input field comes first so that its value is read rather than a Text elsewhere on the
    // object or below it.
    if (auto* field = go->GetComponent<InputField>()) {
        out = field->text();
        return true;
    }
    if (auto* text = go->GetComponent<Text>()) {
        out = text->plainText();
        return true;
    }
    // Covers widgets whose label sits on a child. The flag is true only when the object itself is
    // not active in the hierarchy, so that the label of a hidden widget can still be asked for.
    if (auto* text = go->GetComponentInChildren<Text>(!go->ActiveInHierarchy())) {
        out = text->plainText();
        return true;
    }
    return false;
}

// Settles where to touch and whether the touch would arrive, without sending anything. The tests
// run from the plainest cause to the most involved, so that the message names the first thing that
// stands in the way. centre is meaningful only on a pass.
AutomationResult AutomationDriver::TouchPoint(GameObject* target, std::string_view path,
                                              Vector2& centre) const {
    if (!IsVisible(target)) return AutomationResult::Fail(std::string(path) + " is " + Visibility(target));
    if (!ScreenCentre(target, centre))
        return AutomationResult::Fail(std::string(path) +
                                      " is not on a canvas: it has no rectangle to touch");
    EventSystem* events = EventSystem::current();
    if (!events) return AutomationResult::Fail("no event system routes touches in this scene");
    // Where the routing itself would put the touch (masks, groups and covers included), and
    // whether its press reaches what a press on the target goes to.
    const EventSystem::Landing landing = events->LandingAt(centre);
    GameObject* top = landing.hit.Get();
    GameObject* taker = EventSystem::PressTaker(target);
    // If the target has something that takes its press, the landing must lead to that same object.
    // Otherwise it is enough to hit the target, one of its parents or one of its children, such as
    // an icon lying on it.
    if (top && (taker ? landing.press.Get() == taker : Related(top, target))) return AutomationResult::Pass();
    // Asked before the two general failures: a clipped target would also look uncaught or covered,
    // but only this message tells the script to scroll.
    if (GameObject* mask = ClippingMask(target, centre))
        return AutomationResult::Fail(std::string(path) +
                                      " is clipped: its centre lies outside the mask of " + PathOf(mask) +
                                      " (scroll it into view: scroll " + std::string(path) + ")");
    if (!top)
        return AutomationResult::Fail("nothing catches touches at the centre of " + std::string(path) +
                                      " (no touch target there, or a group lets touches through)");
    return AutomationResult::Fail(std::string(path) + " is covered: a touch at its centre lands on " +
                                  PathOf(top));
}

// Press and release each get a frame of their own, so that the app sees the finger down before it
// sees it lifted. The target isn't used after the first Step, as the press may destroy it.
AutomationResult AutomationDriver::TapObject(GameObject* target, std::string_view path) {
    Vector2 centre;
    if (AutomationResult point = TouchPoint(target, path, centre); !point.ok) return point;
    Input::State().TouchDown(kDriverFinger, centre);
    Step();
    Input::State().TouchUp(kDriverFinger);
    Step();
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::Hold(std::string_view path, double seconds) {
    GameObject* target = Find(path);
    if (!target) return AutomationResult::Fail("no object matches " + std::string(path));
    Vector2 centre;
    if (AutomationResult point = TouchPoint(target, path, centre); !point.ok) return point;
    Input::State().TouchDown(kDriverFinger, centre);
    Step();
    // The wait comes on top of the press frame: holding for 1 s with frames of 0.1 s keeps the
    // finger down for eleven frames. The release below follows whatever the wait returns, so the
    // finger is never left down.
    AutomationResult held = Wait(seconds);
    Input::State().TouchUp(kDriverFinger);
    Step();
    return held;
}

AutomationResult AutomationDriver::Tap(std::string_view path) {
    GameObject* target = Find(path);
    if (!target) return AutomationResult::Fail("no object matches " + std::string(path));
    return TapObject(target, path);
}

// Replaces the field's content the way a user would: tap for focus, clear, type, leave the field.
// Each stage relies on the one before it, and the field is checked again after the frames that
// could remove it.
AutomationResult AutomationDriver::Type(std::string_view path, std::string_view text) {
    GameObject* target = Find(path);
    if (!target) return AutomationResult::Fail("no object matches " + std::string(path));
    auto* field = target->GetComponent<InputField>();
    // Lets the path name a container that holds the field.
    if (!field) field = target->GetComponentInChildren<InputField>();
    if (!field) return AutomationResult::Fail(std::string(path) + " is not a text field");
    // The tap runs two frames in which the app may destroy the field; the Ref can then be tested,
    // where the raw pointer would dangle.
    Ref<InputField> ref(field);
    // Taps the field's own object, which may be a child of the target, but reports failures under
    // the path that the script wrote.
    if (AutomationResult tapped = TapObject(field->gameObject(), path); !tapped.ok) return tapped;
    if (!ref) return AutomationResult::Fail(std::string(path) + " went away when touched");
    if (!ref->isFocused())
        return AutomationResult::Fail(std::string(path) + " took no focus when touched (not interactable)");
    // Clears only after focus is confirmed, so a field that refuses the tap keeps its text.
    // Without this the new text would meet the old.
    ref->SetText("");
    Input::State().AddText(text);
    Step();
    // The typing frame may have removed the field, hence the second test. Leaving the field before
    // the last frame gives the app that frame to react to the finished edit.
    if (ref) ref->DeactivateInputField();
    Step();
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::SetToggle(std::string_view path, bool on) {
    GameObject* target = Find(path);
    if (!target) return AutomationResult::Fail("no object matches " + std::string(path));
    auto* toggle = target->GetComponent<Toggle>();
    if (!toggle) return AutomationResult::Fail(std::string(path) + " is not a toggle");
    Ref<Toggle> ref(toggle);
    // A tap would flip a toggle that is already right, so only a frame is run.
    if (toggle->isOn() == on) return Frames(1);
    if (AutomationResult tapped = TapObject(target, path); !tapped.ok) return tapped;
    if (!ref) return AutomationResult::Fail(std::string(path) + " went away when touched");
    // The tap arriving doesn't prove that the state changed, so it is read back. The reason added
    // is a blocked toggle first; then, when switching off failed, a group that keeps one on; a
    // failed switch-on gets none.
    if (ref->isOn() != on) {
        std::string why = !ref->IsInteractable() ? " (not interactable)"
                          : on                   ? ""
                                                 : " (its group keeps one toggle on)";
        return AutomationResult::Fail(std::string(path) + " is still " + (on ? "off" : "on") +
                                      " after a tap" + why);
    }
    return AutomationResult::Pass();
}

// Sets the value directly instead of dragging the handle. No touch is routed, so the visibility
// and interactability that a user would need are checked by hand.
AutomationResult AutomationDriver::SetSlider(std::string_view path, float value) {
    GameObject* target = Find(path);
    if (!target) return AutomationResult::Fail("no object matches " + std::string(path));
    auto* slider = target->GetComponent<Slider>();
    if (!slider) return AutomationResult::Fail(std::string(path) + " is not a slider");
    if (!IsVisible(target)) return AutomationResult::Fail(std::string(path) + " is " + Visibility(target));
    if (!slider->IsInteractable()) return AutomationResult::Fail(std::string(path) + " is not interactable");
    slider->SetValue(value);
    return Frames(1);
}

// Moves the finger in a straight line from the target's centre by (dx, dy) in screen units. Only
// visibility and a rectangle are required; unlike a tap, it doesn't ask where the press will land.
AutomationResult AutomationDriver::Drag(std::string_view path, float dx, float dy, double seconds) {
    GameObject* target = Find(path);
    if (!target) return AutomationResult::Fail("no object matches " + std::string(path));
    if (!IsVisible(target)) return AutomationResult::Fail(std::string(path) + " is " + Visibility(target));
    Vector2 start;
    if (!ScreenCentre(target, start))
        return AutomationResult::Fail(std::string(path) +
                                      " is not on a canvas: it has no rectangle to touch");
    double frame = engine_.usesTestClock() ? engine_.frameDuration() : 1.0 / 60.0;
    // One move per frame: 0.5 s at 1/60 s per frame gives 30 moves. At least one is kept, so a
    // drag of 0 seconds still covers the whole distance in a single frame.
    int steps = std::max(1, static_cast<int>(std::lround(seconds / frame)));
    Input::State().TouchDown(kDriverFinger, start);
    Step();
    for (int i = 1; i <= steps; ++i) {
        // Each position is worked out from the start rather than from the previous one, so
        // rounding doesn't pile up and the last move has t = 1. With dx = 100 and 4 steps, the
        // offsets are 25, 50, 75 and 100.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Input::State().TouchMove(kDriverFinger, {start.x + dx * t, start.y + dy * t});
        Step();
    }
    Input::State().TouchUp(kDriverFinger);
    Step();
    return AutomationResult::Pass();
}

// The three raw touch calls send one event and run one frame, with no check of what lies under the
// point. A finger stays down between calls until its TouchUp, so several ids can be combined into
// gestures. An id equal to kDriverFinger would share the finger of the taps and drags.
AutomationResult AutomationDriver::TouchDown(int fingerId, float x, float y) {
    Input::State().TouchDown(fingerId, {x, y});
    Step();
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::TouchMove(int fingerId, float x, float y) {
    Input::State().TouchMove(fingerId, {x, y});
    Step();
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::TouchUp(int fingerId) {
    Input::State().TouchUp(fingerId);
    Step();
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::PressDialogButton(std::string_view label) {
    if (!device_) return AutomationResult::Fail("dialogs need the device service, which is not running here");
    std::string error;
    if (!device_->PressDialogButton(label, error)) {
        // On failure, lists every open dialog with its buttons, for example "Delete?" [Yes, No],
        // so that a wrong label can be told from a missing dialog.
        std::string open;
        for (const auto& d : device_->OpenDialogs()) {
            open += open.empty() ? "" : "; ";
            open += Quote(d.message) + " [";
            for (size_t i = 0; i < d.buttons.size(); ++i)
                open += (i ? ", " : "") + d.buttons[i];
            open += "]";
        }
        return AutomationResult::Fail("no button " + Quote(label) + " on the topmost dialog: " + error +
                                      (open.empty() ? " (no dialog open)" : " (open: " + open + ")"));
    }
    return Frames(1);
}

// Answers the app's request for a picture with this file, then runs a frame so that the app can
// take it up. A refused answer fails before any frame is run.
AutomationResult AutomationDriver::Pick(const std::string& file) {
    if (!device_)
        return AutomationResult::Fail(
            "picking a picture needs the device service, which is not running here");
    std::string error;
    if (!device_->AnswerPick(file, error)) return AutomationResult::Fail("pick " + file + ": " + error);
    return Frames(1);
}

// Letting frames or time pass is done once the app has quit: there is nothing left to run.
// Whether that was expected is for the steps after it to say (see AutomationScript).
AutomationResult AutomationDriver::Frames(int count) {
    // A count of zero or less runs nothing. The quit is tested before each frame, so the frame in
    // which the app quits is the last.
    for (int i = 0; i < count && !Application::isQuitRequested(); ++i)
        Step();
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::Wait(double seconds) {
    // The small allowance stops rounding from costing an extra frame: from time 0, ten frames of
    // 0.1 s can add up to 0.9999999999999999, which must still end a wait of 1 s.
    double end = Time::timeAsDouble() + seconds - 1e-9;
    // The body runs before the test, so even a wait of 0 seconds lets one frame pass.
    do {
        Step();
    } while (!Application::isQuitRequested() && Time::timeAsDouble() < end);
    return AutomationResult::Pass();
}

bool AutomationDriver::appQuit() {
    return Application::isQuitRequested();
}

// Shared loop of the Until calls. done is asked before any frame, so a condition that already
// holds costs no time and a timeout of 0 is a single check. failure is called only at the end, so
// its message describes the state at that moment. The timeout is measured in engine time, not in
// wall time.
AutomationResult AutomationDriver::WaitFor(const std::function<bool()>& done, double timeout,
                                           const std::function<AutomationResult()>& failure) {
    if (done()) return AutomationResult::Pass();
    double end = Time::timeAsDouble() + timeout;
    while (Time::timeAsDouble() < end) {
        Step();
        // Tested before the quit, so a condition met in the very frame in which the app quits
        // still passes.
        if (done()) return AutomationResult::Pass();
        if (Application::isQuitRequested()) {
            AutomationResult r = failure();
            r.message = "the app quit while waiting: " + r.message;
            return r;
        }
    }
    AutomationResult r = failure();
    r.message = "after " + Seconds(timeout) + ": " + r.message;
    return r;
}

// Passes for visible if at least one match is visible, and for hidden only if none is. hadMatch
// says that the path matched earlier, which lets a destroyed object count as hidden; without it an
// unmatched path fails, so a misspelt one can't pass as hidden.
AutomationResult AutomationDriver::CheckVisible(std::string_view path, bool visible, bool hadMatch) const {
    auto all = FindAll(path);
    if (all.empty()) {
        if (!visible && hadMatch) return AutomationResult::Pass();  // it went away
        return AutomationResult::Fail("no object matches " + std::string(path));
    }
    bool any = false;
    for (GameObject* go : all)
        any = any || IsVisible(go);
    if (any == visible) return AutomationResult::Pass();
    // Find prefers a visible match, so when hidden was expected this names an object that is in
    // the way.
    GameObject* shown = Find(path);
    return AutomationResult::Fail("expected " + std::string(path) + (visible ? " visible" : " hidden") +
                                  ", but " + PathOf(shown) + " is " + Visibility(shown));
}

// One match with exactly this text is enough, whether or not it is visible.
AutomationResult AutomationDriver::CheckText(std::string_view path, std::string_view text) const {
    auto all = FindAll(path);
    if (all.empty()) return AutomationResult::Fail("no object matches " + std::string(path));
    std::string found;
    bool any = false;
    for (GameObject* go : all) {
        std::string t;
        if (!TryGetText(go, t)) continue;
        if (t == text) return AutomationResult::Pass();
        // Picks the text for the failure message: the first one found, replaced by that of any
        // later visible match, since that is what a user would see.
        if (!any || IsVisible(go)) found = t;
        any = true;
    }
    if (!any)
        return AutomationResult::Fail(std::string(path) + " shows no text (looked for " + Quote(text) + ")");
    return AutomationResult::Fail("expected " + std::string(path) + " to show " + Quote(text) + ", found " +
                                  Quote(found));
}

AutomationResult AutomationDriver::UntilVisible(std::string_view path, bool visible, double timeout) {
    // Taken once, before any frame runs, because the object may be gone by the time the check is
    // repeated.
    bool hadMatch = !FindAll(path).empty();
    auto done = [&] { return CheckVisible(path, visible, hadMatch).ok; };
    return WaitFor(done, timeout, [&] { return CheckVisible(path, visible, hadMatch); });
}

AutomationResult AutomationDriver::UntilText(std::string_view path, std::string_view text, double timeout) {
    auto done = [&] { return CheckText(path, text).ok; };
    return WaitFor(done, timeout, [&] { return CheckText(path, text); });
}

AutomationResult AutomationDriver::ExpectVisible(std::string_view path, bool visible) const {
    // A single check has no earlier moment to compare with, so a path without a match fails even
    // when hidden was expected.
    return CheckVisible(path, visible, false);
}

AutomationResult AutomationDriver::ExpectText(std::string_view path, std::string_view text) const {
    return CheckText(path, text);
}

// Searches everything the sink holds, not just the latest lines, and quotes the last line on
// failure to show how far the app got.
AutomationResult AutomationDriver::ExpectLog(std::string_view text) const {
    if (log_->Contains(text)) return AutomationResult::Pass();
    auto lines = log_->Lines();
    std::string last = lines.empty() ? "the log is empty" : "the last line is " + Quote(lines.back().text);
    return AutomationResult::Fail("no log line contains " + Quote(text) + "; " + last);
}

namespace {

// A clip playing at volume 0 doesn't count as heard.
bool SoundHeard(const AudioSystem& audio, std::string_view clip) {
    for (const AudioSystem::Playing& p : audio.PlayingNow())
        if (p.clip == clip && p.volume > 0.0f) return true;
    return false;
}

// What plays now and when the clip last played, for a failed sound check.
std::string DescribeSound(const AudioSystem& audio, std::string_view clip) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(2);
    bool playingMuted = false;
    std::vector<std::string> playing;
    for (const AudioSystem::Playing& p : audio.PlayingNow()) {
        // ExpectSound comes here for a missing sound only after SoundHeard found no audible
        // instance, so a match in this list is a muted one.
        if (p.clip == clip) playingMuted = true;
        playing.push_back(Quote(p.clip) + (p.volume > 0.0f ? "" : " (volume 0)"));
    }
    if (playingMuted)
        out << Quote(clip) << " plays at volume 0";
    else
        out << Quote(clip) << " is not playing";
    // Walks the records from the end and stops at the first match, which gives the latest start. A
    // full message reads: "click" is not playing; it last started at 1.20 s and ended at 1.45 s;
    // now (3.00 s) nothing plays.
    for (auto it = audio.records().rbegin(); it != audio.records().rend(); ++it) {
        if (it->clip != clip) continue;
        out << "; it last started at " << it->startTime << " s";
        if (it->endTime)
            out << " and " << (it->stopped ? "was stopped" : "ended") << " at " << *it->endTime << " s";
        break;
    }
    out << "; now (" << Time::timeAsDouble() << " s) ";
    if (playing.empty()) {
        out << "nothing plays";
    } else {
        out << "playing:";
        for (const std::string& p : playing)
            out << " " << p;
    }
    return out.str();
}

}  // namespace

AutomationResult AutomationDriver::ExpectSound(std::string_view clip, bool heard) const {
    const AudioSystem* audio = AudioSystem::Current();
    // Without an audio system the check fails even when silence is expected, so a run without
    // sound can't pass for a quiet one.
    if (!audio) return AutomationResult::Fail("the app has no sound (no AudioSystem)");
    if (SoundHeard(*audio, clip) == heard) return AutomationResult::Pass();
    return AutomationResult::Fail(heard ? DescribeSound(*audio, clip) : Quote(clip) + " is playing");
}

AutomationResult AutomationDriver::UntilSound(std::string_view clip, double timeout) {
    if (!AudioSystem::Current()) return AutomationResult::Fail("the app has no sound (no AudioSystem)");
    auto done = [&] {
        // Looked up again for each check, as the audio system may be replaced or go away while
        // frames run.
        const AudioSystem* audio = AudioSystem::Current();
        return audio && SoundHeard(*audio, clip);
    };
    return WaitFor(done, timeout, [&] { return ExpectSound(clip, true); });
}

// A line logged before the call satisfies this at once, because the whole log is searched.
AutomationResult AutomationDriver::UntilLog(std::string_view text, double timeout) {
    auto done = [&] { return log_->Contains(text); };
    return WaitFor(done, timeout, [&] { return ExpectLog(text); });
}

// Compares the entire text, not a part of it, and gives false when there is no device service.
bool AutomationDriver::ToastShown(std::string_view text) const {
    if (!device_) return false;
    for (const auto& t : device_->CurrentToasts()) {
        if (t == text) return true;
    }
    return false;
}

bool AutomationDriver::DialogShown(std::string_view text) const {
    if (!device_) return false;
    for (const auto& d : device_->OpenDialogs()) {
        // Either the message or the title may match, but it must match in full.
        if (d.message == text || d.title == text) return true;
    }
    return false;
}

AutomationResult AutomationDriver::UntilToast(std::string_view text, double timeout) {
    // Fails at once: without the device ToastShown is false for good, and the wait would only use
    // up the timeout.
    if (!device_) return AutomationResult::Fail("toasts need the device service, which is not running here");
    auto done = [&] { return ToastShown(text); };
    return WaitFor(done, timeout, [&] {
        std::string shown;
        for (const auto& t : device_->CurrentToasts())
            shown += (shown.empty() ? "" : ", ") + Quote(t);
        return AutomationResult::Fail("no toast " + Quote(text) +
                                      " (showing: " + (shown.empty() ? "none" : shown) + ")");
    });
}

AutomationResult AutomationDriver::UntilDialog(std::string_view text, double timeout) {
    if (!device_) return AutomationResult::Fail("dialogs need the device service, which is not running here");
    auto done = [&] { return DialogShown(text); };
    // Lists messages alone, so a dialog awaited by its title shows up here under its message.
    return WaitFor(done, timeout, [&] {
        std::string open;
        for (const auto& d : device_->OpenDialogs())
            open += (open.empty() ? "" : ", ") + Quote(d.message);
        return AutomationResult::Fail("no dialog " + Quote(text) +
                                      " (open: " + (open.empty() ? "none" : open) + ")");
    });
}

namespace {

// Describes an object and, by recursion, everything below it, inactive objects included. Keys keep
// the order in which they are set here, so dumps of the same scene can be compared line by line.
nlohmann::ordered_json NodeJson(const GameObject* go) {
    nlohmann::ordered_json node;
    node["name"] = go->name;
    node["path"] = AutomationDriver::PathOf(go);
    node["active"] = go->activeSelf();
    node["activeInHierarchy"] = go->ActiveInHierarchy();
    node["opacity"] = CanvasGroup::EffectiveAlpha(go);
    node["visible"] = AutomationDriver::IsVisible(go);
    Rect r;
    // In canvas units, not screen pixels, and left out for objects without a rectangle.
    if (RectTransform::TryGetCanvasRect(go, r)) node["rect"] = {r.x, r.y, r.width, r.height};
    // A node gets one widget kind at most, the first that fits, so an object that is both a Toggle
    // and a Button is listed as a Toggle.
    if (auto* field = go->GetComponent<InputField>()) {
        node["widget"] = "InputField";
        node["text"] = field->displayText();  // masked for passwords
        node["interactable"] = field->IsInteractable();
    } else if (auto* toggle = go->GetComponent<Toggle>()) {
        node["widget"] = "Toggle";
        node["isOn"] = toggle->isOn();
        node["interactable"] = toggle->IsInteractable();
    } else if (auto* slider = go->GetComponent<Slider>()) {
        node["widget"] = "Slider";
        node["value"] = slider->value();
        node["interactable"] = slider->IsInteractable();
    } else if (auto* button = go->GetComponent<Button>()) {
        node["widget"] = "Button";
        node["interactable"] = button->IsInteractable();
    } else if (auto* text = go->GetComponent<Text>()) {
        node["widget"] = "Text";
        node["text"] = text->plainText();
    }
    auto children = nlohmann::ordered_json::array();
    for (int i = 0; i < go->transform()->childCount(); ++i)
        children.push_back(NodeJson(go->transform()->GetChild(i)->gameObject()));
    // Leaves carry no "children" key at all, so readers must not expect an empty array.
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

}  // namespace

nlohmann::ordered_json AutomationDriver::DumpTree() const {
    nlohmann::ordered_json doc;
    doc["frame"] = Time::frameCount();
    doc["time"] = Time::timeAsDouble();
    doc["screen"] = {Input::State().screenWidth(), Input::State().screenHeight()};
    auto canvases = nlohmann::ordered_json::array();
    for (Canvas* c : Object::FindObjectsOfType<Canvas>(true)) {
        // Nested canvases already appear inside their root's tree; listing them here too would
        // repeat them.
        if (c->isRootCanvas()) canvases.push_back(NodeJson(c->gameObject()));
    }
    doc["canvases"] = std::move(canvases);
    auto dialogs = nlohmann::ordered_json::array();
    auto toasts = nlohmann::ordered_json::array();
    // Without a device service both lists are still written, as empty arrays, so the document
    // keeps its shape.
    if (device_) {
        for (const auto& d : device_->OpenDialogs())
            dialogs.push_back({{"title", d.title}, {"message", d.message}, {"buttons", d.buttons}});
        for (const auto& t : device_->CurrentToasts())
            toasts.push_back(t);
    }
    doc["dialogs"] = std::move(dialogs);
    doc["toasts"] = std::move(toasts);
    return doc;
}

AutomationResult AutomationDriver::Dump(const std::string& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return AutomationResult::Fail("cannot write " + file);
    out << DumpTree().dump(2) << "\n";
    out.close();
    // Buffered output may only fail when it is flushed, for example on a full disk, so the stream
    // is tested again after closing.
    if (!out) return AutomationResult::Fail("cannot write " + file);
    return AutomationResult::Pass();
}

nlohmann::ordered_json AutomationDriver::SceneJson() const {
    nlohmann::ordered_json pieces = nlohmann::ordered_json::array();
    // Without a scene the loop runs over an empty list and the result is {"pieces": []}; DumpScene
    // turns that case into a failure instead.
    for (const AutomationPiece& piece : scene_ ? scene_->Pieces() : std::vector<AutomationPiece>{}) {
        nlohmann::ordered_json entry;
        entry["modelId"] = piece.modelId;
        entry["position"] = {piece.position[0], piece.position[1], piece.position[2]};
        entry["eulerAngles"] = {piece.eulerAngles[0], piece.eulerAngles[1], piece.eulerAngles[2]};
        pieces.push_back(std::move(entry));
    }
    return {{"pieces", std::move(pieces)}};
}

AutomationResult AutomationDriver::DumpScene(const std::string& file) const {
    if (!scene_) return AutomationResult::Fail("no AR scene is connected to the driver");
    const std::string text = SceneJson().dump(2) + "\n";
    // An empty file name sends the JSON to standard output, flushed at once so that a reader at
    // the other end of a pipe isn't kept waiting.
    if (file.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        return AutomationResult::Pass();
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Covers a failed open as well as a failed write, since the stream stays in its error state
    // through all three calls.
    if (!out) return AutomationResult::Fail("cannot write " + file);
    return AutomationResult::Pass();
}

AutomationResult AutomationDriver::ExpectPiece(std::string_view modelId, float x, float y, float z,
                                               float tolerance) const {
    if (!scene_) return AutomationResult::Fail("no AR scene is connected to the driver");
    std::string seen;
    for (const AutomationPiece& piece : scene_->Pieces()) {
        const float dx = piece.position[0] - x, dy = piece.position[1] - y, dz = piece.position[2] - z;
        // Tolerance is the straight-line distance over all three axes: a piece at (1, 0, 2) is
        // 0.05 from (1.03, 0, 2.04), so it passes with 0.06. One match is enough.
        if (piece.modelId == modelId && std::sqrt(dx * dx + dy * dy + dz * dz) <= tolerance)
            return AutomationResult::Pass();
        char line[256];
        std::snprintf(line, sizeof line, "%s%s at (%.4f, %.4f, %.4f)", seen.empty() ? "" : ", ",
                      piece.modelId.c_str(), piece.position[0], piece.position[1], piece.position[2]);
        // Pieces that don't fit are gathered for the failure message, including those of the right
        // model in the wrong place. snprintf cuts an entry that is longer than the buffer.
        seen += line;
    }
    char wanted[160];
    std::snprintf(wanted, sizeof wanted, " at (%.4f, %.4f, %.4f) within %g", x, y, z, tolerance);
    return AutomationResult::Fail("no piece " + std::string(modelId) + wanted + "; the room holds " +
                                  (seen.empty() ? std::string("nothing") : seen));
}

AutomationResult AutomationDriver::PlacePiece(std::string_view modelId, float x, float z, float yaw) {
    if (!scene_) return AutomationResult::Fail("no AR scene is connected to the driver");
    // Place answers with a reason, and an empty one means success. The frame afterwards lets the
    // app take in the new piece before the next step looks at it.
    if (std::string why = scene_->Place(modelId, x, z, yaw); !why.empty())
        return AutomationResult::Fail("place " + std::string(modelId) + ": " + why);
    Step();
    return AutomationResult::Pass();
}

// Runs no frame of its own, so a step that changes something must have run one before this call.
AutomationResult AutomationDriver::Screenshot(const std::string& file) {
    if (!screenshotter_)
        return AutomationResult::Fail("screenshots need a renderer, and none is available here");
    std::string error;
    if (!screenshotter_(file, error)) return AutomationResult::Fail("screenshot " + file + ": " + error);
    return AutomationResult::Pass();
}

// Passes the message on to the sharing service to make its next request fail, so that a script can
// exercise the app's error handling.
AutomationResult AutomationDriver::SocialFailNext(const std::string& message) {
    SocialService* social = SocialService::Current();
    if (!social) return AutomationResult::Fail("social fail-next: this run has no sharing stand-in");
    social->FailNext(message);
    Step();
    return AutomationResult::Pass();
}

// Places the camera at once, without passing through the poses in between, and runs a frame so
// that the app works from the new view. A refused pose runs no frame.
AutomationResult AutomationDriver::CameraPose(float x, float y, float z, float yaw, float pitch) {
    if (!camera_)
        return AutomationResult::Fail("camera commands need the AR simulator, which is not running here");
    std::string error;
    if (!camera_->SetPose(x, y, z, yaw, pitch, error)) return AutomationResult::Fail("camera pose: " + error);
    return Frames(1);
}

AutomationResult AutomationDriver::CameraLook(float x, float y, float z) {
    if (!camera_)
        return AutomationResult::Fail("camera commands need the AR simulator, which is not running here");
    std::string error;
    if (!camera_->LookAt(x, y, z, error)) return AutomationResult::Fail("camera look: " + error);
    return Frames(1);
}

// Spreads a relative turn over the frames that fit into the given time, so that the app sees
// motion instead of a jump. 90 degrees in 0.5 s at 1/60 s per frame is 30 turns of 3 degrees; a
// time of 0 makes it one turn.
AutomationResult AutomationDriver::CameraTurn(float yaw, float pitch, double seconds) {
    if (!camera_)
        return AutomationResult::Fail("camera commands need the AR simulator, which is not running here");
    const double frame = engine_.usesTestClock() ? engine_.frameDuration() : 1.0 / 60.0;
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / frame)));
    for (int i = 0; i < steps; ++i) {
        std::string error;
        const float share = 1.0f / static_cast<float>(steps);
        // Turns add up, so each frame gets the same share. If one is refused, the camera keeps the
        // part already turned.
        if (!camera_->Turn(yaw * share, pitch * share, error))
            return AutomationResult::Fail("camera turn: " + error);
        Step();
    }
    return AutomationResult::Pass();
}

// Goes through the camera hooks, which also stand for the room the camera looks at, so it needs
// the simulator just as the camera calls do.
AutomationResult AutomationDriver::RoomLight(float level) {
    if (!camera_)
        return AutomationResult::Fail("room commands need the AR simulator, which is not running here");
    std::string error;
    if (!camera_->SetLightLevel(level, error)) return AutomationResult::Fail("room light: " + error);
    return Frames(1);
}

}  // namespace platform
