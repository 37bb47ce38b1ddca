#pragma once

#include <memory>
#include <string>

#include "platform/xr/ReferenceImageLibrary.h"

namespace furnish {

// The picture-recognition scene "ImageCloud": the AR camera, the scene light and the manager's
// object with the tracked-image service, configured with the seller's printed demo cards (the
// reference library) and, for each card, its model standing on it, scaled to the card, with
// its contact shadow.
class ImageCloudScene {
public:
    static void Build();
    // The printed demo cards the build made (cards.json in the cards folder); empty, logged,
    // when the folder has none.
    static std::shared_ptr<const platform::ReferenceImageLibrary> DemoCards();
    // The folder of the demo cards and of the models they show.
    static std::string CardsDirectory();
    static std::string ModelsDirectory();
    // Another folder of card models (benchmarks); empty: the demo one.
    static void SetModelsDirectory(std::string folder) { modelsDirectory_ = std::move(folder); }

private:
    static inline std::string modelsDirectory_;
};

}  // namespace furnish
