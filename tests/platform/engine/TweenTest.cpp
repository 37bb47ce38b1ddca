/*
 * Steps the engine frame by frame and checks what tweens have written to their targets, when they
 * report completion and when they leave the runner. A tween is started with a target, an end value
 * and a duration, then given an ease, a delay or a completion callback. The frame counts assume
 * sixty frames to a second. Ease curves are also evaluated directly, without an engine.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Tween.h"
#include "platform/engine/TweenRunner.h"
#include "tests/platform/engine/EngineFixture.h"

using namespace platform;

namespace {

TEST_F(EngineTest, LinearScaleGrowsEvenlyAndEndsExactlyAfterItsDuration) {
    // Moves the clock off zero first, so the completion time has to be measured from the tween's
    // own start.
    engine->RunFrames(3);
    Transform* t = GameObject::Create("Piece")->transform();
    t->SetLocalScale(Vector3::zero());
    double startTime = Time::timeAsDouble();
    double completedAt = -1;
    DOScale(t, Vector3::one(), 1.0f)->SetEase(Ease::Linear).OnComplete([&] {
        completedAt = Time::timeAsDouble();
    });
    // Thirty frames are half a second and 29 more stop one short of the end. The single frame
    // after that must finish the tween, with the scale exactly one and not merely close.
    engine->RunFrames(30);
    EXPECT_NEAR(t->localScale().x, 0.5f, 1e-5f);
    engine->RunFrames(29);
    EXPECT_LT(t->localScale().x, 1.0f);
    EXPECT_LT(completedAt, 0);
    engine->RunFrame();
    EXPECT_EQ(t->localScale(), Vector3::one());
    EXPECT_NEAR(completedAt - startTime, 1.0, 1e-9);
}

struct EaseCase {
    Ease ease;
    float atHalf;
};

class EaseCurves : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurves, StartAtZeroEndAtOneAndPassTheMidpointAsExpected) {
    EXPECT_EQ(Evaluate(GetParam().ease, 0.0f), 0.0f);
    EXPECT_EQ(Evaluate(GetParam().ease, 1.0f), 1.0f);
    EXPECT_NEAR(Evaluate(GetParam().ease, 0.5f), GetParam().atHalf, 1e-3f);
}

// The decelerating curves are past the middle by half time: OutQuad gives 1 - 0.5 * 0.5 = 0.75 and
// OutCubic 1 - 0.125 = 0.875. OutBack is already beyond its end value there.
INSTANTIATE_TEST_SUITE_P(Usual, EaseCurves,
                         ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::OutQuad, 0.75f},
                                           EaseCase{Ease::InOutQuad, 0.5f}, EaseCase{Ease::InQuad, 0.25f},
                                           EaseCase{Ease::OutCubic, 0.875f}, EaseCase{Ease::InOutSine, 0.5f},
                                           EaseCase{Ease::OutBack, 1.0877f}));

TEST(EaseTest, OutBackOvershootsAndOutElasticOscillates) {
    float peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, Evaluate(Ease::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.05f);
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

TEST_F(EngineTest, MoveAndRotateTweensReachTheirEndValues) {
    Transform* parent = GameObject::Create("P")->transform();
    parent->SetPosition({0, 1, 0});
    Transform* t = GameObject::Create("T", parent)->transform();
    // This target is in world space. With the parent at y = 1 the local position has to end at {3,
    // 2, 3}, while a second tween turns the same transform.
    DOMove(t, {3, 3, 3}, 0.5f)->SetEase(Ease::InOutQuad);
    DOLocalRotate(t, {0, 270, 0}, 0.5f);
    Transform* u = GameObject::Create("U")->transform();
    DOLocalMove(u, {1, 0, 0}, 0.25f)->SetEase(Ease::OutBack);
    engine->RunSeconds(0.5);
    EXPECT_EQ(t->position(), Vector3(3, 3, 3));
    EXPECT_NEAR(t->localEulerAngles().y, 270.0f, 1e-3f);
    EXPECT_EQ(u->localPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(engine->tweens().activeCount(), 0u);
}

TEST_F(EngineTest, KillStopsWhereItIsOrJumpsToTheEnd) {
    Transform* a = GameObject::Create("A")->transform();
    Transform* b = GameObject::Create("B")->transform();
    int notices = 0;
    auto ta = DOLocalMove(a, {10, 0, 0}, 1.0f);
    ta->SetEase(Ease::Linear).OnComplete([&] { ++notices; });
    auto tb = DOLocalMove(b, {10, 0, 0}, 1.0f);
    tb->SetEase(Ease::Linear).OnComplete([&] { ++notices; });
    // Six frames are 0.1 s, which puts both objects at x = 1 on a linear run to 10.
    engine->RunFrames(6);
    ta->Kill();
    // Passing true jumps to the end value and fires the completion callback. The plain Kill above
    // does neither, so just one notice is counted.
    tb->Kill(true);
    engine->RunSeconds(2);
    EXPECT_NEAR(a->localPosition().x, 1.0f, 1e-4f);
    EXPECT_EQ(b->localPosition().x, 10.0f);
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(ta->IsActive());
}

TEST_F(EngineTest, TweenDiesWithItsTargetWithoutNotice) {
    GameObject* go = GameObject::Create("A");
    bool notified = false;
    DOScale(go->transform(), 2.0f, 1.0f)->OnComplete([&] { notified = true; });
    engine->RunFrames(10);
    Object::Destroy(go);
    engine->RunSeconds(2);
    EXPECT_FALSE(notified);
    EXPECT_EQ(engine->tweens().activeCount(), 0u);
}

TEST_F(EngineTest, CustomTargetsTweenThroughGetterAndSetter) {
    GameObject* go = GameObject::Create("A");
    float alpha = 0.0f;
    // The object passed first owns the tween although the value lives in a local variable, which
    // is how DOKill(go) finds it below.
    DOValue<float>(
        Ref<Object>(go), [&] { return alpha; }, [&](float v) { alpha = v; }, 1.0f, 0.5f)
        ->SetEase(Ease::Linear)
        .SetDelay(0.5f);
    // Uses up the delay exactly, so the value has not moved yet. A further 0.25 s is half of the
    // 0.5 s duration.
    engine->RunSeconds(0.5);
    EXPECT_EQ(alpha, 0.0f);
    engine->RunSeconds(0.25);
    EXPECT_NEAR(alpha, 0.5f, 1e-4f);
    // Returns how many tweens it stopped; this one still had a quarter of a second to run.
    EXPECT_EQ(DOKill(go), 1);
}

}  // namespace
