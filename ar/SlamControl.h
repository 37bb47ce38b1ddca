#pragma once

#include <memory>
#include <vector>

#include "ar/ARControlMod.h"
#include "ar/ARObject.h"
#include "ar/SizeBox.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/xr/ARPointCloudManager.h"
#include "ui/LoadingObject.h"
#include "ui/MonoSingleton.h"

namespace furnish {

struct ModelInfo;

// The one controller of the AR scene. While scanning it aims the guide grid at the detected
// floor straight ahead and fixes the floor on a tap; from then on it places pieces on that
// floor, picks the piece under a finger, drags it along the floor with one finger and keeps a
// spawn point ready in front of the camera. It lives on the object that carries the point-cloud
// display.
class SlamControl : public MonoSingleton<SlamControl> {
public:
    static constexpr float ScanDistance = 100000.0f;
    static constexpr float SpawnRayDistance = 1000.0f;
    // Aimed floor farther than this from the camera is not used as the spawn point.
    static constexpr float SpawnMaxDistance = 4.0f;
    // Otherwise pieces appear this far in front of the camera.
    static constexpr float SpawnFallbackDistance = 2.0f;
    static constexpr float TouchRayDistance = 10000.0f;
    // A finger this close to the piece does not drag it.
    static constexpr float DragDeadZone = 0.03f;
    // The drag moves halfway along a step of this length each frame: 0.05 units a frame.
    static constexpr float DragStep = 0.1f;
    static constexpr float LoadSettleSeconds = 0.1f;
    static constexpr const char* LoadErrorText = "模型加载出错";

    platform::Ref<platform::Transform> GuideGrid;
    platform::Ref<furnish::LoadingObject> LoadingShowObject;
    // The real-size box shown at the aiming point while a catalogue model downloads.
    platform::Ref<furnish::SizeBox> SizeBoxObject;
    platform::Ref<platform::Camera> ARCamera;
    platform::Ref<platform::GameObject> ARMovePlane;
    furnish::ARControlMod ControlMod = furnish::ARControlMod::SetPlane;
    platform::Ref<platform::Light> EnvironmentLight;
    platform::Ref<platform::ARPointCloudManager> arPointCloudManager;
    platform::Vector3 hitPose;
    platform::Ref<furnish::ARObject> currentArObject;
    // The piece picked last: it stays selected after the finger lifts, until a touch on the room
    // picks nothing, another piece is picked, or it is removed. The piece tools act on it.
    platform::Ref<furnish::ARObject> selectedArObject;
    std::vector<platform::Ref<furnish::ARObject>> arObjectList;

    void Awake() override;
    void Update() override;

    // Clears the room and scans for the floor again with the point cloud showing.
    void InitScan();
    // Destroys every placed piece at once and empties both lists of them.
    void ClearModel();
    // Fixes the floor at `pos`: placing and dragging happen at its height from now on.
    void SetPlane(platform::Vector3 pos);
    // Loads a catalogue model and places it at `startPoint`, or at the spawn point when that is
    // (0, 0, 0); the caller starts the routine on its own object, so it ends with that object.
    platform::Routine LoadARContent(std::shared_ptr<ModelInfo> arContent, platform::Vector3 startPoint);
    // Places a model already loaded (a plan's piece) at once; returns the piece's object, or none
    // when it could not be made.
    platform::GameObject* SetSpawnedObject(platform::GameObject* go, std::shared_ptr<ModelInfo> info,
                                           platform::Vector3 startPoint);
    // Makes `arObject` the piece under control; every other piece stops being pickable.
    void ChooseControlArObject(ARObject* arObject);
    // Takes one placed piece out of the room and out of both lists of placed pieces, so that a
    // plan saved afterwards leaves it out; false when it is not one of this controller's pieces.
    bool RemoveArObject(ARObject* arObject);

private:
    void ARPlaneSet();
    void DetetiveBornPos();
    void DetetiveARObject();
    void ARShowObjectControl();
    platform::Vector3 StartPointOr(platform::Vector3 startPoint) const;
    float FloorHeight() const;
    platform::GameObject* CreatePiece(const platform::GameObject* model, std::shared_ptr<ModelInfo> info,
                                      platform::Vector3 startPoint);
    static platform::Routine LoadRoutine(platform::Ref<SlamControl> self,
                                         std::shared_ptr<ModelInfo> arContent, platform::Vector3 startPoint);
};

}  // namespace furnish
