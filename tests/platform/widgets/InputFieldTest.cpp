/*
 * Checks text entry from the input state to the field and its listeners. A tap gives the field
 * focus, text or keys are put into the input state, and the next frame hands them to the field,
 * which updates its text and label and reports the change. The fixture class collects those
 * reports in changes and ends, so tests can check how often listeners ran as well as what they
 * were told. Text set from code is checked as well.
 */
#include <string>
#include <vector>

#include "platform/engine/KeyCode.h"
#include "platform/widgets/InputField.h"
#include "platform/widgets/Text.h"
#include "tests/platform/widgets/WidgetFixture.h"

using namespace platform;

namespace {

class WidgetInputFieldTest : public WidgetTest {
protected:
    WidgetInputFieldTest() {
        auto* go = Panel("Field", 0, 0, 720, 88);
        label = Element("Text", 0, 0, 720, 88, go)->AddComponent<Text>();
        placeholder = Element("Placeholder", 0, 0, 720, 88, go)->AddComponent<Text>();
        field = go->AddComponent<InputField>();
        field->textComponent = label;
        field->placeholder = placeholder;
        field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
        // Lies at y 600 to 700, clear of the field at 0 to 88, and gives the tests somewhere else
        // to tap.
        Panel("Elsewhere", 0, 600, 720, 100);
        engine->RunFrame();
    }
    // All the text of one call arrives in a single frame and so makes one change report: 138 and
    // then 00 are heard as 138 and 13800. Bytes are passed on as they are, valid UTF-8 or not.
    void Type(std::string_view utf8) {
        Input::State().AddText(utf8);
        engine->RunFrame();
    }
    // Press and release get a frame each, so a second call with the same key counts as a new
    // press.
    void Key(KeyCode key) {
        Input::State().SetKey(key, true);
        engine->RunFrame();
        Input::State().SetKey(key, false);
        engine->RunFrame();
    }

    InputField* field = nullptr;
    Text* label = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> ends;
};

TEST_F(WidgetInputFieldTest, TypingGoesToTheFocusedFieldOnly) {
    // Typed with no field focused, this is dropped and not saved up: the text later begins with
    // 138.
    Type("ignored");
    EXPECT_EQ(field->text(), "");
    Tap(100, 40);
    EXPECT_TRUE(field->isFocused());
    Type("138");
    Type("00");
    EXPECT_EQ(field->text(), "13800");
    EXPECT_EQ(changes, (std::vector<std::string>{"138", "13800"}));
    EXPECT_FALSE(placeholder->enabled());
    Key(KeyCode::Return);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"13800"}));
    Type("x");
    EXPECT_EQ(field->text(), "13800");
}

TEST_F(WidgetInputFieldTest, TouchingElsewhereEndsTheEditOnce) {
    Tap(100, 40);
    Type("a");
    Tap(100, 650);
    // The second tap finds no edit in progress, so ends keeps its single entry.
    Tap(100, 650);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"a"}));
    // Hidden while editing (its window closed): no notice to a screen going away.
    Tap(100, 40);
    field->gameObject()->SetActive(false);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(events()->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(WidgetInputFieldTest, TheLimitCountsCharactersNotBytes) {
    field->characterLimit = 4;
    Tap(100, 40);
    Type("家居");
    // Two characters are already there, so only two of these four fit: the typed piece is cut, not
    // refused as a whole.
    Type("AR家具");
    EXPECT_EQ(field->text(), "家居AR");
    Key(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "家居A");
    // Each press removes a whole character: first the A, then all three bytes of the second
    // Chinese character.
    Key(KeyCode::Backspace);
    Key(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "家");
    // Code is cut to the limit too.
    field->SetText("一二三四五");
    EXPECT_EQ(field->text(), "一二三四");
}

TEST_F(WidgetInputFieldTest, BrokenUtf8AndControlCharactersAreDropped) {
    // The literal below is split because a hex escape takes in every hex digit after it; a
    // following b or c in the same piece would become part of the number. The letters between the
    // bad bytes show that reading resumes at the next good one.
    Tap(100, 40);
    // A lone continuation byte, a cut-off 3-byte sequence, an overlong '/', a surrogate, a tab.
    Type(
        "a\x80"
        "b\xE5\xAE"
        "c\xC0\xAF"
        "d\xED\xA0\x80"
        "e\tf");
    EXPECT_EQ(field->text(), "abcdef");
}

TEST_F(WidgetInputFieldTest, PasswordsAreMaskedPerCharacterAndTypedMarkupIsNotRead) {
    field->contentType = InputContentType::Password;
    field->SetText("密码ab");
    EXPECT_EQ(field->text(), "密码ab");
    // One star for each of the four characters, though they take eight bytes; text() still returns
    // what was entered.
    EXPECT_EQ(label->text(), "****");
    field->contentType = InputContentType::Standard;
    field->SetText("<color=red>x</color>");
    // plainText would lack the tags if the label read them, so finding them here shows that a
    // user's input is displayed literally.
    EXPECT_EQ(label->plainText(), "<color=red>x</color>");
}

TEST_F(WidgetInputFieldTest, NumberFieldsTakeDigitsOnly) {
    field->contentType = InputContentType::IntegerNumber;
    Tap(100, 40);
    // A minus sign is kept at the very front; the letter and the later minus are dropped.
    Type("-1a2-3");
    EXPECT_EQ(field->text(), "-123");
}

TEST_F(WidgetInputFieldTest, SameTextRunsNoListenerAndADisabledFieldTakesNoFocus) {
    field->SetText("a");
    field->SetText("a");
    // Updates the label but not the listeners, so three calls leave one entry in changes.
    field->SetTextWithoutNotify("b");
    EXPECT_EQ(changes, (std::vector<std::string>{"a"}));
    EXPECT_EQ(label->text(), "b");
    field->interactable = false;
    Tap(100, 40);
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
