// `expect`: checks what is shown or logged now, without waiting.
#include "platform/host/AutomationVerb.h"

namespace platform::verbs {

// Called by Expect alone, after the word "piece" has been read.
std::optional<AutomationResult> Piece(AutomationDriver& d, AutomationArgs& args);  // AutomationVerbsScene.cpp

std::optional<AutomationResult> Expect(AutomationDriver& d, AutomationArgs& args) {
    std::string_view what = args.Word();
    if (what == "visible" || what == "hidden") {
        std::string_view path = args.Word();
        if (path.empty() || !args.Empty()) return std::nullopt;
        // One driver call serves both words; the flag says which state is wanted.
        return d.ExpectVisible(path, what == "visible");
    }
    if (what == "text") {
        std::string_view path = args.Word();
        if (path.empty()) return std::nullopt;
        // An empty text is passed on here, whereas log and sound need one, so "expect text PATH"
        // is a complete command.
        return d.ExpectText(path, args.Text());
    }
    if (what == "log") {
        std::string text = args.Text();
        if (text.empty()) return std::nullopt;
        return d.ExpectLog(text);
    }
    if (what == "piece") return Piece(d, args);
    if (what == "sound" || what == "no") {
        // The second word is read only after "no". "expect no sound click" therefore goes on with
        // the clip "click", and since what is still "no", the flag below is false and asks for the
        // sound's absence.
        if (what == "no" && args.Word() != "sound") return std::nullopt;
        std::string clip = args.Text();
        if (clip.empty()) return std::nullopt;
        return d.ExpectSound(clip, what == "sound");
    }
    return std::nullopt;
}

}  // namespace platform::verbs
