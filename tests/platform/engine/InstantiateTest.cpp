/*
 * Tests how object trees are duplicated, from a live GameObject or Component through
 * Object::Instantiate or from a builder registered with Resources. A small component carries
 * handles to targets inside and outside the copied tree, plus a child count taken in Awake. By
 * comparing these fields on source and copy, the tests see which handles were redirected and
 * whether the copy woke with its children attached. Inactive sources, a component that cannot be
 * copied and an unknown resource path are covered as well.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Transform.h"
#include "tests/platform/engine/EngineFixture.h"

using namespace platform;

namespace {

class Item : public Component {
public:
    Ref<GameObject> label;    // inside the copied subtree
    Ref<GameObject> outside;  // somewhere else
    // Holds handles inside a container, so redirecting them has to reach into vector elements as
    // well as plain Ref fields.
    std::vector<Ref<Item>> peers;
    int value = 0;
    // No child count can be -1, so a value of 0 or more means Awake ran on this instance or on the
    // one it was copied from.
    int awakeChildren = -1;
    void Awake() override { awakeChildren = transform()->childCount(); }
};

TEST_F(EngineTest, InstantiateCopiesComponentsChildrenAndRemapsInnerHandles) {
    GameObject* outside = GameObject::Create("Elsewhere");
    GameObject* original = GameObject::Create("Item");
    original->layer = 10;
    original->tag = "Furniture";
    GameObject* label = GameObject::Create("Label", original->transform());
    label->transform()->SetLocalPosition({0, 1, 0});
    auto* item = original->AddComponent<Item>();
    auto* labelItem = label->AddComponent<Item>();
    item->label = label;
    item->outside = outside;
    // One entry points at the component itself and one at a component on the child. Both targets
    // are in the copied tree, so both entries must lead to their counterparts in the copy.
    item->peers = {item, labelItem};
    item->value = 7;

    Transform* parent = GameObject::Create("List")->transform();
    // The label's world x tells whether the copy really hangs under this parent: 100 from the
    // parent plus 0 from the copy and 0 from the label gives the 100 expected below.
    parent->SetPosition({100, 0, 0});
    GameObject* copy = Object::Instantiate(original, parent);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Item(Clone)");
    EXPECT_EQ(copy->layer, 10);
    EXPECT_EQ(copy->tag, "Furniture");
    EXPECT_EQ(copy->transform()->parent(), parent);
    auto* copiedItem = copy->GetComponent<Item>();
    ASSERT_NE(copiedItem, nullptr);
    EXPECT_NE(copiedItem, item);
    EXPECT_EQ(copiedItem->value, 7);
    GameObject* copiedLabel = copy->transform()->Find("Label")->gameObject();
    EXPECT_EQ(copiedItem->label.Get(), copiedLabel);
    // The target is not part of the copied tree, so this handle keeps pointing at the same object.
    EXPECT_EQ(copiedItem->outside.Get(), outside);
    ASSERT_EQ(copiedItem->peers.size(), 2u);
    EXPECT_EQ(copiedItem->peers[0].Get(), copiedItem);
    EXPECT_EQ(copiedItem->peers[1].Get(), copiedLabel->GetComponent<Item>());
    // The original is untouched and the copy woke with its children in place.
    EXPECT_EQ(item->label.Get(), label);
    EXPECT_EQ(copiedItem->awakeChildren, 1);
    EXPECT_EQ(copiedLabel->transform()->position().x, 100.0f);
}

TEST_F(EngineTest, InstantiateOfAComponentReturnsTheCopysComponent) {
    GameObject* original = GameObject::Create("A");
    auto* item = original->AddComponent<Item>();
    original->SetActive(false);
    // Awake already stored 0 when the component was added to the active object. Overwriting it
    // with -5, which childCount cannot return, separates a copied field from a fresh Awake.
    item->awakeChildren = -5;
    Item* copy = Object::Instantiate(item);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, item);
    EXPECT_FALSE(copy->gameObject()->activeSelf());
    EXPECT_EQ(copy->awakeChildren, -5);  // copied, and not woken: the copy is inactive too
    EXPECT_FALSE(copy->isActiveAndEnabled());
}

class Unique : public Component {
public:
    // A unique_ptr member deletes the implicit copy constructor, which makes this component
    // impossible to copy.
    std::unique_ptr<int> data = std::make_unique<int>(1);
};

TEST_F(EngineTest, ComponentsThatCannotBeCopiedAreSkippedWithAnError) {
    GameObject* original = GameObject::Create("A");
    original->AddComponent<Unique>();
    original->AddComponent<Item>();
    GameObject* copy = Object::Instantiate(original);
    EXPECT_EQ(copy->GetComponent<Unique>(), nullptr);
    EXPECT_NE(copy->GetComponent<Item>(), nullptr);
    EXPECT_TRUE(log->Contains("cannot be copied"));
}

TEST_F(EngineTest, ResourceTemplatesBuildUnderAParentAndWakeAsAWhole) {
    Resources::Register("UIPanel/ScanPanel", [](GameObject& root) {
        // Item is added before the label exists. The count of 1 checked below is therefore
        // possible only if Awake waits until the builder has finished.
        auto* item = root.AddComponent<Item>();
        GameObject* label = GameObject::Create("Label", root.transform());
        item->label = label;
    });
    Transform* uiRoot = GameObject::Create("UIRoot")->transform();
    GameObject* panel = Resources::Instantiate("UIPanel/ScanPanel", uiRoot);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name, "ScanPanel");
    EXPECT_EQ(panel->transform()->parent(), uiRoot);
    EXPECT_EQ(panel->GetComponent<Item>()->awakeChildren, 1);
    EXPECT_EQ(panel->GetComponent<Item>()->label.Get(), panel->transform()->Find("Label")->gameObject());

    GameObject* tmpl = Resources::Load("UIPanel/ScanPanel");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_EQ(Resources::Load("UIPanel/ScanPanel"), tmpl);
    EXPECT_FALSE(tmpl->ActiveInHierarchy());
    EXPECT_EQ(Object::FindObjectsOfType<Item>(true).size(), 1u);  // templates are not in the scenes
    GameObject* copy = Object::Instantiate(tmpl, uiRoot);
    // The template is inactive, yet a copy placed under an active parent comes out active without
    // a SetActive call.
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_EQ(copy->GetComponent<Item>()->label.Get(), copy->transform()->Find("Label")->gameObject());

    EXPECT_EQ(Resources::Instantiate("UIPanel/Missing", uiRoot), nullptr);
    EXPECT_TRUE(log->Contains("UIPanel/Missing"));
}

}  // namespace
