/*
 * Keeps the command table of the script language and finds a command in it by name. Each row ties
 * a name and its help texts to a function declared here and defined in another file, so a lookup
 * gives the caller both the function to run and the usage to show when that function returns no
 * result. The table is a constant in static storage: nothing changes it at run time, and the span
 * and pointers handed out stay valid as long as the program runs.
 */
#include "platform/host/AutomationVerb.h"

namespace platform {

namespace verbs {
using Fn = std::optional<AutomationResult>(AutomationDriver&, AutomationArgs&);
// Fn is a function type, so this one line declares eight functions with the same parameters and
// result. A definition whose parameters differ would be a separate overload, and the table's
// reference to the one declared here would fail at link time.
Fn Tap, Hold, Type, Toggle, Slider, Drag, Scroll, Touch;  // AutomationVerbsInput.cpp
Fn Dialog, Pick, Camera, Room;                            // AutomationVerbsDevice.cpp
Fn Frames, Wait;                                          // AutomationVerbsTime.cpp
Fn Until;                                                 // AutomationVerbsUntil.cpp
Fn Expect;                                                // AutomationVerbsExpect.cpp
Fn Dump, Screenshot;                                      // AutomationVerbsCapture.cpp
Fn Mouse, Wheel, Key;                                     // AutomationVerbsMouse.cpp
Fn Social;                                                // AutomationVerbsSocial.cpp
// Piece and DumpScene in the same file have no row in the table and so no declaration here; expect
// and dump declare them for themselves and call them.
Fn Place;                                                 // AutomationVerbsScene.cpp
}  // namespace verbs

namespace {

// clang-format off
constexpr AutomationVerb kVerbs[] = {
    {"tap", "tap PATH", "touch the widget's centre with a finger of its own (fails when something covers it)", verbs::Tap},
    {"hold", "hold PATH SECONDS", "press the widget as tap does, keep the finger on it for the seconds, lift it", verbs::Hold},
    {"type", "type PATH TEXT", "tap the field, replace its text by typing TEXT, end the edit", verbs::Type},
    {"toggle", "toggle PATH on|off", "set a toggle as a tap would", verbs::Toggle},
    {"slider", "slider PATH VALUE", "set a slider's value", verbs::Slider},
    {"drag", "drag PATH DX DY [SECONDS]", "drag from the widget's centre by DX, DY pixels (0.25 s by default)", verbs::Drag},
    {"scroll", "scroll PATH", "drag the list the widget is in, as a finger would, until the widget is in view and a tap would reach it", verbs::Scroll},
    {"touch", "touch down|move ID X Y\ntouch up ID", "a raw finger at screen pixels (y up); several IDs make a gesture", verbs::Touch},
    {"mouse", "mouse down|up left|right|middle X Y|OBJECT\nmouse move left|right|middle|none X Y|OBJECT [SECONDS]", "the desktop mouse at screen pixels or pointing at an object (a widget, or a scene object as the main camera sees it); a move glides there (0.25 s by default) with the named button held, feeding the mouse axes", verbs::Mouse},
    {"wheel", "wheel STEPS", "turn the mouse wheel (positive away from the user) for one frame", verbs::Wheel},
    {"key", "key KEY [down|up]", "press a key for one frame (a letter, digit, space, escape, return, tab, up, down, left, right, shift, ctrl, alt, f1..f12), or hold it down or let it go", verbs::Key},
    {"dialog", "dialog LABEL", "press the button of the topmost dialog", verbs::Dialog},
    {"pick", "pick FILE", "answer the open camera or gallery request with a picture file", verbs::Pick},
    {"frames", "frames N", "run N frames", verbs::Frames},
    {"wait", "wait SECONDS", "run frames for that long", verbs::Wait},
    {"until", "until visible|hidden PATH [TIMEOUT]\nuntil text PATH TEXT [TIMEOUT]\nuntil log|toast|dialog TEXT [TIMEOUT]\nuntil sound CLIP [TIMEOUT]", "run frames until it holds (a sound: heard, playing above volume 0); fail after TIMEOUT seconds (10 by default)", verbs::Until},
    {"expect", "expect visible|hidden PATH\nexpect text PATH TEXT\nexpect log TEXT\nexpect sound CLIP\nexpect no sound CLIP\nexpect piece MODEL_ID X Y Z [TOLERANCE]", "check it holds now (a piece: one of that model stands within TOLERANCE metres, 0.01 by default)", verbs::Expect},
    {"dump", "dump FILE\ndump scene [FILE]", "write the widget tree as JSON (password fields masked), or the pieces in the AR room (model, position, angles; to the output without FILE)", verbs::Dump},
    {"screenshot", "screenshot FILE", "write the screen as PNG", verbs::Screenshot},
    {"camera", "camera pose X Y Z YAW PITCH\ncamera look X Y Z\ncamera turn DYAW DPITCH [SECONDS]", "move the AR camera (metres, degrees), turn it towards a point, or turn it by angles evenly over the seconds, a frame at a time (0.25 s by default; a fast sweep: camera turn 720 0 4)", verbs::Camera},
    {"place", "place MODEL_ID X Z [YAW]", "stand a piece of a model the app has loaded (its catalogue item was tapped once) on the floor at X, Z metres, turned YAW degrees", verbs::Place},
    {"room", "room light LEVEL", "dim or brighten the AR room's light: 1 as the room has it, 0 dark (up to 4)", verbs::Room},
    {"social", "social fail-next [MESSAGE]", "make the next request to the sharing stand-in fail (a share then reaches no outbox)", verbs::Social},
};
// clang-format on

}  // namespace

std::span<const AutomationVerb> AutomationVerbs() {
    // The span takes its length from the array, so a new row is counted without a change here.
    return kVerbs;
}

// Compares whole names, and case counts: "tap" finds the first row, while "Tap" and "ta" find
// none. The search stops at the first match, so a second row with the same name would never be
// reached.
const AutomationVerb* FindAutomationVerb(std::string_view name) {
    // The loop variable has to be a reference, because its address is returned; a copy would be
    // gone once the loop ends.
    for (const AutomationVerb& verb : kVerbs)
        if (verb.name == name) return &verb;
    // An empty name ends up here too, as no row has one, so a caller checks for null before it
    // uses the row.
    return nullptr;
}

}  // namespace platform
