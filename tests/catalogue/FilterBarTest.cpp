/*
 * Checks how the catalogue window's filter toggles and model items react to replies and choices,
 * without a network. The fixture builds the game panel in a temporary data folder and plays the
 * tree load by calling the window's callbacks itself: first the second-level categories, then the
 * brands and styles of each. The tests then switch toggles and read back the window's current
 * choices, labels, colours and which toggles are active. The last test does the same for a model
 * item that is cleared and downloaded again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ArScreens.h"
#include "ar/GamePanel.h"
#include "catalogue/EquListPanel.h"
#include "catalogue/LabelColors.h"
#include "catalogue/LocalModelIndex.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/RectTransform.h"
#include "tests/support/TempDir.h"
#include "ui/UIManager.h"

namespace furnish::testing {
namespace {

// The game panel with the real catalogue window, fed by the tree load's callbacks directly.
class FilterBarTest : public ::testing::Test {
protected:
    FilterBarTest() {
        // Set before anything is built, so that the local model index is read and written inside
        // the temporary folder.
        platform::Application::SetPersistentDataPath((dir.Path() / "files").string());
        engine.BeginBatch();
        platform::GameObject* root = platform::GameObject::Create("UIManager");
        root->AddComponent<platform::Canvas>();
        root->AddComponent<platform::RectTransform>()->Stretch();
        root->AddComponent<UIManager>()->UIRoot = root->transform();
        panel = ArScreens::BuildGamePanel(root->transform());
        engine.EndBatch();
        engine.RunFrame();
        panel->Show();
        // The panel holds the window under a more general type, and the cast gives null if it is
        // another kind of window.
        window = dynamic_cast<EquListPanel*>(panel->EquListPanel.Get());

        // First level "1" with "11" and "12", both offering brand "B1"; first level "2" with "21".
        sofas = std::make_shared<Category>("1", "沙发", "1");
        for (const char* id : {"11", "12"})
            sofas->Category2List.push_back(std::make_shared<Category2>(id, id, "1"));
        // The current tab must be set before the callbacks run: filters of a category outside it
        // arrive hidden, as "21" does in a later test.
        window->CurrentCategory = sofas;
        window->GenerateCategory2Item(WebResponds::Success, "1", sofas->Category2List);
        // B1 is offered by both categories on purpose, while B2 and S1 belong to "11" alone and B3
        // and S2 to "12" alone.
        Offer("11", {"B1", "B2"}, {"S1"});
        Offer("12", {"B1", "B3"}, {"S2"});
    }

    // Plays one successful filter reply for the second-level category `key`. The values are put
    // both on the category in the tab and into the callback, so the two agree. A key the tab does
    // not have leaves category2 null, and then only the callback sees the values.
    void Offer(const std::string& key, std::vector<std::string> brands, std::vector<std::string> styles) {
        std::shared_ptr<Category2> category2;
        for (const auto& c : sofas->Category2List)
            if (c->ID == key) category2 = c;
        std::vector<std::shared_ptr<Brand>> brandList;
        for (const auto& id : brands)
            brandList.push_back(std::make_shared<Brand>(id, "品牌" + id, "1"));
        std::vector<std::shared_ptr<Style>> styleList;
        for (const auto& id : styles)
            styleList.push_back(std::make_shared<Style>(id, "风格" + id, "1"));
        if (category2) {
            category2->BrandList = brandList;
            category2->StyleList = styleList;
        }
        // The two empty lists are the remaining filter kinds, which these tests do not offer.
        window->GenerateOthersItem(WebResponds::Success, key, brandList, styleList, {}, {});
        engine.RunFrame();
    }

    // Looks among the direct children of the three toggle containers and reads the toggle's own
    // active flag, so a closed drop-down above it does not count as hidden. A name that is not
    // there fails the test, which keeps an EXPECT_FALSE from passing merely because the toggle was
    // never built.
    bool Shown(const std::string& name) const {
        for (const auto* container :
             {window->BrandBorn.Get(), window->StyleBorn.Get(), window->CategoryBorn.Get()})
            for (int i = 0; i < container->childCount(); ++i)
                if (container->GetChild(i)->gameObject()->name == name)
                    return container->GetChild(i)->gameObject()->activeSelf();
        ADD_FAILURE() << "no toggle " << name;
        return false;
    }
    // Searches by object name and gives null when nothing is found, so callers pass names that the
    // fixture's offers have built.
    platform::Toggle* ToggleOf(const std::string& name) const {
        platform::GameObject* go = platform::GameObject::Find(name);
        return go ? go->GetComponent<platform::Toggle>() : nullptr;
    }
    static std::string Label(const platform::Ref<platform::Toggle>& toggle) {
        return LabelColors::ChildText(toggle->gameObject())->text();
    }

    // Declared before the engine and therefore destroyed after it: the folder still exists while
    // the engine is torn down.
    testsupport::TempDir dir;
    platform::Engine engine;
    furnish::GamePanel* panel = nullptr;
    EquListPanel* window = nullptr;
    std::shared_ptr<Category> sofas;
};

TEST_F(FilterBarTest, AValueOfferedTwiceHasOneToggleThatEitherCategoryShows) {
    // Four brand offers, B1 and B2 then B1 and B3, make three distinct ids and so three toggles.
    EXPECT_EQ(window->BrandItemDict.size(), 3u);
    // Both categories must point to the same toggle object, not to two toggles with equal names.
    EXPECT_EQ(window->Category2Dict.at("11").BrandList[0].Get(),
              window->Category2Dict.at("12").BrandList[0].Get());
    // No second level chosen: every value of the tab's categories is offered.
    for (const char* name :
         {"BrandToggleItem_B1", "BrandToggleItem_B2", "BrandToggleItem_B3", "StyleToggleItem_S1"})
        EXPECT_TRUE(Shown(name)) << name;

    // Category "12" offers B1, B3 and S2, so B2 and S1 have to disappear while the shared B1
    // stays.
    ToggleOf("CategoryToggleItem_12")->SetIsOn(true);
    EXPECT_EQ(window->CurrentCategory2->ID, "12");
    EXPECT_EQ(Label(window->CategoryShowToggle), "12");
    EXPECT_TRUE(Shown("BrandToggleItem_B1"));
    EXPECT_TRUE(Shown("BrandToggleItem_B3"));
    EXPECT_FALSE(Shown("BrandToggleItem_B2"));
    EXPECT_FALSE(Shown("StyleToggleItem_S1"));

    // Going straight from "12" to "11" must show B2 again as well as hide B3.
    ToggleOf("CategoryToggleItem_11")->SetIsOn(true);
    EXPECT_TRUE(Shown("BrandToggleItem_B1"));
    EXPECT_TRUE(Shown("BrandToggleItem_B2"));
    EXPECT_FALSE(Shown("BrandToggleItem_B3"));

    // Back to the whole tab: the head says "品 类" again and the union is offered.
    window->CategoryToggle_All->SetIsOn(true);
    EXPECT_EQ(Label(window->CategoryShowToggle), "品 类");
    // No choice is an object with an empty ID, not a null pointer, and the same holds for brand
    // and style below.
    EXPECT_EQ(window->CurrentCategory2->ID, "");
    EXPECT_TRUE(Shown("BrandToggleItem_B3"));
    EXPECT_TRUE(Shown("BrandToggleItem_B2"));
}

TEST_F(FilterBarTest, ChoicesLabelsAndLateArrivals) {
    ToggleOf("BrandToggleItem_B2")->SetIsOn(true);
    EXPECT_EQ(window->CurrentBrand->ID, "B2");
    EXPECT_EQ(LabelColors::ChildText(ToggleOf("BrandToggleItem_B2")->gameObject())->color,
              LabelColors::Chosen);
    window->BrandToggle_All->SetIsOn(true);
    EXPECT_EQ(window->CurrentBrand->ID, "");
    // The label has to lose its colour although it was the all-toggle that was switched, not B2
    // itself.
    EXPECT_EQ(LabelColors::ChildText(ToggleOf("BrandToggleItem_B2")->gameObject())->color,
              LabelColors::Plain);

    // A style's name stays on its head after its all-toggle lifts the choice.
    ToggleOf("StyleToggleItem_S2")->SetIsOn(true);
    // The category head differs: in the test above it goes back to its fixed text.
    EXPECT_EQ(Label(window->StyleShowToggle), "风格S2");
    window->StyleToggle_All->SetIsOn(true);
    EXPECT_EQ(window->CurrentStyle->ID, "");
    EXPECT_EQ(Label(window->StyleShowToggle), "风格S2");

    // An open drop-down's head turns red and drops its mark.
    window->CategoryShowToggle->SetIsOn(true);
    EXPECT_EQ(LabelColors::ChildText(window->CategoryShowToggle->gameObject())->color, LabelColors::Open);
    EXPECT_FALSE(window->CategoryShowToggle->transform()->Find("NormalMark")->gameObject()->activeSelf());
    window->CategoryShowToggle->SetIsOn(false);
    EXPECT_EQ(LabelColors::ChildText(window->CategoryShowToggle->gameObject())->color, LabelColors::Plain);
    EXPECT_TRUE(window->CategoryShowToggle->transform()->Find("NormalMark")->gameObject()->activeSelf());

    // Filters of another tab's category arrive hidden, and a failed reply builds nothing.
    window->GenerateOthersItem(WebResponds::Success, "21", {std::make_shared<Brand>("B9", "品牌9", "1")}, {},
                               {}, {});
    // Shown fails for a missing toggle, so this also proves that B9 was built.
    EXPECT_FALSE(Shown("BrandToggleItem_B9"));
    // The reply carries a brand all the same, so it is the status that must keep it out of both
    // dictionaries.
    window->GenerateOthersItem(WebResponds::Disconnect, "22", {std::make_shared<Brand>("B8", "品牌8", "1")},
                               {}, {}, {});
    EXPECT_FALSE(window->BrandItemDict.contains("B8"));
    EXPECT_FALSE(window->Category2Dict.contains("22"));
}

TEST_F(FilterBarTest, ClearedItemsVeilAgainAndADownloadAfterwardsIsListedOnce) {
    auto model =
        std::make_shared<ModelInfo>("m1", "沙发", "m1.bundle", "m1.png", "", "/d/m1.bundle", "m1.bundle");
    // A model that is already local is listed as used and unveiled as soon as its item is
    // generated.
    model->isLocal = true;
    window->GenerateModelItem({model});
    ARObjItem* item = window->ARObjItemDict.at("m1");
    ASSERT_EQ(panel->UsedObjItemList.size(), 1u);
    EXPECT_FALSE(item->Mask->activeSelf());

    item->ClearData();
    EXPECT_TRUE(item->Mask->activeSelf());
    EXPECT_EQ(item->NameText->color, LabelColors::NotLocal);
    EXPECT_FALSE(item->Info->isLocal);
    // Clearing forgets the local path but keeps the file name.
    EXPECT_EQ(item->Info->LocalModelPath, "");
    EXPECT_EQ(item->Info->FileName, "m1.bundle");

    item->ABDownloadCallBack(DownLoadResponds::Success, 1.0f, nullptr, "/d/m1.bundle", "m1.bundle");
    EXPECT_FALSE(item->Mask->activeSelf());
    // The item was already counted when it was generated, so the download must not add it a second
    // time.
    EXPECT_EQ(panel->UsedObjItemList.size(), 1u);
    EXPECT_EQ(LocalModelIndex::Read().size(), 1u);
    // A second report of the same download changes nothing more.
    item->ABDownloadCallBack(DownLoadResponds::Success, 1.0f, nullptr, "/d/m1.bundle", "m1.bundle");
    EXPECT_EQ(LocalModelIndex::Read().size(), 1u);
}

}  // namespace
}  // namespace furnish::testing
