// The filter bar of the catalogue window: second-level categories, styles, brands, colour families
// and services, each value one toggle shared by every category that offers it.
#include "catalogue/EquListPanel.h"
#include "catalogue/LabelColors.h"
#include "platform/engine/Object.h"
#include "platform/widgets/ToggleGroup.h"

namespace furnish {

using platform::GameObject;
using platform::Ref;
using platform::Toggle;

namespace {

constexpr const char* CategoryHeadText = "品 类";

// Gives null when the container is not set or carries no toggle group; the callers hand the result
// straight to SetGroup.
platform::ToggleGroup* GroupOf(const Ref<platform::Transform>& container) {
    return container ? container->gameObject()->GetComponent<platform::ToggleGroup>() : nullptr;
}

// Leaves things as they are when the head is not set or has no label child, so callers need not
// test first.
void SetHeadLabel(const Ref<Toggle>& head, const std::string& text) {
    if (platform::Text* label = head ? LabelColors::ChildText(head->gameObject()) : nullptr)
        label->SetText(text);
}

void Activate(const std::vector<Ref<Toggle>>& toggles) {
    for (const Ref<Toggle>& toggle : toggles)
        if (toggle) toggle->gameObject()->SetActive(true);
}

// The one toggle of a filter value: the one made before for its id, or a new copy of the template
// in the container, labelled and wired with `choose`.
template <class Item, class Record, class Choose>
Ref<Toggle> ValueToggle(std::map<std::string, Ref<Item>>& items, const std::shared_ptr<Record>& value,
                        const Ref<GameObject>& original, const Ref<platform::Transform>& container,
                        std::shared_ptr<Record> Item::*info, Choose choose) {
    // A value offered by several categories keeps the record, label and listener of its first
    // appearance. If brand "7" comes with category A and then with B, the second call returns A's
    // toggle here and makes no copy, so both categories' lists hold the same toggle.
    if (auto it = items.find(value->ID); it != items.end() && it->second) return it->second->Tg;
    if (!original || !container) return nullptr;
    GameObject* copy = platform::Object::Instantiate(original.Get(), container.Get(), false);
    auto* item = copy ? copy->template GetComponent<Item>() : nullptr;
    if (!item || !item->Tg) return nullptr;
    copy->SetActive(true);
    copy->name = original->name + "_" + value->ID;  // automation paths name the value
    item->*info = value;
    item->Tg->SetGroup(GroupOf(container));
    if (!item->NameText) item->NameText = LabelColors::ChildText(copy);
    if (item->NameText) item->NameText->SetText(value->Name);
    Ref<platform::Text> label = item->NameText;
    // Off only recolours the label; the current choice is replaced by whichever toggle reports on.
    // The listener holds the record itself, so choosing needs no lookup by id.
    item->Tg->onValueChanged.AddListener([label, value, choose](bool on) {
        LabelColors::Mark(label, on);
        if (on) choose(value);
    });
    // Stored last, once the item is wired. A copy that failed above leaves no entry, so the next
    // category offering this value tries again.
    items[value->ID] = item;
    return item->Tg;
}

}  // namespace

// Here `key` is a second-level id. Take a tab with categories c1 and c2: while neither is chosen,
// both give true and c3 of another tab gives false; once c2 is chosen, only c2 gives true.
// GenerateOthersItem uses this to place replies that arrive after the user has moved on.
bool EquListPanel::FiltersInView(const std::string& key) const {
    if (!CurrentCategory2->ID.empty()) return key == CurrentCategory2->ID;
    for (const auto& category2 : CurrentCategory->Category2List)
        if (category2 && category2->ID == key) return true;
    return false;
}

// Here `key` is the first-level id, the tab that owns the list. One toggle is made per usable
// record, and its listener leads to OnCategory2. Null records, and copies without the item
// component or its toggle, are passed over, so the stored list can be shorter than the reply.
void EquListPanel::GenerateCategory2Item(WebResponds responds, const std::string& key,
                                         const std::vector<std::shared_ptr<Category2>>& category2List) {
    if (responds != WebResponds::Success) return;
    Ref<EquListPanel> self(this);
    std::vector<Ref<Toggle>> toggles;
    for (const std::shared_ptr<Category2>& category2 : category2List) {
        if (!category2 || !CategoryToggleItem || !CategoryBorn) continue;
        GameObject* copy = platform::Object::Instantiate(CategoryToggleItem.Get(), CategoryBorn.Get(), false);
        auto* item = copy ? copy->GetComponent<furnish::CategoryToggleItem>() : nullptr;
        if (!item || !item->Tg) continue;
        copy->SetActive(true);
        copy->name = "CategoryToggleItem_" + category2->ID;
        item->Category2Info = category2;
        // All second-level toggles share the group of the one container, whichever tab they belong
        // to; the tabs differ only in which toggles are active.
        item->Tg->SetGroup(GroupOf(CategoryBorn));
        if (item->NameText) item->NameText->SetText(category2->Name);
        Ref<Toggle> toggle = item->Tg;
        item->Tg->onValueChanged.AddListener([self, category2, toggle](bool on) {
            if (self) self->OnCategory2(category2, toggle, on);
        });
        // Toggles of another tab than the chosen one wait hidden until their tab is chosen.
        copy->SetActive(key == CurrentCategory->ID);
        toggles.push_back(toggle);
    }
    CategoryDict.try_emplace(key, std::move(toggles));
}

// Runs for both directions of a change. Off merely recolours the label; on makes the category
// current, renames the drop-down head, clears the filter values in view and brings up those of
// this category.
void EquListPanel::OnCategory2(const std::shared_ptr<Category2>& category2, Ref<Toggle> toggle, bool on) {
    auto* item = toggle ? toggle->gameObject()->GetComponent<furnish::CategoryToggleItem>() : nullptr;
    Ref<platform::Text> label = item ? item->NameText : nullptr;
    LabelColors::Mark(label, on);
    if (!on) return;
    // Set before the filters are looked up: if this category's values have not arrived yet,
    // nothing is found below, and GenerateOthersItem later shows them because FiltersInView
    // compares against this id.
    CurrentCategory2 = category2;
    SetHeadLabel(CategoryShowToggle, label ? label->text() : category2->Name);
    // Hiding has to come before showing. Values are shared between categories, so hiding
    // afterwards would also take away those just brought up.
    HideItem();
    if (auto it = Category2Dict.find(category2->ID); it != Category2Dict.end())
        ShowCategory2Content(it->second);
}

// Here `key` is a second-level id. The four loops do the same work for brands, styles, colours and
// services: find or make the value's toggle, set its visibility, and collect it in `content`,
// which OnCategory2 later hands to ShowCategory2Content.
void EquListPanel::GenerateOthersItem(WebResponds responds, const std::string& key,
                                      const std::vector<std::shared_ptr<Brand>>& BrandList,
                                      const std::vector<std::shared_ptr<Style>>& StyleList,
                                      const std::vector<std::shared_ptr<FurnitureColor>>& FurnitureColorList,
                                      const std::vector<std::shared_ptr<Service>>& ServiceList) {
    if (responds != WebResponds::Success) return;
    Ref<EquListPanel> self(this);
    // Worked out once, as nothing in the loops changes the current categories.
    const bool inView = FiltersInView(key);
    Category2Content content;
    // An existing toggle is left alone when this category is out of view, because the category on
    // screen may be showing the same toggle. With brand "7" visible for c1, a late reply for c2
    // that also offers "7" must not hide it; a brand first met in that reply is hidden.
    auto keep = [inView](std::vector<Ref<Toggle>>& list, Ref<Toggle> toggle, bool wasNew) {
        if (!toggle) return;
        // A new toggle shows only while its category's filters are in view.
        if (wasNew || inView) toggle->gameObject()->SetActive(inView);
        list.push_back(std::move(toggle));
    };
    for (const auto& brand : BrandList) {
        // Must be read before ValueToggle runs, since that call adds the id to the map and the
        // value would then never count as new.
        const bool wasNew = !BrandItemDict.contains(brand->ID);
        keep(content.BrandList,
             ValueToggle(BrandItemDict, brand, BrandToggleItem, BrandBorn,
                         &furnish::BrandToggleItem::BrandInfo,
                         [self](const std::shared_ptr<Brand>& value) {
                             if (self) self->CurrentBrand = value;
                         }),
             wasNew);
    }
    for (const auto& style : StyleList) {
        const bool wasNew = !StyleItemDict.contains(style->ID);
        keep(content.StyleList,
             ValueToggle(StyleItemDict, style, StyleToggleItem, StyleBorn,
                         &furnish::StyleToggleItem::StyleInfo,
                         [self](const std::shared_ptr<Style>& value) {
                             if (!self) return;
                             self->CurrentStyle = value;
                             auto it = self->StyleItemDict.find(value->ID);
                             // The head takes the text shown on the toggle's own label and falls
                             // back to the record's name when the item or its label is gone. The
                             // item is looked up at the time of the choice, because it is not yet
                             // in the map when this listener is built.
                             SetHeadLabel(self->StyleShowToggle, it != self->StyleItemDict.end() &&
                                                                         it->second && it->second->NameText
                                                                     ? it->second->NameText->text()
                                                                     : value->Name);
                         }),
             wasNew);
    }
    for (const auto& color : FurnitureColorList) {
        const bool wasNew = !ColorItemDict.contains(color->ID);
        keep(content.FurnitureColorList,
             ValueToggle(ColorItemDict, color, ColorToggleItem, ColorBorn,
                         &furnish::ColorToggleItem::ColorInfo,
                         [self](const std::shared_ptr<FurnitureColor>& value) {
                             if (self) self->CurrentFurnitureColor = value;
                         }),
             wasNew);
    }
    for (const auto& service : ServiceList) {
        const bool wasNew = !ServiceItemDict.contains(service->ID);
        keep(content.ServiceList,
             ValueToggle(ServiceItemDict, service, ServiceToggleItem, ServiceBorn,
                         &furnish::ServiceToggleItem::ServiceInfo,
                         [self](const std::shared_ptr<Service>& value) {
                             if (self) self->CurrentService = value;
                         }),
             wasNew);
    }
    // The first content stored for an id stays; a later call with the same key does not replace
    // it.
    Category2Dict.try_emplace(key, std::move(content));
}

// Wires the three heads and the five all-toggles. Listeners are added on every call and none is
// removed here, so a second call would make each change run its handler twice.
void EquListPanel::AllToggleInit() {
    Ref<EquListPanel> self(this);
    // All three heads look alike while open: red label, closed-state mark hidden.
    auto dropDown = [](const Ref<Toggle>& head, Ref<AlphaLerp> layout) {
        if (!head) return;
        Ref<platform::Text> label = LabelColors::ChildText(head->gameObject());
        platform::Transform* markChild = head->transform()->Find("NormalMark");
        Ref<GameObject> mark = markChild ? markChild->gameObject() : nullptr;
        // The layout, label and mark are captured once and tested separately, so a head lacking
        // one of them still drives the others.
        head->onValueChanged.AddListener([layout, label, mark](bool on) {
            if (layout) {
                if (on)
                    layout->Show(true);
                else
                    layout->Hide(true);
            }
            if (label) label->color = on ? LabelColors::Open : LabelColors::Plain;
            if (mark) mark->SetActive(!on);
        });
    };
    dropDown(CategoryShowToggle, CategoryLayout);
    dropDown(OtherShowToggle, OtherLayout);
    dropDown(StyleShowToggle, StyleLayout);

    // Each all-toggle: white label and no restriction while on, black label while off.
    auto all = [](const Ref<Toggle>& toggle, std::function<void()> choose) {
        if (!toggle) return;
        Ref<platform::Text> label = LabelColors::ChildText(toggle->gameObject());
        toggle->onValueChanged.AddListener([label, choose](bool on) {
            LabelColors::Mark(label, on);
            if (on) choose();
        });
    };
    // Back to the whole tab: with an empty second-level category, FiltersInView accepts every
    // category of the current tab, and ResetOtherInfo brings up the values of all of them.
    all(CategoryToggle_All, [self] {
        if (!self) return;
        SetHeadLabel(self->CategoryShowToggle, CategoryHeadText);
        self->CurrentCategory2 = std::make_shared<Category2>();
        self->ResetOtherInfo();
    });
    all(StyleToggle_All, [self] {
        // A new empty record is assigned instead of emptying the current one, which is shared with
        // the style's toggle and its listener; clearing it in place would wipe the value that
        // toggle stands for. The other filters do the same.
        if (self) self->CurrentStyle = std::make_shared<Style>();
    });
    all(BrandToggle_All, [self] {
        if (self) self->CurrentBrand = std::make_shared<Brand>();
    });
    all(ServiceToggle_All, [self] {
        if (self) self->CurrentService = std::make_shared<Service>();
    });
    all(ColorToggle_All, [self] {
        if (self) self->CurrentFurnitureColor = std::make_shared<FurnitureColor>();
    });
}

// Clears the four filter containers without touching the second-level categories. The toggles are
// kept, hidden and off, for the next category that offers them.
void EquListPanel::HideItem() {
    for (const Ref<platform::Transform>& container : {StyleBorn, BrandBorn, ColorBorn, ServiceBorn}) {
        if (!container) continue;
        // Starts at 1 because child 0 is the all-toggle, which has to stay visible.
        for (int i = 1; i < container->childCount(); ++i) {
            GameObject* child = container->GetChild(i)->gameObject();
            // Out of its group first, so that the one toggle on may be turned off.
            child->SetActive(false);
            if (auto* toggle = child->GetComponent<Toggle>()) toggle->SetIsOn(false);
        }
    }
}

// Shows the union of the values offered by the current tab's second-level categories. It reads the
// category records, not Category2Dict, so a value is found by its id whichever category made its
// toggle.
void EquListPanel::ResetOtherInfo() {
    HideItem();
    const auto& category2List = CurrentCategory->Category2List;
    // An id without a toggle is skipped; its toggle is made and shown when GenerateOthersItem
    // handles the category. A value listed by two categories is merely activated twice.
    auto show = [](const auto& items, const std::string& id) {
        if (auto it = items.find(id); it != items.end() && it->second && it->second->Tg)
            it->second->Tg->gameObject()->SetActive(true);
    };
    for (const auto& category2 : category2List)
        for (const auto& style : category2->StyleList)
            show(StyleItemDict, style->ID);
    for (const auto& category2 : category2List)
        for (const auto& color : category2->FurnitureColorList)
            show(ColorItemDict, color->ID);
    for (const auto& category2 : category2List)
        for (const auto& service : category2->ServiceList)
            show(ServiceItemDict, service->ID);
    for (const auto& category2 : category2List)
        for (const auto& brand : category2->BrandList)
            show(BrandItemDict, brand->ID);
}

// Expects HideItem to have run, as it only adds toggles to the view and hides none.
void EquListPanel::ShowCategory2Content(const Category2Content& content) {
    Activate(content.StyleList);
    Activate(content.BrandList);
    Activate(content.FurnitureColorList);
    Activate(content.ServiceList);
    // Selects "no restriction" in each filter. The listeners from AllToggleInit then put empty
    // records in place of choices made under another category.
    for (const Ref<Toggle>& all : {BrandToggle_All, ServiceToggle_All, ColorToggle_All, StyleToggle_All})
        if (all) all->SetIsOn(true);
}

}  // namespace furnish
