#pragma once

#include <string>
#include <string_view>

#include "platform/engine/KeyCode.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Selectable.h"
#include "platform/widgets/WidgetEvent.h"

namespace platform {

class Graphic;
class Text;

enum class InputContentType { Standard, IntegerNumber, Password, PIN };

// A one-line text field. A click focuses it; while focused it takes the text typed (UTF-8 from
// the host's text events or the automation driver), Backspace removes the last character, Return
// ends the edit. Touching anything else ends the edit too; a field deactivated while focused loses
// the focus without an end-of-edit notice. The limit counts characters (code
// points), not bytes; 0 is no limit. Password and PIN fields show one mask character per
// character; IntegerNumber and PIN take digits only (a leading '-' too for IntegerNumber).
class InputField : public Selectable, public IPointerClickHandler {
public:
    int characterLimit = 0;
    InputContentType contentType = InputContentType::Standard;
    std::string maskCharacter = "*";
    Ref<Text> textComponent;   // shows the text (masked for passwords)
    Ref<Graphic> placeholder;  // shown while the text is empty
    WidgetEvent<std::string> onValueChanged;
    WidgetEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit, invalid UTF-8 dropped); notifies when it changed.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends the edit: onEndEdit with the text, if it was focused.
    void DeactivateInputField();

    // Typing while focused; what the limit or the content type refuses is dropped.
    void ProcessTextInput(std::string_view utf8);
    void ProcessKey(KeyCode key);

    // The text as the field shows it.
    std::string displayText() const;

    void OnPointerClick(PointerEventData& eventData) override;
    void Start() override;
    void OnDisable() override;

private:
    std::string Filter(std::string_view utf8, size_t room) const;
    void Assign(std::string text, bool notify);
    void UpdateDisplay();

    std::string text_;
    bool focused_ = false;
};

}  // namespace platform
