/*
 * Simulates small thrown pieces with plain arithmetic against a fixed floor height. Throw fills a
 * vector that acts as a ring once it holds the capacity, with _next marking the oldest piece;
 * Animate moves, bounces, settles and at last removes them. Code that removes only some pieces
 * first rotates the oldest to the front and sets _next to 0, or later throws would replace the
 * wrong ones.
 */
#include "platform/render/MeshParticles.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

namespace {
constexpr float Gravity = 9.81f;
// Below this speed after a bounce a piece stops and lies where it is.
constexpr float SettleSpeed = 0.6f;
}  // namespace

MeshParticles::MeshParticles() { SetQuality(1); }

MeshParticles& MeshParticles::Ensure(World& world) { return world.EnsureService<MeshParticles>(); }

void MeshParticles::Throw(Piece piece) {
    if (!piece.mesh || _capacity <= 0) return;
    piece.age = 0.0f;
    // Remembered apart from the reference, because an owner that is gone and one never given both
    // test as empty later.
    piece.owned = static_cast<bool>(piece.owner);
    piece.resting = false;
    if (piece.spinAxis.SqrMagnitude() < 1e-12f) piece.spinAxis = Vector3::Right();
    piece.spinAxis = piece.spinAxis.Normalized();
    if (static_cast<int>(_pieces.size()) < _capacity) {
        _pieces.push_back(std::move(piece));
        return;
    }
    _pieces[_next] = std::move(piece);
    _next = (_next + 1) % _pieces.size();
}

void MeshParticles::Animate(float deltaTime) {
    if (deltaTime <= 0.0f || _pieces.empty()) return;
    // Motion is capped so that a long frame cannot fling pieces far, while age takes the full time
    // and lifetimes stay true.
    const float dt = std::min(deltaTime, 0.1f);
    for (Piece& p : _pieces) {
        p.age += deltaTime;
        if (p.resting) continue;
        p.velocity.y -= Gravity * dt;
        p.position += p.velocity * dt;
        p.rotation = Quaternion::AngleAxis(p.spin * dt, p.spinAxis) * p.rotation;
        const float floor = p.groundY + p.restHeight;
        // A rising piece is left alone even at the floor, so one landing is not handled twice.
        if (p.position.y > floor || p.velocity.y > 0.0f) continue;
        p.position.y = floor;
        // Falling at 4 with a sideways speed of 2, a piece leaves at 1.2 up and 0.9 sideways: 1.5
        // in all, above SettleSpeed, so it bounces on.
        p.velocity = {p.velocity.x * 0.45f, -p.velocity.y * Bounce, p.velocity.z * 0.45f};
        p.spin *= 0.4f;
        if (p.velocity.Magnitude() < SettleSpeed) {
            // Lying on its side: its long (y) axis level, turned the way it last pointed.
            p.resting = true;
            p.velocity = Vector3::Zero();
            Vector3 along = p.rotation * Vector3::Up();
            along.y = 0.0f;
            if (along.SqrMagnitude() < 1e-6f) along = Vector3::Forward();
            p.rotation = Quaternion::FromToRotation(Vector3::Up(), along.Normalized());
        }
    }
    // Spent pieces go, and those whose owner is gone (a new level); oldest first again after.
    auto spent = [](const Piece& p) { return p.age >= p.lifetime || (p.owned && !p.owner); };
    if (std::none_of(_pieces.begin(), _pieces.end(), spent)) return;
    std::rotate(_pieces.begin(), _pieces.begin() + static_cast<std::ptrdiff_t>(_next), _pieces.end());
    _next = 0;
    std::erase_if(_pieces, spent);
}

void MeshParticles::SetCapacity(int capacity) {
    capacity = std::max(0, capacity);
    if (capacity == _capacity) return;
    std::rotate(_pieces.begin(), _pieces.begin() + static_cast<std::ptrdiff_t>(_next), _pieces.end());
    _next = 0;
    // The rotation put the oldest in front, so the newest survive a smaller bound.
    if (static_cast<int>(_pieces.size()) > capacity)
        _pieces.erase(_pieces.begin(), _pieces.end() - static_cast<std::ptrdiff_t>(capacity));
    _capacity = capacity;
}

void MeshParticles::SetQuality(int quality) { SetCapacity(Capacity[std::clamp(quality, 0, 2)]); }

Matrix4x4 MeshParticles::ModelOf(const Piece& piece) {
    return Matrix4x4::TRS(piece.position, piece.rotation, piece.scale);
}

void MeshParticles::Clear() {
    _pieces.clear();
    _next = 0;
}

}  // namespace Engine
