#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/xr/ARPlaneManager.h"
#include "ui/MonoSingleton.h"

namespace furnish {

class ARObject;

// Fit and clearance of the placed pieces: a piece that sinks into another piece, or through a
// wall the AR framework has found, is outlined in the warning colour and has a hint ("与沙发重叠",
// "穿过墙面") until it is moved free. Each piece gets a box of its model's bounds on the layer
// "ARFitVolume" (an object of its own at the scene's root, put on the piece's pose whenever the
// piece moved: a drag, a turn, a pinch; a piece is first tested once it has grown in), each wall
// a slab standing behind it from the
// floor up; the physics world's contact test says who
// sinks into whom. Only pieces that moved since the last frame are tested again, so a frame with
// one piece dragged costs one test, and a wall found or grown is tested against the pieces once
// itself. It runs in the late step, after the frame's drag and turn.
// The customer's switch (FeatureSwitches::FitAndClearance) turns it off: outlines and hints go at once.
class FitCheck : public MonoSingleton<FitCheck> {
public:
    // Sinking this deep or less is touching: pieces stood flush side by side, or against a wall.
    static constexpr float Tolerance = 0.01f;
    // How much room behind a found wall counts as the wall.
    static constexpr float WallThickness = 1.0f;
    static constexpr const char* VolumeName = "FitVolume";
    static constexpr const char* WallVolumeName = "FitWall";
    static constexpr const char* ThroughWallText = "穿过墙面";

    // The outline's colour (the style's warning colour, given by the scene).
    platform::Color WarningColor{0.85f, 0.22f, 0.22f, 1.0f};
    // Where the walls come from; none: no wall is known.
    platform::Ref<platform::ARPlaneManager> Planes;

    void LateUpdate() override;

    // Whether the piece overlaps another or passes through a wall.
    bool Flagged(const ARObject* piece) const;
    // The pieces it overlaps, deepest first at its last test.
    std::vector<ARObject*> OverlappedBy(const ARObject* piece) const;
    bool ThroughWall(const ARObject* piece) const;
    // Its hint: "与<name>重叠" for the piece it sinks into deepest, "穿过墙面", both joined by
    // "，"; empty when it fits.
    std::string Hint(const ARObject* piece) const;
    // The piece the hint line speaks of: the one held or selected if it is flagged, else the one
    // flagged last; none while every piece fits.
    ARObject* HintPiece() const;
    static std::string OverlapText(const std::string& otherName);

private:
    struct Piece {
        platform::Ref<ARObject> object;
        platform::Ref<platform::BoxCollider> volume;
        platform::Vector3 position;
        platform::Quaternion rotation;
        platform::Vector3 scale;
        bool tested = false;
        std::vector<platform::Ref<ARObject>> overlaps;
        std::vector<platform::Ref<platform::BoxCollider>> walls;  // the wall slabs it crosses
        bool outlined = false;
    };
    struct Wall {
        platform::Ref<platform::ARPlane> plane;
        platform::Ref<platform::BoxCollider> volume;
        int version = 0;
    };

    void Forget(std::size_t index);
    // Brings the wall slabs up to the planes; returns the slabs that are new or moved.
    std::vector<platform::BoxCollider*> SyncWalls(float floorHeight);
    void ApplyWall(platform::BoxCollider* wall, const std::vector<platform::ColliderOverlap>& found);
    static bool Flagged(const Piece& piece) { return !piece.walls.empty() || !piece.overlaps.empty(); }
    void SyncPieces(const std::vector<platform::Ref<ARObject>>& placed);
    bool MakeVolume(Piece& piece);
    void Apply(Piece& piece, const std::vector<platform::ColliderOverlap>& found);
    void Outline(Piece& piece, bool shown);
    void ClearAll();
    Piece* Find(const ARObject* piece);
    const Piece* Find(const ARObject* piece) const;

    std::vector<Piece> pieces_;  // in the controller's order
    std::unordered_map<const ARObject*, std::size_t> byObject_;
    std::unordered_map<const platform::Collider*, std::size_t> byVolume_;
    std::vector<Wall> walls_;
    platform::Ref<ARObject> lastFlagged_;
    bool wasOn_ = true;
};

}  // namespace furnish
