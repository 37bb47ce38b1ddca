/*
 * Keeps the text of a one-line field and turns typing, Backspace and values set by the program
 * into changes of it. New text from SetText, SetTextWithoutNotify and ProcessTextInput passes
 * through Filter and then Assign, which stores it, refreshes the display and, if asked, notifies
 * listeners. Focus lives in focused_ and is mirrored in the event system's selected object; typing
 * and keys are ignored without it.
 */
#include "platform/widgets/InputField.h"

#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/widgets/EventSystem.h"
#include "platform/widgets/Graphic.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Utf8Text.h"

namespace platform {

// Takes at most `room` accepted code points. Refused ones use up no room, so a room of 2 turns
// "a", a newline and "bc" into "ab". The minus test looks at text_, so a caller that replaces the
// text must empty text_ first.
std::string InputField::Filter(std::string_view utf8, size_t room) const {
    std::string out;
    bool digitsOnly = contentType == InputContentType::IntegerNumber || contentType == InputContentType::PIN;
    bool empty = text_.empty();
    size_t i = 0;
    while (i < utf8.size() && room > 0) {
        size_t length = Utf8Text::CharLength(utf8.substr(i));
        if (length == 0) {  // a broken byte is dropped, the rest is still read
            ++i;
            continue;
        }
        char32_t cp = Utf8Text::Decode(utf8.substr(i), length);
        bool accept = cp >= 0x20 && cp != 0x7F;
        if (accept && digitsOnly) {
            bool leadingMinus =
                contentType == InputContentType::IntegerNumber && cp == U'-' && empty && out.empty();
            accept = (cp >= U'0' && cp <= U'9') || leadingMinus;
        }
        if (accept) {
            out.append(utf8.substr(i, length));
            --room;
        }
        i += length;
    }
    return out;
}

void InputField::SetText(std::string_view text) {
    // text_ is empty while Filter runs so that a leading '-' is judged against the new text alone;
    // it is then put back so that Assign can tell whether the value changed.
    std::string previous = std::move(text_);
    text_.clear();
    size_t room =
        characterLimit > 0 ? static_cast<size_t>(characterLimit) : std::numeric_limits<size_t>::max();
    std::string filtered = Filter(text, room);
    text_ = std::move(previous);
    Assign(std::move(filtered), true);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    std::string previous = std::move(text_);
    text_.clear();
    size_t room =
        characterLimit > 0 ? static_cast<size_t>(characterLimit) : std::numeric_limits<size_t>::max();
    std::string filtered = Filter(text, room);
    text_ = std::move(previous);
    Assign(std::move(filtered), false);
}

void InputField::Assign(std::string text, bool notify) {
    if (text == text_) {
        // Unchanged text raises no event, but the display is still refreshed.
        UpdateDisplay();
        return;
    }
    text_ = std::move(text);
    UpdateDisplay();
    if (notify) onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || focused_) return;
    // Set before the selection changes, so a call back into this method returns at once.
    focused_ = true;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != gameObject())
        es->SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared first, so a nested call during the deselection or from an onEndEdit listener returns
    // at once instead of raising onEndEdit again.
    focused_ = false;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        es->SetSelectedGameObject(nullptr);
    onEndEdit.Invoke(text_);
}

void InputField::ProcessTextInput(std::string_view utf8) {
    if (!focused_ || !IsInteractable() || utf8.empty()) return;
    size_t used = Utf8Text::Count(text_);
    size_t room = std::numeric_limits<size_t>::max();
    // With a limit of 5 and 3 characters held, the room is 2. Text already at or over the limit
    // gives 0, because the unsigned subtraction would wrap to a huge number.
    if (characterLimit > 0) room = used >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - used;
    std::string accepted = Filter(utf8, room);
    if (!accepted.empty()) Assign(text_ + accepted, true);
}

void InputField::ProcessKey(KeyCode key) {
    if (!focused_) return;
    if (key == KeyCode::Backspace) {
        // Cuts at the start of the last code point, so a multi-byte character goes whole.
        if (!text_.empty() && IsInteractable()) Assign(text_.substr(0, Utf8Text::LastCharStart(text_)), true);
    } else if (key == KeyCode::Return || key == KeyCode::Escape) {
        DeactivateInputField();
    }
}

std::string InputField::displayText() const {
    if (contentType != InputContentType::Password && contentType != InputContentType::PIN) return text_;
    std::string masked;
    for (size_t n = Utf8Text::Count(text_); n > 0; --n)
        masked += maskCharacter;
    return masked;
}

void InputField::UpdateDisplay() {
    if (Text* shown = textComponent.Get()) {
        // Typed text is shown as typed: a "<color=…>" a user types is not markup.
        shown->richText = false;
        shown->SetText(displayText());
    }
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text_.empty());
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}

void InputField::Start() {
    UpdateDisplay();
}

// Hidden or destroyed while editing: the focus goes without an end-of-edit notice, which could
// otherwise reach listeners that are being torn down with the same screen.
void InputField::OnDisable() {
    Selectable::OnDisable();
    if (!focused_) return;
    focused_ = false;
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        es->SetSelectedGameObject(nullptr);
}

}  // namespace platform
