#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/widgets/Button.h"
#include "training/BaseModule.h"
#include "training/EssayItem.h"

namespace furnish {

class EssayPanel;
class StepSequencePanel;

// The exercise around its assembly chain: the equipment page first, over the intro narration;
// its button leaves the page for the workshop, where F starts the steps as before; each step's
// narration as its module is entered; when the last step is done, the step-order quiz and then the essay over
// the blurred workshop; the blur clears when the essay is handed in.
class ExerciseFlow : public platform::Component {
public:
    enum class Stage { Study, Assembly, StepQuiz, Essay, Done };
    static constexpr float NarrationSeconds = 6.0f;

    platform::Ref<platform::GameObject> EquipmentPage;
    platform::Ref<platform::Button> ReturnBt;
    platform::Ref<StepSequencePanel> StepQuiz;
    platform::Ref<furnish::EssayPanel> Essay;
    // The trainee's answers, read back once the essay is handed in.
    std::shared_ptr<std::vector<EssayItem>> Answers;
    Stage stage = Stage::Study;

    void Start() override;
    void Update() override;
    // Leaves the page for the workshop (the page's button).
    void BeginAssembly();

private:
    void Narrate(std::string_view line);
    bool ChainDone() const;

    platform::Ref<BaseModule> narrated_;
};

}  // namespace furnish
