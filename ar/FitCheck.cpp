/*
 * Tests placed pieces against each other and against wall slabs by means of trigger boxes on a
 * layer of their own, then outlines the pieces that hit something. Each late step matches pieces_
 * and walls_ to the controller's list and the tracked planes, moves the boxes of pieces whose pose
 * changed, and puts those boxes and the changed slabs through one contact query. The results
 * update the overlap and wall lists, which the hint and query methods read. Within a frame pieces_
 * must not change size after SyncPieces, because the index maps and the pointers gathered for the
 * query refer to its elements.
 */
#include "ar/FitCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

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
    // Each step applies scale, then rotation, then position, and climbs one parent; the pose of
    // `to` itself is left out. With scale 2, no rotation and position (0, 0, 3), the point (1, 0,
    // 0) becomes (2, 0, 3).
    for (const platform::Transform* t = from; t && t != to; t = t->parent()) {
        const Vector3 s = t->localScale();
        p = t->localRotation() * Vector3(p.x * s.x, p.y * s.y, p.z * s.z) + t->localPosition();
    }
    return p;
}

// The box of everything the visible model draws, in the frame of the piece's root.
bool ModelBox(const GameObject& shown, const platform::Transform* root, Vector3& center, Vector3& size) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Inverted limits let the first corner set both ends.
    Vector3 lo(inf, inf, inf), hi(-inf, -inf, -inf);
    bool any = false;
    for (const platform::MeshRenderer* renderer :
         shown.GetComponentsInChildren<platform::MeshRenderer>(true)) {
        platform::RenderBounds bounds;
        if (!renderer->GetLocalBounds(bounds)) continue;
        // The three bits of the index pick min or max per axis: corner 5 (binary 101) is max x,
        // min y, max z. All eight are needed because a rotation on the way up can make a different
        // corner the extreme one.
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local((corner & 1) ? bounds.max.x : bounds.min.x,
                                (corner & 2) ? bounds.max.y : bounds.min.y,
                                (corner & 4) ? bounds.max.z : bounds.min.z);
            const Vector3 p = IntoAncestor(renderer->transform(), root, local);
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

platform::BoxCollider* NewVolume(const char* name, platform::Transform* parent) {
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
    const auto it = byObject_.find(piece);
    return it == byObject_.end() ? nullptr : &pieces_[it->second];
}

const FitCheck::Piece* FitCheck::Find(const ARObject* piece) const {
    return const_cast<FitCheck*>(this)->Find(piece);
}

bool FitCheck::Flagged(const ARObject* piece) const {
    const Piece* p = piece ? Find(piece) : nullptr;
    return p && Flagged(*p);
}

bool FitCheck::ThroughWall(const ARObject* piece) const {
    const Piece* p = piece ? Find(piece) : nullptr;
    return p && !p->walls.empty();
}

std::vector<ARObject*> FitCheck::OverlappedBy(const ARObject* piece) const {
    // The order is that of the stored list: hits of this piece's own last test first, then pieces
    // that ran into it since.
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

// A held or selected piece that fits does not end the search; the last flagged piece and then the
// first flagged one in list order are tried after it.
ARObject* FitCheck::HintPiece() const {
    if (const SlamControl* control = SlamControl::Instance()) {
        if (ARObject* held = control->currentArObject.Get(); Flagged(held)) return held;
        if (ARObject* chosen = control->selectedArObject.Get(); Flagged(chosen)) return chosen;
    }
    if (ARObject* last = lastFlagged_.Get(); Flagged(last)) return last;
    for (const Piece& p : pieces_)
        if (Flagged(p)) return p.object.Get();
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
    // `gone` can be null when the object no longer exists; dropping empty references along with
    // matching ones covers that case.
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
        p.walls.clear();
        // Makes each piece count as moved when the switch comes back on, which refills both lists
        // even if nothing has moved meanwhile. The boxes are kept for that.
        p.tested = false;
    }
    lastFlagged_ = nullptr;
}

// One slab per wall plane: as wide as the wall is found, from the floor to the wall's top (walls
// stand on the floor, whatever part of them the camera has seen), WallThickness deep behind it.
std::vector<platform::BoxCollider*> FitCheck::SyncWalls(float floorHeight) {
    std::vector<platform::BoxCollider*> changed;
    // A slab whose plane is gone leaves the pieces' wall lists before it is destroyed, so a piece
    // standing still can lose its flag without a new test.
    std::erase_if(walls_, [&](const Wall& w) {
        if (w.plane) return false;
        const platform::BoxCollider* gone = w.volume.Get();
        for (Piece& p : pieces_)
            std::erase_if(p.walls, [gone](const auto& slab) { return !slab || slab.Get() == gone; });
        if (gone) platform::Object::Destroy(gone->gameObject());
        return true;
    });
    const platform::ARPlaneManager* manager = Planes.Get();
    if (!manager) return changed;
    for (platform::ARPlane* plane : manager->trackables()) {
        if (plane->classification() != platform::PlaneClassification::Wall) continue;
        auto known = std::find_if(walls_.begin(), walls_.end(),
                                  [plane](const Wall& w) { return w.plane.Get() == plane; });
        if (known == walls_.end()) {
            walls_.push_back({plane, NewVolume(WallVolumeName, transform()), 0});
            known = walls_.end() - 1;
        }
        if (known->version == plane->version()) continue;
        known->version = plane->version();
        platform::BoxCollider* volume = known->volume.Get();
        if (!volume) continue;
        changed.push_back(volume);
        // The plane's frame: x along the wall, z straight up, y (its normal) into the room.
        const platform::Transform* frame = plane->transform();
        float minX = 0, maxX = 0, maxZ = 0;
        // The first point seeds the extents, as starting from 0 would stretch an outline lying
        // wholly on one side of the origin.
        for (std::size_t i = 0; i < plane->boundary().size(); ++i) {
            const platform::Vector2 b = plane->boundary()[i];
            minX = i == 0 ? b.x : std::min(minX, b.x);
            maxX = i == 0 ? b.x : std::max(maxX, b.x);
            maxZ = i == 0 ? b.y : std::max(maxZ, b.y);
        }
        // With the floor at -1.2 and the plane's origin at 0.3 this is -1.5; a top edge at 0.5
        // then gives a slab 2.0 high centred at z = -0.5.
        const float bottom = floorHeight - frame->position().y;  // in the plane's z
        platform::Transform* t = volume->transform();
        t->SetPosition(frame->position());
        t->SetRotation(frame->rotation());
        // In y the slab runs from -WallThickness to 0, so its front face lies on the wall and its
        // depth points away from the room.
        volume->center = {(minX + maxX) / 2, -WallThickness / 2, (bottom + maxZ) / 2};
        // The lower limit of 0.01 keeps the box from having a zero or negative side when the
        // outline is empty or lies below the floor.
        volume->size = {std::max(maxX - minX, 0.01f), WallThickness, std::max(maxZ - bottom, 0.01f)};
    }
    return changed;
}

// A new or moved wall slab against the pieces: each one's list of walls it crosses follows.
void FitCheck::ApplyWall(platform::BoxCollider* wall, const std::vector<platform::ColliderOverlap>& found) {
    for (Piece& piece : pieces_) {
        const platform::Collider* volume = piece.volume.Get();
        if (!volume) continue;
        const bool in =
            std::any_of(found.begin(), found.end(), [volume](const auto& o) { return o.collider == volume; });
        const auto same = [wall](const auto& slab) { return slab.Get() == wall; };
        const bool had = std::any_of(piece.walls.begin(), piece.walls.end(), same);
        // A piece tested earlier in this frame already has the right entry, so the wall is not
        // added twice.
        if (in == had) continue;
        const bool was = Flagged(piece);
        if (in)
            piece.walls.emplace_back(wall);
        else
            std::erase_if(piece.walls, same);
        // An unflagged piece has no wall entries, so the change can only have added one and the
        // piece has just become flagged.
        if (!was) lastFlagged_ = piece.object;
    }
}

// Keeps the pieces in the controller's order: the usual frame (nothing placed or taken away)
// only walks both lists once.
void FitCheck::SyncPieces(const std::vector<platform::Ref<ARObject>>& placed) {
    // Equal length and the same live object at each position mean the indexes still hold; an empty
    // reference in the list forces the rebuild.
    bool same = placed.size() == pieces_.size();
    for (std::size_t i = 0; same && i < placed.size(); ++i)
        same = placed[i].Get() && placed[i].Get() == pieces_[i].object.Get();
    if (same) return;

    std::unordered_map<const ARObject*, std::size_t> kept;
    for (const auto& ref : placed)
        if (ref) kept.emplace(ref.Get(), kept.size());
    // Goes from the back because Forget erases from pieces_, which would shift the entries still
    // to be visited.
    for (std::size_t i = pieces_.size(); i-- > 0;)
        if (!kept.contains(pieces_[i].object.Get())) Forget(i);
    // The records are moved over whole, so a kept piece holds on to its box, its last tested pose
    // and its lists, and is not tested again just because the order changed.
    std::unordered_map<const ARObject*, Piece> known;
    for (Piece& p : pieces_)
        known.emplace(p.object.Get(), std::move(p));
    pieces_.clear();
    for (const auto& ref : placed) {
        ARObject* object = ref.Get();
        if (!object) continue;
        if (auto it = known.find(object); it != known.end()) {
            pieces_.push_back(std::move(it->second));
            known.erase(it);
            continue;
        }
        Piece piece;
        piece.object = object;
        pieces_.push_back(std::move(piece));
    }
    // Both maps store positions in pieces_. A piece without a box is absent from byVolume_ until
    // MakeVolume adds it.
    byObject_.clear();
    byVolume_.clear();
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        byObject_.emplace(pieces_[i].object.Get(), i);
        if (const platform::BoxCollider* volume = pieces_[i].volume.Get()) byVolume_.emplace(volume, i);
    }
}

