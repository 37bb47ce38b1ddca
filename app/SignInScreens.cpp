/*
 * Builds the sign-in panel with its three forms, and a second panel of full-screen text pages.
 * Widgets are created and placed in code, then handed to the window and panel components through
 * their fields. The registration and password-reset forms come from one shared builder, and the
 * text pages from another. The panel component has to exist before its windows or pages are built,
 * because they keep a reference to it. Vertical positions in the forms come from a running offset,
 * so changing the height of one row moves the rows after it.
 */
#include "app/SignInScreens.h"

#include <string>

#include "account/ForgetPasswordWindow.h"
#include "account/HelpWindow.h"
#include "account/LoginPanel.h"
#include "account/LoginWindow.h"
#include "account/OtherPanel.h"
#include "account/RegisterWindow.h"
#include "app/FitTextHeight.h"
#include "app/UiBuilder.h"
#include "app/UiStyle.h"
#include "platform/widgets/CanvasGroup.h"
#include "ui/AlphaLerp.h"

namespace furnish {

using platform::GameObject;
using platform::TextAnchor;
using platform::Transform;
using platform::Vector2;
using B = UiBuilder;

namespace {

// Measured from the top of the panel. The status line is placed relative to it, so it moves with
// the forms.
constexpr float CardTop = 360.0f;
constexpr float CardHeight = 536.0f;
constexpr float CodeCardHeight = 680.0f;
constexpr float Inner = UiStyle::CardPadding;
// Shared by the send-code button and the countdown label, and subtracted from the code field's
// width.
constexpr float SendCodeWidth = 196.0f;
// One line of caption text. The error lines keep this height in the layout even while they are
// empty or hidden.
constexpr float HintHeight = UiStyle::CaptionSize * UiStyle::LineHeight;

// A window of the sign-in panel: a card in the middle of the canvas that fades as one.
GameObject* FormCard(Transform* panel, std::string name, std::string_view heading,
                     float height = CardHeight) {
    // The caller adds its own window component to the returned card, so the fade group and the
    // window's logic sit on the same object.
    GameObject* card = B::Card(panel, std::move(name))->gameObject();
    B::PlaceTop(card, CardTop, height, UiStyle::Margin);
    card->AddComponent<platform::CanvasGroup>();
    platform::Text* title =
        B::Label(card->transform(), "Title", heading, UiStyle::HeadingSize, UiStyle::Text);
    // The heading is set 8 further in than the fields. The form builders start their first row
    // from this same offset and height, so a change here has to be made there too.
    B::PlaceTop(title->gameObject(), Inner + 8.0f, UiStyle::HeadingSize * UiStyle::LineHeight, Inner + 8.0f);
    return card;
}

// The pieces every SMS-code form has, top to bottom: the phone number with an error line under
// it, the code field with the send-code button (its countdown label in the button's place), the
// password, the form's error line, the submit button and the way back.
struct CodeForm {
    GameObject* card = nullptr;
    platform::InputField* phone = nullptr;
    // Used by the password-reset window. The registration window hides this line and the one under
    // the password.
    ShortHint* phoneHint = nullptr;
    platform::InputField* code = nullptr;
    platform::Button* send = nullptr;
    // Has the same anchor, offset and size as the send button, so showing both at once would
    // overlap them.
    platform::Text* countDown = nullptr;
    platform::InputField* password = nullptr;
    ShortHint* passwordHint = nullptr;
    ShortHint* hint = nullptr;
    platform::Button* submit = nullptr;
    platform::Button* back = nullptr;
};

// Creates and places the widgets but attaches no behaviour. The caller adds the window component
// and copies the pointers into its fields. Widget names are the same in both forms, apart from the
// submit button's.
CodeForm BuildCodeForm(Transform* panel, std::string name, std::string_view heading,
                       std::string_view submitLabel, std::string_view passwordPlaceholder,
                       std::string_view backLabel) {
    CodeForm f;
    f.card = FormCard(panel, std::move(name), heading, CodeCardHeight);
    Transform* t = f.card->transform();
    // The distance from the card's top to the next row. It starts under the heading and grows by a
    // row's height and gap once that row has been placed.
    float top = Inner + 8.0f + UiStyle::HeadingSize * UiStyle::LineHeight + UiStyle::Gap;

    f.phone = B::Input(t, "PhoneNumInput", "请输入手机号", platform::InputContentType::IntegerNumber, 11);
    B::PlaceTop(f.phone->gameObject(), top, UiStyle::InputHeight, Inner);
    top += UiStyle::InputHeight;
    f.phoneHint = B::ErrorLine(t, "Hint_Phone");
    B::PlaceTop(f.phoneHint->gameObject(), top, HintHeight, Inner + 8.0f);
    top += HintHeight;

    // What remains of the card's inner width beside the button: the canvas less both margins, both
    // paddings, the button and the small gap. Changing SendCodeWidth therefore resizes both and
    // keeps them from overlapping.
    const float fieldWidth =
        UiStyle::CanvasWidth - 2.0f * UiStyle::Margin - 2.0f * Inner - SendCodeWidth - UiStyle::GapSmall;
    f.code = B::Input(t, "VerificationInput", "请输入验证码", platform::InputContentType::IntegerNumber, 6);
    // Offsets point upwards from the card's top corner, so the distance down is negated. The
    // button on the same row hangs from the right corner instead.
    B::Place(f.code->gameObject(), {0.0f, 1.0f}, {Inner, -top}, {fieldWidth, UiStyle::InputHeight});
    f.send = B::SecondaryButton(t, "VerificationBt", "获取验证码");
    B::Place(f.send->gameObject(), {1.0f, 1.0f}, {-Inner, -top}, {SendCodeWidth, UiStyle::InputHeight});
    f.countDown =
        B::Label(t, "VerificationCountDown", "", UiStyle::BodySize, UiStyle::Text2, TextAnchor::MiddleCenter);
    B::Place(f.countDown->gameObject(), {1.0f, 1.0f}, {-Inner, -top}, {SendCodeWidth, UiStyle::InputHeight});
    // Starts hidden so that the send button shows first. The window gets both, to swap them.
    f.countDown->gameObject()->SetActive(false);
    top += UiStyle::InputHeight + UiStyle::GapSmall;

    f.password = B::Input(t, "PasswordInput", passwordPlaceholder, platform::InputContentType::Password);
    B::PlaceTop(f.password->gameObject(), top, UiStyle::InputHeight, Inner);
    top += UiStyle::InputHeight;
    f.passwordHint = B::ErrorLine(t, "Hint_Password");
    B::PlaceTop(f.passwordHint->gameObject(), top, HintHeight, Inner + 8.0f);
    top += HintHeight;
    f.hint = B::ErrorLine(t, "Hint");
    B::PlaceTop(f.hint->gameObject(), top, HintHeight, Inner + 8.0f);
    top += HintHeight + UiStyle::GapSmall;

    // The object's name is chosen by comparing the visible label. If the registration label is
    // reworded without changing this comparison, its button is named ModifyBt instead.
    f.submit =
        B::PrimaryButton(t, std::string(submitLabel == "注册" ? "RegisterBt" : "ModifyBt"), submitLabel);
    B::PlaceTop(f.submit->gameObject(), top, UiStyle::ButtonHeight, Inner);
    top += UiStyle::ButtonHeight + UiStyle::GapSmall;
    // No listener is added here: registration passes this button to its window, while password
    // reset connects it to the login panel.
    f.back = B::TextButton(t, "ToLoginBt", backLabel, UiStyle::CaptionSize, UiStyle::Accent);
    B::PlaceTop(f.back->gameObject(), top, 56.0f, Inner);
    return f;
}

RegisterWindow* BuildRegisterWindow(Transform* panel, LoginPanel* loginPanel) {
    CodeForm f = BuildCodeForm(panel, "RegisterWindow", "注册账号", "注册", "请设置密码", "已有账号，去登录");
    // The registration form has one error line, under the password.
    f.phoneHint->gameObject()->SetActive(false);
    // Hiding the two lines leaves their space in the form, since the rows below were already
    // placed at fixed offsets. Neither is passed to the window, which gets the form's general
    // error line alone.
    f.passwordHint->gameObject()->SetActive(false);
    auto* window = f.card->AddComponent<RegisterWindow>();
    window->LoginPanel = loginPanel;
    window->PhoneNumInput = f.phone;
    window->PasswordInput = f.password;
    window->VerificationInput = f.code;
    window->ToLoginBt = f.back;
    window->RegisterBt = f.submit;
    window->VerificationBt = f.send;
    window->VerificationCountDown = f.countDown;
    window->Hint = f.hint;
    return window;
}

ForgetPasswordWindow* BuildForgetPasswordWindow(Transform* panel, LoginPanel* loginPanel) {
    CodeForm f =
        BuildCodeForm(panel, "ForgetPasswordWindow", "找回密码", "确认修改", "请输入新密码", "返回登录");
    // The listener holds a Ref and tests it on each tap, so a tap does nothing once there is no
    // panel to return to.
    platform::Ref<LoginPanel> owner(loginPanel);
    f.back->onClick.AddListener([owner] {
        if (owner) owner->Return();
    });
    auto* window = f.card->AddComponent<ForgetPasswordWindow>();
    window->LoginPanel = loginPanel;
    window->PhoneNumInput = f.phone;
    window->VerificationInput = f.code;
    window->VerificationCountDown = f.countDown;
    window->VerificationBt = f.send;
    window->Hint = f.hint;
    window->PasswordInput = f.password;
    window->ModifyBt = f.submit;
    // This window reports phone and password errors under their own fields, in addition to the
    // general line, so the two extra lines stay active here.
    window->Hint_Password = f.passwordHint;
    window->Hint_Phone = f.phoneHint;
    return window;
}

// Laid out separately from the code forms: it has no code row, a single error line and two links
// at the bottom, which is why it fits the shorter default card height.
LoginWindow* BuildLoginWindow(Transform* panel, LoginPanel* loginPanel) {
    GameObject* card = FormCard(panel, "LoginWindow", "手机号登录");
    Transform* t = card->transform();
    // The same starting offset as in BuildCodeForm, so the first field sits at the same height
    // when the windows change places.
    float top = Inner + 8.0f + UiStyle::HeadingSize * UiStyle::LineHeight + UiStyle::Gap;

    platform::InputField* username =
        B::Input(t, "UsernameInput", "请输入手机号", platform::InputContentType::IntegerNumber, 11);
    B::PlaceTop(username->gameObject(), top, UiStyle::InputHeight, Inner);
    top += UiStyle::InputHeight + UiStyle::GapSmall;

    // No length cap on the password: whatever a registration accepted must be typeable here.
    platform::InputField* password =
        B::Input(t, "PasswordInput", "请输入密码", platform::InputContentType::Password);
    B::PlaceTop(password->gameObject(), top, UiStyle::InputHeight, Inner);
    top += UiStyle::InputHeight + 8.0f;

    ShortHint* hint = B::ErrorLine(t, "Hint");
    B::PlaceTop(hint->gameObject(), top, UiStyle::CaptionSize * UiStyle::LineHeight, Inner + 8.0f);
    top += UiStyle::CaptionSize * UiStyle::LineHeight + UiStyle::GapSmall;

    platform::Button* login = B::PrimaryButton(t, "LoginBt", "登录");
    B::PlaceTop(login->gameObject(), top, UiStyle::ButtonHeight, Inner);
    top += UiStyle::ButtonHeight + UiStyle::GapSmall;

    // Half the card's width less its padding. The two links share a row, and their texts are
    // aligned to the outer edges so that they stay well apart.
    const float half = (UiStyle::CanvasWidth - 2.0f * UiStyle::Margin) / 2.0f - Inner;
    platform::Button* toRegister = B::TextButton(t, "ToRegisterBt", "注册账号", UiStyle::CaptionSize,
                                                 UiStyle::Accent, TextAnchor::MiddleLeft);
    B::Place(toRegister->gameObject(), {0.0f, 1.0f}, {Inner + 8.0f, -top}, {half, 56.0f});
    platform::Button* forget = B::TextButton(t, "ForgetBt", "忘记密码", UiStyle::CaptionSize, UiStyle::Text2,
                                             TextAnchor::MiddleRight);
    B::Place(forget->gameObject(), {1.0f, 1.0f}, {-Inner - 8.0f, -top}, {half, 56.0f});

    // Added to the card that FormCard gave a CanvasGroup. The login window alone gets this
    // component, through its alphaLerp field.
    auto* fade = card->AddComponent<AlphaLerp>();
    auto* window = card->AddComponent<LoginWindow>();
    window->LoginPanel = loginPanel;
    window->UsernameInput = username;
    window->PasswordInput = password;
    window->ForgetBt = forget;
    window->ToRegisterBt = toRegister;
    window->LoginBt = login;
    window->Hint = hint;
    window->alphaLerp = fade;
    return window;
}

}  // namespace

// The panel component is added first because the three windows take a pointer to it. Its own
// fields are filled at the end, once the windows and widgets exist.
LoginPanel* SignInScreens::BuildLoginPanel(Transform* uiRoot) {
    GameObject* go = B::Element(uiRoot, "LoginPanel");
    auto* panel = go->AddComponent<LoginPanel>();
    panel->PanelType = PanelType::LoginPanel;
    panel->isStartHide = false;  // the first thing the app shows
    Transform* t = go->transform();

    platform::Image* background = B::Fill(t, "Background", UiStyle::Background);
    background->raycastTarget = true;  // the panels below never see a touch meant for this one
    // Fill makes the image and PlaceTop then reduces it to a strip 520 high. The forms begin at
    // 360, so they overlap its lower 160.
    platform::Image* band = B::Fill(t, "Band", UiStyle::Band);
    B::PlaceTop(band->gameObject(), 0.0f, 520.0f);
    // The colour tag is markup inside the text, so this label depends on rich text being enabled.
    platform::Text* wordmark = B::Label(t, "Wordmark", "<color=#D9622B>Furnish</color> 家居 AR", 56.0f,
                                        UiStyle::Text, TextAnchor::MiddleCenter);
    B::PlaceTop(wordmark->gameObject(), 150.0f, 80.0f, UiStyle::Margin);
    platform::Text* tagline = B::Label(t, "Tagline", "把心仪的家具，先摆进你的家", UiStyle::BodySize,
                                       UiStyle::Text2, TextAnchor::MiddleCenter);
    B::PlaceTop(tagline->gameObject(), 240.0f, 48.0f, UiStyle::Margin);

    LoginWindow* login = BuildLoginWindow(t, panel);
    auto* registerWindow = BuildRegisterWindow(t, panel);
    auto* forgetWindow = BuildForgetPasswordWindow(t, panel);

    // The status line stands on its own between the tagline and the form, never over a field of
    // the form while it fades.
    platform::Text* status =
        B::Label(t, "LoginHint", "", UiStyle::BodySize, UiStyle::Text2, TextAnchor::MiddleCenter);
    // With CardTop at 360 the line runs from 296 to 352. That leaves 8 below the tagline, which
    // ends at 288, and 8 above the form. Moving the card up would push the line into the tagline.
    B::PlaceTop(status->gameObject(), CardTop - 64.0f, 56.0f, UiStyle::Margin);
    status->gameObject()->SetActive(false);

    // The agreement row at the bottom: the check box, its sentence and the link.
    GameObject* row = B::Element(t, "ProtocolRow");
    constexpr float CheckGap = 12.0f;
    // Chinese characters and full-width marks take one em, so a width is the character count times
    // the font size. Rewording either text means changing its count.
    constexpr float SentenceWidth = 7 * UiStyle::CaptionSize;  // "我已阅读并同意"
    constexpr float LinkWidth = 6 * UiStyle::CaptionSize;      // "《用户协议》"
    constexpr float RowWidth = UiStyle::CheckSize + CheckGap + SentenceWidth + LinkWidth;
    // The width is the exact sum of the parts, so centring the row centres the box, sentence and
    // link as a group. It stands 72 above the panel's bottom edge.
    B::Place(row, {0.5f, 0.0f}, {0.0f, 72.0f}, {RowWidth, 56.0f});
    // Starts unticked, so the user has to agree by an action of their own.
    platform::Toggle* toggle = B::CheckToggle(row->transform(), "ProtocolToggle", false);
    B::Place(toggle->gameObject(), {0.0f, 0.5f}, {0.0f, 0.0f}, {UiStyle::CheckSize, UiStyle::CheckSize});
    platform::Text* sentence =
        B::Label(row->transform(), "ProtocolLabel", "我已阅读并同意", UiStyle::CaptionSize, UiStyle::Text2);
    B::Place(sentence->gameObject(), {0.0f, 0.5f}, {UiStyle::CheckSize + CheckGap, 0.0f},
             {SentenceWidth, 56.0f});
    // Tapping the sentence toggles too, as on a phone's form.
    sentence->raycastTarget = true;
    platform::Ref<platform::Toggle> toggleRef(toggle);
    auto* sentenceButton = sentence->gameObject()->AddComponent<platform::Button>();
    // Goes through the toggle's own Press instead of keeping a second state here, so the box and
    // its sentence cannot disagree.
    sentenceButton->onClick.AddListener([toggleRef] {
        if (toggleRef) toggleRef->Press();
    });
    platform::Button* link = B::TextButton(row->transform(), "ProtocolBt", "《用户协议》",
                                           UiStyle::CaptionSize, UiStyle::Accent, TextAnchor::MiddleLeft);
    B::Place(link->gameObject(), {1.0f, 0.5f}, {0.0f, 0.0f}, {LinkWidth, 56.0f});

    panel->LoginWindow = login;
    panel->RegisterWindow = registerWindow;
    panel->ForgetPasswordWindow = forgetWindow;
    // The same three windows again, as base-class references beside their typed fields. A window
    // added to the panel needs an entry here as well as its own field.
    panel->AllWindows = {platform::Ref<BaseUIWindow>(login), platform::Ref<BaseUIWindow>(registerWindow),
                         platform::Ref<BaseUIWindow>(forgetWindow)};
    panel->LoginHint = status;
    panel->ProtocolToggle = toggle;
    panel->ProtocolBt = link;
    return panel;
}

namespace {

// A full-screen page of the other-pages panel: background, a top bar with its title and a back
// control, and a card below holding `body`, which scrolls when it is long.
GameObject* Page(Transform* panel, std::string name, std::string_view title, std::string_view body,
                 platform::Text** bodyText, OtherPanel* owner) {
    // The page is returned hidden. bodyText may be null; otherwise it receives the body label, for
    // a caller that fills in the text later.
    GameObject* page = B::Element(panel, std::move(name));
    platform::Image* background = B::Fill(page->transform(), "Background", UiStyle::Background);
    background->raycastTarget = true;

    platform::Image* bar = B::Fill(page->transform(), "TopBar", UiStyle::Surface);
    B::PlaceTop(bar->gameObject(), 0.0f, UiStyle::TopBarHeight);
    platform::Image* rule = B::Fill(bar->transform(), "Line", UiStyle::Line);
    B::PlaceBottom(rule->gameObject(), 0.0f, UiStyle::BorderWidth);
    platform::Text* heading = B::Label(bar->transform(), "Title", title, UiStyle::HeadingSize, UiStyle::Text,
                                       TextAnchor::MiddleCenter);
    // The title spans the whole bar, so it is centred on the screen and not on the space left
    // beside the back button.
    B::Fill(heading->gameObject());
    platform::Button* back = B::TextButton(bar->transform(), "BackBt", "‹ 返回", UiStyle::BodySize,
                                           UiStyle::Text, TextAnchor::MiddleLeft);
    B::Place(back->gameObject(), {0.0f, 0.5f}, {UiStyle::Margin, 0.0f}, {160.0f, UiStyle::TopBarHeight});
    // Going back hides the whole panel that owns the page, not the page alone. The reference is
    // tested because the tap comes long after this function has returned.
    platform::Ref<OtherPanel> panelRef(owner);
    back->onClick.AddListener([panelRef] {
        if (panelRef) panelRef->Hide();
    });

    platform::Image* card = B::Card(page->transform(), "Card");
    GameObject* cardGo = card->gameObject();
    B::Fill(cardGo);
    // The card stretches over the page and is then cut to leave the bar and a gap above, and a
    // margin at the sides and below. Unequal insets shift its centre by half their difference:
    // with 100 above and 20 below, the height shrinks by 120 and the centre drops by 40.
    platform::RectTransform* cardRect = B::RectOf(cardGo);
    cardRect->anchoredPosition = {0.0f, -(UiStyle::TopBarHeight + UiStyle::Gap - UiStyle::Margin) / 2.0f};
    cardRect->sizeDelta = {-2.0f * UiStyle::Margin,
                           -(UiStyle::TopBarHeight + UiStyle::Gap + UiStyle::Margin)};

    // ScrollView sets this pointer to the object that moves inside the view. The text has to go
    // under it, not under the scroll view itself, in order to scroll.
    platform::RectTransform* content = nullptr;
    platform::ScrollRect* scroll = B::ScrollView(cardGo->transform(), "Scroll", content);
    B::Fill(scroll->gameObject(), UiStyle::CardPadding);
    platform::Text* text =
        B::Label(content->transform(), "Text", body, UiStyle::BodySize, UiStyle::Text, TextAnchor::UpperLeft);
    text->richText = false;  // service text is shown as it comes
    B::Fill(text->gameObject());
    // The label fills the content, so the content's height has to follow the text for long pages
    // to scroll. FitTextHeight sits on the content and reads the label given here.
    auto* fit = content->gameObject()->AddComponent<FitTextHeight>();
    fit->label = text;
    if (bodyText) *bodyText = text;
    page->SetActive(false);
    return page;
}

}  // namespace

// The four pages are siblings that start hidden, and each is kept in its own field of the panel.
OtherPanel* SignInScreens::BuildOtherPanel(Transform* uiRoot) {
    GameObject* go = B::Element(uiRoot, "OtherPanel");
    auto* panel = go->AddComponent<OtherPanel>();
    panel->PanelType = PanelType::OtherPanel;
    Transform* t = go->transform();

    // Page writes a plain pointer, which is then copied into the panel's field. The agreement
    // starts empty and is the one page whose label the panel keeps, so its text can be set later.
    platform::Text* protocolText = nullptr;
    panel->ProtocolWindow = Page(t, "ProtocolWindow", "用户协议", "", &protocolText, panel);
    panel->ProtocolText = protocolText;
    // The text is fixed here, so null is passed and no reference to the label is kept.
    panel->ProblemWindow =
        Page(t, "ProblemWindow", "常见问题",
             "找不到地面？\n请在光线充足的地方，把手机对准地面缓慢移动，直到出现网格。\n\n"
             "模型下载很慢？\n请检查网络连接；下载过的模型会保存在手机上，下次无需再下载。\n\n"
             "怎样调整家具？\n单指拖动可以移动家具，双指旋转可以转动家具。",
             nullptr, panel);
    // Its last line tells the user to tap anywhere to close, which relies on the HelpWindow
    // component added below.
    panel->GuideWindow = Page(t, "GuideWindow", "使用指南",
                              "1. 扫描地面，出现网格后轻触屏幕。\n2. 打开家具目录，下载并选择喜欢的家具。\n"
                              "3. 拖动、旋转，把家具摆到合适的位置。\n4. 保存方案，随时恢复或分享给朋友。\n\n"
                              "轻触任意处关闭",
                              nullptr, panel);
    panel->AboutUsWindow =
        Page(t, "AboutUsWindow", "关于我们",
             "Furnish 家居 AR\n\n在购买之前，把家具按真实尺寸摆进你的房间，看看大小、颜色和风格是否合适。",
             nullptr, panel);
    // The guide closes on a tap anywhere, as a guide overlay does.
    panel->GuideWindow->AddComponent<HelpWindow>();
    return panel;
}

}  // namespace furnish
