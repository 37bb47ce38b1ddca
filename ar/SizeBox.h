#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/Text.h"

namespace furnish {

// A translucent box of a piece's real size, standing at the aiming point while the piece's model
// downloads, labelled with its name and the download's progress: the customer sees whether it
// fits before the model has arrived. It fades out when the download ends, however it ends.
class SizeBox : public platform::Component {
public:
    static constexpr float FadeSeconds = 0.3f;
    static constexpr float BoxAlpha = 0.35f;

    platform::Ref<platform::MeshRenderer> Box;  // a unit cube, scaled to the size
    platform::Ref<platform::Text> Label;
    // Shows (or updates) the box for the piece `name` of `size` (width, height, depth in metres)
    // at `progress` (0 to 1).
    void Show(const std::string& name, platform::Vector3 size, float progress);
    // The download has ended: the box fades out.
    void Finish();
    bool Showing() const;
    // Where the box stands: its foot follows this point.
    void Follow(platform::Vector3 foot);

    void Update() override;

private:
    float fade_ = -1.0f;  // seconds left of the fade; negative while not fading
    void SetAlpha(float alpha);
};

}  // namespace furnish
