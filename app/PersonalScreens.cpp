/*
 * Builds the information, help and settings pages of the personal centre out of shared helpers.
 * Each public method makes a page that fills the given area, adds the window component to it, lays
 * out a card of fixed-height rows and stores the created widgets in the window's fields. Row
 * positions come from the index passed in, and the card's height from a row count given
 * separately, so the two have to be changed together.
 */
#include "app/PersonalScreens.h"

#include <iterator>
#include <string>

#include "account/HelpCenterWindow.h"
#include "account/PersonalInfoWindow.h"
#include "account/PersonalSettingWindow.h"
#include "account/ResetPasswordWindow.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/CanvasGroup.h"
#include "ui/FeatureSwitches.h"

namespace furnish {

using platform::GameObject;
using platform::TextAnchor;
using platform::Transform;
using B = UiBuilder;

namespace {

constexpr float kRowHeight = 112.0f;
constexpr float kAvatar = 88.0f;
constexpr float kValueWidth = 360.0f;
constexpr float kCodeButtonWidth = 196.0f;
// Room for one line of caption text, so the card has the same height with or without an error
// showing.
constexpr float kHintHeight = UiStyle::CaptionSize * UiStyle::LineHeight;

GameObject* Page(Transform* pages, std::string name) {
    GameObject* go = B::Element(pages, std::move(name));
    B::Fill(go);
    return go;
}

// The height is fixed here and does not follow the rows added later: 4 rows give 448, and Row then
// fills the indices 0 to 3.
platform::Image* RowsCard(Transform* page, std::string name, int rows, float top = 0.0f) {
    platform::Image* card = B::Card(page, std::move(name));
    B::PlaceTop(card->gameObject(), top, rows * kRowHeight, UiStyle::Margin);
    return card;
}

// One row of a card: a button as wide as the card, its label on the left and, on the right, a
// value label (returned through `value`) or a chevron; a hairline under every row but the last.
platform::Button* Row(Transform* card, std::string name, std::string_view label, int index, bool last,
                      platform::Text** value = nullptr, platform::Color labelColor = UiStyle::Text) {
    // The button's own caption stays empty because the row places its label and its value or
    // chevron separately.
    platform::Button* row = B::TextButton(card, std::move(name), "", UiStyle::BodySize, UiStyle::Text);
    // Rows are stacked by index alone: index 2 starts 224 below the card's top.
    B::PlaceTop(row->gameObject(), index * kRowHeight, kRowHeight);
    Transform* t = row->transform();
    platform::Text* text = B::Label(t, "Label", label, UiStyle::BodySize, labelColor, TextAnchor::MiddleLeft);
    B::Place(text->gameObject(), {0.0f, 0.5f}, {UiStyle::CardPadding, 0.0f}, {280.0f, kRowHeight});
    // Passing `value` also decides that the row has no "Chevron" child, which matters to callers
    // that look that child up by name.
    if (value) {
        *value = B::Label(t, "Value", "", UiStyle::BodySize, UiStyle::Text2, TextAnchor::MiddleRight);
        B::Place((*value)->gameObject(), {1.0f, 0.5f}, {-UiStyle::CardPadding, 0.0f},
                 {kValueWidth, kRowHeight});
    } else {
        platform::Text* chevron =
            B::Label(t, "Chevron", "›", UiStyle::TitleSize, UiStyle::Text2, TextAnchor::MiddleRight);
        B::Place(chevron->gameObject(), {1.0f, 0.5f}, {-UiStyle::CardPadding, 0.0f}, {60.0f, kRowHeight});
    }
    if (!last) {
        platform::Image* rule = B::Fill(t, "Line", UiStyle::Line);
        B::PlaceBottom(rule->gameObject(), 0.0f, UiStyle::BorderWidth, UiStyle::CardPadding);
    }
    return row;
}

// The password change: the code (sent to the user's own number) with its send button, the new
// password, the error line and the submit button.
ResetPasswordWindow* BuildResetPassword(Transform* page, float top) {
    platform::Image* card = B::Card(page, "ResetPasswordWindow");
    // This sum has to match the steps of `y` below: padding, code input, gap, password input,
    // error line, gap, button, padding. A new line in the form needs its height added in both
    // places.
    constexpr float height = 2 * UiStyle::CardPadding + 2 * UiStyle::InputHeight + UiStyle::GapSmall +
                             kHintHeight + UiStyle::GapSmall + UiStyle::ButtonHeight;
    B::PlaceTop(card->gameObject(), top, height, UiStyle::Margin);
    Transform* t = card->transform();
    // `y` is the distance down from the card's top. PlaceTop takes it as it is, while Place with a
    // top anchor needs it negated.
    float y = UiStyle::CardPadding;
    // What is left of the card's inner width after the send button and one gap, so input, gap and
    // button together fill the line exactly.
    const float field = UiStyle::CanvasWidth - 2 * UiStyle::Margin - 2 * UiStyle::CardPadding -
                        kCodeButtonWidth - UiStyle::GapSmall;
    platform::InputField* code =
        B::Input(t, "VerificationInput", "请输入验证码", platform::InputContentType::IntegerNumber, 6);
    B::Place(code->gameObject(), {0.0f, 1.0f}, {UiStyle::CardPadding, -y}, {field, UiStyle::InputHeight});
    platform::Button* send = B::SecondaryButton(t, "VerificationBt", "获取验证码");
    B::Place(send->gameObject(), {1.0f, 1.0f}, {-UiStyle::CardPadding, -y},
             {kCodeButtonWidth, UiStyle::InputHeight});
    // The countdown takes exactly the send button's place and starts hidden, so only one of the
    // two should be active at a time.
    platform::Text* countDown =
        B::Label(t, "VerificationCountDown", "", UiStyle::BodySize, UiStyle::Text2, TextAnchor::MiddleCenter);
    B::Place(countDown->gameObject(), {1.0f, 1.0f}, {-UiStyle::CardPadding, -y},
             {kCodeButtonWidth, UiStyle::InputHeight});
    countDown->gameObject()->SetActive(false);
    y += UiStyle::InputHeight + UiStyle::GapSmall;
    platform::InputField* password =
        B::Input(t, "PasswordInput", "请输入新密码", platform::InputContentType::Password);
    B::PlaceTop(password->gameObject(), y, UiStyle::InputHeight, UiStyle::CardPadding);
    y += UiStyle::InputHeight;
    ShortHint* hint = B::ErrorLine(t, "Hint");
    // The extra 8 sets the error text slightly further in than the edges of the inputs.
    B::PlaceTop(hint->gameObject(), y, kHintHeight, UiStyle::CardPadding + 8.0f);
    y += kHintHeight + UiStyle::GapSmall;
    platform::Button* modify = B::PrimaryButton(t, "ModifyBt", "确认修改");
    B::PlaceTop(modify->gameObject(), y, UiStyle::ButtonHeight, UiStyle::CardPadding);

    auto* window = card->gameObject()->AddComponent<ResetPasswordWindow>();
    window->VerificationInput = code;
    window->VerificationBt = send;
    window->VerificationCountDown = countDown;
    window->Hint = hint;
    window->PasswordInput = password;
    window->ModifyBt = modify;
    // The form starts hidden, with its fields already wired, and leaves empty space below the rows
    // card until it is activated.
    card->gameObject()->SetActive(false);
    return window;
}

}  // namespace

PersonalInfoWindow* PersonalScreens::BuildInfoPage(Transform* pages) {
    GameObject* go = Page(pages, "PersonalInfoWindow");
    auto* window = go->AddComponent<PersonalInfoWindow>();
    Transform* card = RowsCard(go->transform(), "Card", 4)->transform();
    platform::Button* avatarRow = Row(card, "HeadPicSwitchBt", "头像", 0, false);
    // The picture takes the chevron's place at the right edge. The lookup works because the row
    // was made without a value pointer.
    avatarRow->transform()->Find("Chevron")->gameObject()->SetActive(false);
    // A corner radius of half the side, 44 of 88, turns the square into a circle.
    platform::Image* head = B::Fill(avatarRow->transform(), "HeadPic", UiStyle::Line, kAvatar / 2.0f);
    head->preserveAspect = true;
    B::Place(head->gameObject(), {1.0f, 0.5f}, {-UiStyle::CardPadding, 0.0f}, {kAvatar, kAvatar});
    platform::Text* name = nullptr;
    platform::Text* phone = nullptr;
    // Rows are buttons by construction, so the two that only display a value are made
    // non-interactable.
    Row(card, "NameRow", "昵称", 1, false, &name)->interactable = false;
    Row(card, "PhoneRow", "手机号", 2, false, &phone)->interactable = false;
    // Row calls each value label "Value"; the new names match the window fields that hold them.
    name->gameObject()->name = "NameText";
    phone->gameObject()->name = "PhoneText";
    platform::Button* reset = Row(card, "ResetPasswordBt", "修改密码", 3, true);

    // The picture-source popup of a phone's avatar change; the avatar row goes straight to the
    // gallery, so nothing shows it.
    platform::Image* popup = B::Card(go->transform(), "TakePhotoWindow");
    // The height holds two buttons with a gap above, between and below them, which is the spacing
    // the two placements below use.
    B::PlaceBottom(popup->gameObject(), UiStyle::Margin, 2 * UiStyle::ButtonHeight + 3 * UiStyle::GapSmall,
                   UiStyle::Margin);
    platform::Button* library = B::SecondaryButton(popup->transform(), "LibraryBt", "从相册选择");
    B::PlaceTop(library->gameObject(), UiStyle::GapSmall, UiStyle::ButtonHeight, UiStyle::CardPadding);
    platform::Button* shot = B::SecondaryButton(popup->transform(), "ShotBt", "拍照");
    B::PlaceTop(shot->gameObject(), 2 * UiStyle::GapSmall + UiStyle::ButtonHeight, UiStyle::ButtonHeight,
                UiStyle::CardPadding);
    popup->gameObject()->SetActive(false);

    window->HeadPicSwitchBt = avatarRow;
    window->ResetPasswordBt = reset;
    window->LibraryBt = library;
    window->ShotBt = shot;
    window->TakePhotoWindow = popup->gameObject();
    // The form starts one gap below the card of four rows, at 448 plus the gap; the 4 has to
    // follow the row count given to RowsCard above.
    window->ResetPasswordWindow = BuildResetPassword(go->transform(), 4 * kRowHeight + UiStyle::Gap);
    window->NameText = name;
    window->PhoneText = phone;
    window->HeadPic = head;
    return window;
}

HelpCenterWindow* PersonalScreens::BuildHelpPage(Transform* pages) {
    GameObject* go = Page(pages, "HelpCenterWindow");
    auto* window = go->AddComponent<HelpCenterWindow>();
    Transform* card = RowsCard(go->transform(), "Card", 2)->transform();
    window->ProblemBt = Row(card, "ProblemBt", "常见问题", 0, false);
    window->GuideBt = Row(card, "GuideBt", "使用指南", 1, true);
    return window;
}

PersonalSettingWindow* PersonalScreens::BuildSettingPage(Transform* pages) {
    GameObject* go = Page(pages, "PersonalSettingWindow");
    auto* window = go->AddComponent<PersonalSettingWindow>();
    // The card grows with the switch table: one row per entry, plus the three fixed rows for
    // cache, about and sign-out.
    const int switches = static_cast<int>(std::size(FeatureSwitches::All));
    Transform* card = RowsCard(go->transform(), "Card", 3 + switches)->transform();
    platform::Text* size = nullptr;
    window->CacheBt = Row(card, "CacheBt", "清除缓存", 0, false, &size);
    size->gameObject()->name = "CacheText";
    window->CacheText = size;
    int index = 1;
    // The loop binds by reference so that the address stored in Switches is that of the table's
    // own entry and not of a copy that ends with the iteration.
    for (const FeatureSwitch& feature : FeatureSwitches::All) {
        platform::Text* state = nullptr;
        platform::Button* row = Row(card, feature.row, feature.label, index++, false, &state);
        state->gameObject()->name = feature.state;
        window->Switches.push_back({&feature, row, state});
    }
    // `index` carries on from the switches. With two of them the cache row is 0, the switches 1
    // and 2, this row 3 and the sign-out row 4, which fills the 3 + 2 rows of the card.
    window->AboutBt = Row(card, "AboutBt", "关于我们", index++, false);
    window->ReloginBt = Row(card, "ReloginBt", "退出登录", index, true, nullptr, UiStyle::Danger);
    // Signing out is an action and leads to no further page, so its chevron is hidden. The row
    // must go on being made without a value label for this lookup to find one.
    window->ReloginBt->transform()->Find("Chevron")->gameObject()->SetActive(false);
    return window;
}

}  // namespace furnish
