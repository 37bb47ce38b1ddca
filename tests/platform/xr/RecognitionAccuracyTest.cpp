/*
 * Measures how closely ImageRecognizer places a wall card in rendered camera pictures of the
 * living room, and checks that it reports nothing where no card shows. In the first test Shoot
 * turns a pose into a picture, Detect gives positions relative to the camera, and these are
 * carried back into the room and compared with the surface the card hangs on. The second test
 * draws random poses, drops those with a card in view and hands the rest to worker threads in
 * batches. Fixed seeds make the poses repeat from run to run.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/xr/RecognitionFixture.h"

using namespace platform;

namespace {

// While Measure runs, the two errors hold sums; they become means at its end. They stay 0 if
// nothing was recognised, so check recognised before reading them as accuracy.
struct Measured {
    int frames = 0;
    int recognised = 0;
    double positionCm = 0.0;  // mean over recognised frames
    double angleDeg = 0.0;
};

class XrRecognitionAccuracy : public RecognitionTest {
protected:
    // A skip or a fatal failure in SetUpRoom keeps the test body from running, so the tests use
    // feed and recognizer without checking them.
    void SetUp() override { SetUpRoom("living-room"); }

    // Frames around one viewpoint, the hand shaking a little (±2 cm, ±1.5°), seeded.
    Measured Measure(const std::string& name, float distance, float angle, int frames) {
        // The seed differs for each row of the table: 0.5 m at 30 degrees gives 530, 2 m at 60
        // degrees gives 2060. A row's shaking therefore doesn't depend on the rows before it.
        std::mt19937 random(static_cast<unsigned>(distance * 1000 + angle));
        std::uniform_real_distribution<float> shake(-1.0f, 1.0f);
        const RoomSurface& truth = Surface(name);
        int target = TargetIndex(name);
        Measured m;
        for (int i = 0; i < frames; ++i) {
            XrCameraPose pose = Facing(name, distance, angle);
            pose.position += Vector3{shake(random), shake(random), shake(random)} * 0.02f;
            pose.yaw += shake(random) * 1.5f;
            pose.pitch += shake(random) * 1.5f;
            XrCameraImage image = Shoot(pose, i);
            ++m.frames;
            for (const ImageDetection& d : recognizer->Detect(image)) {
                if (d.target != target) continue;
                Quaternion camera = pose.rotation();
                // Detections are relative to the camera. Turning by the shaken pose, not the one
                // Facing gave, keeps the hand's shake out of the error; the normal is a direction,
                // so it is only turned.
                Vector3 position = camera * d.position + pose.position;
                Vector3 normal = camera * d.normal;
                ++m.recognised;
                m.positionCm += (position - truth.center).magnitude() * 100.0;
                m.angleDeg +=
                    std::acos(std::clamp(Vector3::Dot(normal, truth.normal), -1.0f, 1.0f)) * 57.29578;
            }
        }
        if (m.recognised > 0) {
            m.positionCm /= m.recognised;
            m.angleDeg /= m.recognised;
        }
        return m;
    }
};

// The wall card from 0.5, 1 and 2 m, square on and 30 and 60 degrees to its normal: the share
// of frames it is found in and the error against where the room hangs it. The table goes to the
// test's output; docs/xr.md keeps a copy.
TEST_F(XrRecognitionAccuracy, WallCardAtDistancesAndAngles) {
    struct Case {
        float distance, angle;
        double minShare, maxCm, maxDeg;  // minShare 0: measured, not required
    };
    // With ten frames a share of 0.9 asks for at least nine recognitions and 0.7 for seven.
    const Case cases[] = {
        {0.5f, 0, 0.9, 2, 5},  {0.5f, 30, 0.9, 2, 5}, {0.5f, 60, 0.9, 2, 5},
        {1.0f, 0, 0.9, 2, 5},  {1.0f, 30, 0.9, 2, 5}, {1.0f, 60, 0.9, 2, 5},
        {2.0f, 0, 0.7, 3, 15}, {2.0f, 30, 0, 3, 15},  {2.0f, 60, 0, 3, 15},
    };
    std::printf("distance  angle  recognised  position cm  angle deg\n");
    for (const Case& c : cases) {
        Measured m = Measure("card-armchair-wing", c.distance, c.angle, 10);
        // Printed before the checks, so a row that fails them still shows its numbers.
        std::printf("%6.1f m  %4.0f°  %4d/%-4d  %10.2f  %9.2f\n", c.distance, c.angle, m.recognised, m.frames,
                    m.positionCm, m.angleDeg);
        SCOPED_TRACE(std::to_string(c.distance) + " m, " + std::to_string(c.angle) + " degrees");
        EXPECT_GE(m.recognised, c.minShare * m.frames);
        if (m.recognised == 0) continue;
        EXPECT_LE(m.positionCm, c.maxCm);
        EXPECT_LE(m.angleDeg, c.maxDeg);
    }
}

// A thousand camera pictures of the room with none of the cards in view, looked at for the
// cards alone (as the picture mode does): the room's other pictures, its furniture and its floor
// must never pass for a card.
TEST_F(XrRecognitionAccuracy, NoCardInViewFindsNothingInAThousandFrames) {
    std::vector<RecognitionTarget> targets;
    for (const RoomPicture& p : room->pictures)
        if (p.name.rfind("card-", 0) == 0) targets.push_back({p.name, p.image, {p.width, p.height}});
    ASSERT_EQ(targets.size(), 2u);
    // The fixture's recognizer knows all the room's pictures; this one knows only the cards, so
    // any detection at all is a false one.
    const ImageRecognizer cards(std::move(targets));
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> x(geometry->minX() + 0.3f, geometry->maxX() - 0.3f),
        z(geometry->minZ() + 0.3f, geometry->maxZ() - 0.3f), height(0.9f, 1.7f), yaw(0.0f, 360.0f),
        pitch(-15.0f, 55.0f);
    const int kFrames = 1000;
    std::vector<XrCameraImage> batch;
    int frames = 0, found = 0;
    auto runBatch = [&] {
        std::vector<int> hits(batch.size(), 0);
        std::vector<std::thread> threads;
        // hardware_concurrency may return 0, hence the floor of one worker.
        const std::size_t workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        for (std::size_t w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                // Workers take every n-th picture: with 8 of them, worker 3 takes 3, 11, 19 and so
                // on. Each element of hits has one writer, so no lock is needed, and the sum waits
                // for the joins.
                for (std::size_t i = w; i < batch.size(); i += workers)
                    hits[i] = static_cast<int>(cards.Detect(batch[i]).size());
            });
        for (auto& t : threads)
            t.join();
        for (int h : hits)
            found += h;
        batch.clear();
    };
    while (frames < kFrames) {
        XrCameraPose pose;
        // Braces evaluate left to right, so the draws keep a fixed order: x, height, z.
        pose.position = {x(random), height(random), z(random)};
        pose.yaw = yaw(random);
        pose.pitch = pitch(random);
        XrFrame view;
        view.pose = pose;
        view.rotation = pose.rotation();
        view.aspect = 9.0f / 16.0f;
        bool cardInView = false;
        for (std::size_t i = 0; i < room->pictures.size(); ++i) {
            if (room->pictures[i].name.rfind("card-", 0) != 0) continue;
            const RoomSurface& s =
                geometry->surfaces()[static_cast<std::size_t>(geometry->PictureSurface(static_cast<int>(i)))];
            // One of the four corners or the centre in view is enough to drop the pose. A dropped
            // pose doesn't count towards kFrames.
            for (Vector3 corner : {s.center + s.halfU + s.halfV, s.center - s.halfU + s.halfV,
                                   s.center + s.halfU - s.halfV, s.center - s.halfU - s.halfV, s.center})
                cardInView = cardInView || view.InView(corner, 1.05f);
        }
        if (cardInView) continue;
        batch.push_back(Shoot(pose, frames));
        ++frames;
        // Pictures are drawn on this thread and only Detect runs on the workers. Batches of 100
        // bound how many pictures are held at once.
        if (batch.size() == 100) runBatch();
    }
    // Takes what is left over if kFrames is not a multiple of 100; with 1000 the batch is already
    // empty here.
    runBatch();
    std::printf("false recognitions: %d in %d frames\n", found, frames);
    EXPECT_EQ(found, 0);
}

}  // namespace