// The piece's box, once its model shows meshes (a model still arriving gets it when it has).
bool FitCheck::MakeVolume(Piece& piece) {
    ARObject* object = piece.object.Get();
    GameObject* shown = object ? object->ARShowObject.Get() : nullptr;
    Vector3 center, size;
    if (!shown || !ModelBox(*shown, object->transform(), center, size)) return false;
    // No parent, so the local scale set later on the box is also its world scale.
    platform::BoxCollider* volume = NewVolume(VolumeName, nullptr);
    volume->center = center;
    volume->size = size;
    piece.volume = volume;
    // The index comes from the element's address, so `piece` must be a reference into pieces_ and
    // not a copy.
    byVolume_.emplace(volume, static_cast<std::size_t>(&piece - pieces_.data()));
    return true;
}

void FitCheck::Apply(Piece& piece, const std::vector<platform::ColliderOverlap>& found) {
    std::vector<platform::Ref<ARObject>> now;
    std::vector<platform::Ref<platform::BoxCollider>> walls;
    for (const platform::ColliderOverlap& o : found) {
        if (auto it = byVolume_.find(o.collider); it != byVolume_.end()) {
            if (Piece& other = pieces_[it->second]; &other != &piece) now.push_back(other.object);
            continue;
        }
        for (const Wall& w : walls_)
            if (w.volume.Get() == o.collider) walls.push_back(w.volume);
    }
    // Overlapping goes both ways: the lists of the pieces it left and of those it met follow.
    ARObject* self = piece.object.Get();
    const auto has = [](const std::vector<platform::Ref<ARObject>>& list, const ARObject* x) {
        return std::any_of(list.begin(), list.end(), [x](const auto& o) { return o.Get() == x; });
    };
    // When a chair is dragged off a table and onto a shelf, this loop takes the chair out of the
    // table's list and the next one enters it in the shelf's, though neither of those two is
    // tested itself.
    for (const auto& old : piece.overlaps)
        if (Piece* other = Find(old.Get()); other && !has(now, old.Get()))
            std::erase_if(other->overlaps, [self](const auto& o) { return o.Get() == self; });
    for (const auto& met : now)
        if (Piece* other = Find(met.Get()); other && !has(other->overlaps, self))
            other->overlaps.emplace_back(self);
    // Read before the lists are replaced, so only a change from free to flagged makes this the
    // last flagged piece. The pieces it ran into do not take that place.
    const bool was = Flagged(piece);
    piece.overlaps = std::move(now);
    piece.walls = std::move(walls);
    if (!was && Flagged(piece)) lastFlagged_ = self;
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

    // Comes before the pass below, since a rebuild would invalidate the element pointers it
    // collects.
    SyncPieces(control->arObjectList);
    const GameObject* floor = control->ARMovePlane.Get();
    const std::vector<platform::BoxCollider*> walls =
        SyncWalls(floor ? floor->transform()->position().y : 0.0f);

    // Only what moved is tested again: the pieces that moved and the walls that grew.
    std::vector<Piece*> moved;
    std::vector<const platform::Collider*> volumes;
    for (Piece& piece : pieces_) {
        // A piece growing in is pinned and not yet its size: it is tested once grown.
        if (piece.object->isInit || (!piece.volume && !MakeVolume(piece))) continue;
        const platform::Transform* t = piece.object->transform();
        const Vector3 position = t->position(), scale = t->lossyScale();
        const platform::Quaternion rotation = t->rotation();
        // The comparison is exact, so a change of pose, however small, leads to a new test; an
        // untested piece does not count as still.
        const bool still = piece.tested && position == piece.position && scale == piece.scale &&
                           rotation.x == piece.rotation.x && rotation.y == piece.rotation.y &&
                           rotation.z == piece.rotation.z && rotation.w == piece.rotation.w;
        if (still) continue;
        piece.position = position;
        piece.rotation = rotation;
        piece.scale = scale;
        platform::Transform* follower = piece.volume->transform();
        follower->SetPosition(position);
        follower->SetRotation(rotation);
        follower->SetLocalScale(scale);
        moved.push_back(&piece);
        volumes.push_back(piece.volume.Get());
    }
    // Marks where the pieces end and the slabs begin: with two moved pieces and one slab, results
    // 0 and 1 belong to `moved` and result 2 to walls[0].
    const std::size_t pieceCount = volumes.size();
    volumes.insert(volumes.end(), walls.begin(), walls.end());
    if (!volumes.empty()) {
        const auto found =
            platform::Physics::OverlapColliders(volumes, Tolerance, platform::LayerMask::Of(VolumeLayer()));
        for (std::size_t i = 0; i < pieceCount; ++i)
            Apply(*moved[i], found[i]);
        for (std::size_t i = pieceCount; i < volumes.size(); ++i)
            ApplyWall(walls[i - pieceCount], found[i]);
    }
    // Covers unmoved pieces too, because a neighbour's or a wall's test can have changed their
    // lists.
    for (Piece& piece : pieces_)
        Outline(piece, Flagged(piece));
}

}  // namespace furnish
