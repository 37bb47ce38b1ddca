#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "tests/platform/xr/RecognitionFixture.h"

using namespace platform;

namespace {

struct Measured {
    int frames = 0;
    int recognised = 0;
    double positionCm = 0.0;  // mean over recognised frames
    double angleDeg = 0.0;
};

class XrRecognitionAccuracy : public RecognitionTest {
protected:
    void SetUp() override { SetUpRoom("living-room"); }

    // Frames around one viewpoint, the hand shaking a little (±2 cm, ±1.5°), seeded.
    Measured Measure(const std::string& name, float distance, float angle, int frames) {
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
                Vector3 position = camera * d.position + pose.position;
                Vector3 normal = camera * d.normal;
                ++m.recognised;
                m.positionCm += (position - truth.center).magnitude() * 100.0;
                m.angleDeg += std::acos(std::clamp(Vector3::Dot(normal, truth.normal), -1.0f, 1.0f)) * 57.29578;
            }
        }
        if (m.recognised > 0) {
            m.positionCm /= m.recognised;
            m.angleDeg /= m.recognised;
        }
        return m;
    }
};

TEST_F(XrRecognitionAccuracy, WallPictureAtDistancesAndAngles) {
    const float distances[] = {0.5f, 1.0f, 2.0f};
    const float angles[] = {0.0f, 30.0f, 60.0f};
    std::printf("distance  angle  recognised  position cm  angle deg\n");
    for (float d : distances) {
        for (float a : angles) {
            Measured m = Measure("card-armchair-wing", d, a, 10);
            std::printf("%6.1f m  %4.0f°  %4d/%-4d  %10.2f  %9.2f\n", d, a, m.recognised, m.frames, m.positionCm,
                        m.angleDeg);
        }
    }
}

}  // namespace
