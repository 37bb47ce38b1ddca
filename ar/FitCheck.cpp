#include "ar/FitCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ar/ARObject.h"
#include "ar/SlamControl.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/xr/ARPlane.h"
#include "service/ModelInfo.h"
#include "ui/FeatureSwitches.h"

namespace furnish {

using platform::GameObject;
using platform::Vector3;

namespace {

int VolumeLayer() {
    return platform::LayerMask::NameToLayer("ARFitVolume");
}

// A point of `from`'s local frame in the frame of its ancestor `to`, through the local poses
// alone, so that a piece still at scale 0 (growing in) gives its true bounds.
Vector3 IntoAncestor(const platform::Transform* from, const platform::Transform* to, Vector3 p) {
    for (const platform::Transform* t = from; t && t != to; t = t->parent()) {
        const Vector3 s = t->localScale();
        p = t->localRotation() * Vector3(p.x * s.x, p.y * s.y, p.z * s.z) + t->localPosition();
    }
    return p;
}

// The box of everything the visible model draws, in the visible model's own frame.
bool ModelBox(const GameObject& shown, Vector3& center, Vector3& size) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3 lo(inf, inf, inf), hi(-inf, -inf, -inf);
    bool any = false;
    for (const platform::MeshRenderer* renderer :
         shown.GetComponentsInChildren<platform::MeshRenderer>(true)) {
        platform::RenderBounds bounds;
        if (!renderer->GetLocalBounds(bounds)) continue;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local((corner & 1) ? bounds.max.x : bounds.min.x,
                                (corner & 2) ? bounds.max.y : bounds.min.y,
                                (corner & 4) ? bounds.max.z : bounds.min.z);
            const Vector3 p = IntoAncestor(renderer->transform(), shown.transform(), local);
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            any = true;
        }
    }
    if (!any) return false;
    center = (lo + hi) * 0.5f;
    size = hi - lo;
    return true;
}

platform::BoxCollider* MakeVolume(const char* name, platform::Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->layer = VolumeLayer();
    auto* box = go->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;  // it never pushes anything
    return box;
}

}  // namespace

std::string FitCheck::OverlapText(const std::string& otherName) {
    return "与" + otherName + "重叠";
}

FitCheck::Piece* FitCheck::Find(const ARObject* piece) {
    for (Piece& p : pieces_)
        if (p.object.Get() == piece) return &p;
    return nullptr;
}

const FitCheck::Piece* FitCheck::Find(const ARObject* piece) const {
    return const_cast<FitCheck*>(this)->Find(piece);
}

bool FitCheck::Flagged(const ARObject* piece) const {
    const Piece* p = piece ? Find(piece) : nullptr;
    return p && (p->throughWall || !p->overlaps.empty());
}

bool FitCheck::ThroughWall(const ARObject* piece) const {
    const Piece* p = piece ? Find(piece) : nullptr;
    return p && p->throughWall;
}

std::vector<ARObject*> FitCheck::OverlappedBy(const ARObject* piece) const {
    std::vector<ARObject*> out;
    if (const Piece* p = piece ? Find(piece) : nullptr)
        for (const auto& other : p->overlaps)
            if (ARObject* o = other.Get()) out.push_back(o);
    return out;
}

std::string FitCheck::Hint(const ARObject* piece) const {
    std::string hint;
    const std::vector<ARObject*> others = OverlappedBy(piece);
    if (!others.empty()) hint = OverlapText(others.front()->Info ? others.front()->Info->Name : "");
    if (ThroughWall(piece)) hint += (hint.empty() ? "" : "，") + std::string(ThroughWallText);
    return hint;
}

ARObject* FitCheck::HintPiece() const {
    if (const SlamControl* control = SlamControl::Instance()) {
        if (ARObject* held = control->currentArObject.Get(); Flagged(held)) return held;
        if (ARObject* chosen = control->selectedArObject.Get(); Flagged(chosen)) return chosen;
    }
    if (ARObject* last = lastFlagged_.Get(); Flagged(last)) return last;
    for (const Piece& p : pieces_)
        if (Flagged(p.object.Get())) return p.object.Get();
    return nullptr;
}

void FitCheck::Outline(Piece& piece, bool shown) {
    if (piece.outlined == shown) return;
    piece.outlined = shown;
    ARObject* object = piece.object.Get();
    GameObject* model = object ? object->ARShowObject.Get() : nullptr;
    if (!model) return;
    for (platform::MeshRenderer* renderer : model->GetComponentsInChildren<platform::MeshRenderer>(true)) {
        renderer->outline = shown;
        if (shown) renderer->outlineColor = WarningColor;
    }
}

// Takes a piece that left the room out of the others' lists.
void FitCheck::Forget(std::size_t index) {
    const ARObject* gone = pieces_[index].object.Get();
    for (Piece& p : pieces_)
        std::erase_if(p.overlaps, [gone](const platform::Ref<ARObject>& o) { return !o || o.Get() == gone; });
    if (platform::BoxCollider* volume = pieces_[index].volume.Get())
        platform::Object::Destroy(volume->gameObject());
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(index));
}

void FitCheck::ClearAll() {
    for (Piece& p : pieces_) {
        Outline(p, false);
        p.overlaps.clear();
        p.throughWall = false;
        p.tested = false;
    }
    lastFlagged_ = nullptr;
}

// One slab per wall plane: as wide as the wall is found, from the floor to the wall's top (walls
// stand on the floor, whatever part of them the camera has seen), WallThickness deep behind it.
void FitCheck::SyncWalls(float floorHeight, bool& wallsMoved) {
    std::erase_if(walls_, [&](const Wall& w) {
        if (w.plane) return false;
        if (platform::BoxCollider* volume = w.volume.Get()) platform::Object::Destroy(volume->gameObject());
        wallsMoved = true;
        return true;
    });
    const platform::ARPlaneManager* manager = Planes.Get();
    if (!manager) return;
    for (platform::ARPlane* plane : manager->trackables()) {
        if (plane->classification() != platform::PlaneClassification::Wall) continue;
        auto known = std::find_if(walls_.begin(), walls_.end(),
                                  [plane](const Wall& w) { return w.plane.Get() == plane; });
        if (known == walls_.end()) {
            walls_.push_back({plane, MakeVolume(WallVolumeName, transform()), 0});
            known = walls_.end() - 1;
        }
        if (known->version == plane->version()) continue;
        known->version = plane->version();
        wallsMoved = true;
        platform::BoxCollider* volume = known->volume.Get();
        if (!volume) continue;
        // The plane's frame: x along the wall, z straight up, y (its normal) into the room.
        const platform::Transform* frame = plane->transform();
        float minX = 0, maxX = 0, maxZ = 0;
        for (std::size_t i = 0; i < plane->boundary().size(); ++i) {
            const platform::Vector2 b = plane->boundary()[i];
            minX = i == 0 ? b.x : std::min(minX, b.x);
            maxX = i == 0 ? b.x : std::max(maxX, b.x);
            maxZ = i == 0 ? b.y : std::max(maxZ, b.y);
        }
        const float bottom = floorHeight - frame->position().y;  // in the plane's z
        platform::Transform* t = volume->transform();
        t->SetPosition(frame->position());
        t->SetRotation(frame->rotation());
        volume->center = {(minX + maxX) / 2, -WallThickness / 2, (bottom + maxZ) / 2};
        volume->size = {std::max(maxX - minX, 0.01f), WallThickness, std::max(maxZ - bottom, 0.01f)};
    }
}

void FitCheck::Test(Piece& piece) {
    std::vector<platform::Ref<ARObject>> now;
    bool wall = false;
    for (const platform::ColliderOverlap& o : platform::Physics::OverlapCollider(
             *piece.volume.Get(), Tolerance, platform::LayerMask::Of(VolumeLayer()))) {
        if (o.collider->gameObject()->name == WallVolumeName) {
            wall = true;
            continue;
        }
        for (const Piece& other : pieces_)
            if (other.volume.Get() == o.collider && &other != &piece) now.emplace_back(other.object.Get());
    }
    // Overlapping goes both ways: the others' lists follow this one's.
    ARObject* self = piece.object.Get();
    for (Piece& other : pieces_) {
        if (&other == &piece) continue;
        const bool in =
            std::any_of(now.begin(), now.end(), [&](const auto& o) { return o.Get() == other.object.Get(); });
        const auto mine = [self](const platform::Ref<ARObject>& o) { return o.Get() == self; };
        const bool had = std::any_of(other.overlaps.begin(), other.overlaps.end(), mine);
        if (in && !had) other.overlaps.emplace_back(self);
        if (!in && had) std::erase_if(other.overlaps, mine);
    }
    const bool was = piece.throughWall || !piece.overlaps.empty();
    piece.overlaps = std::move(now);
    piece.throughWall = wall;
    if (!was && (wall || !piece.overlaps.empty())) lastFlagged_ = self;
    piece.tested = true;
}

void FitCheck::LateUpdate() {
    const bool on = FeatureSwitches::FitAndClearance.On();
    if (!on) {
        if (wasOn_) ClearAll();
        wasOn_ = false;
        return;
    }
    wasOn_ = true;
    SlamControl* control = SlamControl::Instance();
    if (!control) return;

    // Pieces that left the room.
    for (std::size_t i = pieces_.size(); i-- > 0;) {
        const ARObject* object = pieces_[i].object.Get();
        const bool placed = object && std::any_of(control->arObjectList.begin(), control->arObjectList.end(),
                                                  [object](const auto& p) { return p.Get() == object; });
        if (!placed) Forget(i);
    }
    // Pieces new to the room get their volume.
    for (const auto& ref : control->arObjectList) {
        ARObject* object = ref.Get();
        if (!object || Find(object)) continue;
        Piece piece;
        piece.object = object;
        Vector3 center, size;
        if (GameObject* shown = object->ARShowObject.Get(); shown && ModelBox(*shown, center, size)) {
            platform::BoxCollider* volume = MakeVolume(VolumeName, shown->transform());
            volume->center = center;
            volume->size = size;
            piece.volume = volume;
        }
        pieces_.push_back(std::move(piece));
    }

    bool wallsMoved = false;
    const GameObject* floor = control->ARMovePlane.Get();
    SyncWalls(floor ? floor->transform()->position().y : 0.0f, wallsMoved);

    // Only what moved is tested again; a found or grown wall retests every piece.
    for (Piece& piece : pieces_) {
        if (!piece.volume) continue;
        const platform::Transform* t = piece.object->transform();
        const Vector3 position = t->position(), scale = t->lossyScale();
        const platform::Quaternion rotation = t->rotation();
        const bool moved = !piece.tested || !(position == piece.position) || !(scale == piece.scale) ||
                           rotation.x != piece.rotation.x || rotation.y != piece.rotation.y ||
                           rotation.z != piece.rotation.z || rotation.w != piece.rotation.w;
        if (!moved && !wallsMoved) continue;
        piece.position = position;
        piece.rotation = rotation;
        piece.scale = scale;
        Test(piece);
    }
    for (Piece& piece : pieces_)
        Outline(piece, piece.throughWall || !piece.overlaps.empty());
}

}  // namespace furnish
