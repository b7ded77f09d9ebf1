/*
 * Simulates particles on the CPU and turns them into quads that face the camera. Update cuts the
 * frame into steps for Advance, which ages and moves the live particles, drops expired ones, then
 * emits new ones through SpawnOne; Submit and bounds only read the resulting list. Play, Stop and
 * Pause steer this through three flags, and because playing and emitting are separate, particles
 * already born can live on after emission ends. Awake seeds the random stream that SpawnOne draws
 * from.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/util/Random.h"

namespace platform {

// The lambdas call with the default arguments, so by name Play, Stop and Clear reach child systems
// too, and Stop lets live particles finish.
static auto kParticleSystemType = Register<ParticleSystem>("ParticleSystem")
                                      .MethodFn("Play", [](ParticleSystem& p) { p.Play(); })
                                      .MethodFn("Stop", [](ParticleSystem& p) { p.Stop(); })
                                      .MethodFn("Clear", [](ParticleSystem& p) { p.Clear(); });

namespace {
const Vector3 kGravity{0, -9.81f, 0};
constexpr float kMaxStep = 0.1f;  // long frames are simulated in slices
}  // namespace

// With children, fn runs on just what the search returns, so this system is reached through that
// list and not by a call of its own.
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F fn) {
  if (!withChildren || !gameObject()) {
    fn(*this);
    return;
  }
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) fn(*p);
}

// Returns a value in [0, 1). The top 24 bits fit a float exactly, so the largest result is
// 16777215/16777216 and rounding never reaches 1.
float ParticleSystem::Random01() {
  // xorshift64*: a private stream per system, so effects do not disturb game randomness.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  uint64_t r = rng_ * 2685821657736338717ULL;
  return static_cast<float>(r >> 40) / static_cast<float>(1ULL << 24);
}

void ParticleSystem::Awake() {
  rng_ = randomSeed;
  if (!rng_) {
    Engine* e = Engine::Current();
    rng_ = e ? (static_cast<uint64_t>(e->random().NextU32()) << 32 | e->random().NextU32()) : 0x9E3779B97F4A7C15ULL;
  }
  // A zero state would stay zero through every shift and xor, making each draw 0.
  if (!rng_) rng_ = 1;
  // Children are left out: each system goes by its own playOnAwake.
  if (playOnAwake) Play(false);
}

void ParticleSystem::Start() {}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
    // Resuming keeps the clock, the remaining delay and the burst position, so nothing restarts.
    if (p.paused_) {
      p.paused_ = false;
      return;
    }
    // A system that has finished emitting but still has live particles passes this test and starts
    // over, keeping those particles.
    if (p.playing_ && p.emitting_) return;
    p.playing_ = true;
    p.emitting_ = true;
    p.time_ = 0;
    p.delayLeft_ = p.startDelay;
    p.emitCarry_ = 0;
    p.nextBurst_ = 0;
    // Advance walks the bursts with a single index and stops at the first one not yet due, so they
    // must be in time order. The public list itself is reordered; bursts of equal time keep their
    // order.
    std::stable_sort(p.bursts.begin(), p.bursts.end(),
                     [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  });
}

// Without clearing, Update goes on ageing the live particles until they expire. Dropping the pause
// flag matters here, since a paused system would hold them frozen.
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForSelfAndChildren(withChildren, [behavior](ParticleSystem& p) {
    p.playing_ = false;
    p.emitting_ = false;
    p.paused_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) p.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
    // An idle, empty system ignores Pause; otherwise the next Play would merely lift the pause and
    // start nothing.
    if (p.playing_ || !p.particles_.empty()) p.paused_ = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

// Works whether or not the system is playing; maxParticles still limits the total.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
  ForSelfAndChildren(withChildren, [t, restart](ParticleSystem& p) {
    if (restart) {
      p.particles_.clear();
      // Play leaves a system that is already playing and emitting untouched; clearing the flag
      // avoids that exit.
      p.playing_ = false;
      p.Play(false);
    }
    float left = t;
    while (left > 0) {
      // Finer steps than Update takes: 0.05 s runs as 0.02, 0.02 and about 0.01.
      float step = std::min(left, 0.02f);
      p.Advance(step);
      left -= step;
    }
  });
}

// A system waiting out its start delay, or paused while playing, counts as alive even with no
// particles.
bool ParticleSystem::IsAlive(bool withChildren) const {
  auto alive = [](const ParticleSystem& p) { return p.playing_ || !p.particles_.empty(); };
  if (!withChildren || !gameObject()) return alive(*this);
  for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
    if (alive(*p)) return true;
  return false;
}

void ParticleSystem::Update() {
  if (paused_ || (!playing_ && particles_.empty())) return;
  float dt = Time::deltaTime();
  while (dt > 0) {
    // A frame of 0.25 s becomes steps of 0.1, 0.1 and about 0.05.
    float step = std::min(dt, kMaxStep);
    Advance(step);
    dt -= step;
  }
}

void ParticleSystem::Advance(float dt) {
  // Age and move the live particles first, so new ones start at age 0.
  Vector3 g = kGravity * gravityModifier;
  // Velocity changes before position, so a step moves with its new speed. Both are in simulation
  // space: for a Local system, gravity pulls along the object's own -y.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    p.rotation += rotationSpeed * dt;
  }
  // Expired particles go before emission, which frees their places under maxParticles for this
  // step.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (playing_ && emitting_) {
    if (delayLeft_ > 0) {
      delayLeft_ -= dt;
      if (delayLeft_ > 0) return;
      // Emission gets only the time left after the delay: 0.04 s of delay in a 0.1 s step leaves
      // 0.06 s.
      dt = -delayLeft_;
      delayLeft_ = 0;
    }
    float remaining = dt;
    while (remaining > 0 && emitting_) {
      // A slice ends at the end of the loop at the latest. With duration 5 and time 4.95, a 0.1 s
      // step gives 0.05 s to this loop and 0.05 s to the next. A duration of 0 or less has no end.
      float slice = std::min(remaining, duration > 0 ? duration - time_ : remaining);
      if (slice < 0) slice = 0;
      time_ += slice;
      remaining -= slice;
      // Fractions carry over between steps: at 10 per second, steps of 0.016 s add 0.16 each, so
      // the seventh reaches 1.12, spawns one particle and keeps 0.12.
      emitCarry_ += rateOverTime * slice;
      while (emitCarry_ >= 1.0f) {
        emitCarry_ -= 1.0f;
        SpawnOne();
      }
      while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_ + 1e-6f) {
        for (int i = 0; i < bursts[nextBurst_].count; ++i) SpawnOne();
        ++nextBurst_;
      }
      if (duration > 0 && time_ >= duration - 1e-6f) {
        if (looping) {
          time_ = 0;
          nextBurst_ = 0;
          // The bursts at time 0 of the next loop fire right away.
          while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= 1e-6f) {
            for (int i = 0; i < bursts[nextBurst_].count; ++i) SpawnOne();
            ++nextBurst_;
          }
        } else {
          emitting_ = false;
        }
      }
      if (slice == 0 && remaining > 0 && !looping) break;
    }
  }
  // A finished system stops playing once its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

// At the limit the particle is dropped, not postponed, as the caller has already counted it. The
// order of random draws below decides what a given seed produces, so adding or moving one changes
// seeded effects.
void ParticleSystem::SpawnOne() {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Particle p;
  auto range = [&](float a, float b) { return a + (b - a) * Random01(); };
  Vector3 pos, dir{0, 0, 1};
  // Even z and an even angle give directions spread evenly over the sphere. The max keeps rounding
  // from putting a negative number under the root.
  auto randomUnit = [&]() {
    float z = range(-1, 1), a = range(0, 2 * Mathf::PI);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return Vector3(r * std::cos(a), r * std::sin(a), z);
  };
  switch (shape) {
    case ParticleShape::Point: dir = randomUnit(); break;
    case ParticleShape::Circle: {
      // The square root spreads points evenly by area: a draw of 0.25 gives half the radius, which
      // encloses a quarter of the disc.
      float a = range(0, 2 * Mathf::PI), r = shapeRadius * std::sqrt(Random01());
      dir = {std::cos(a), std::sin(a), 0};
      pos = dir * r;
      break;
    }
    case ParticleShape::Sphere: {
      dir = randomUnit();
      // The cube root does the same by volume: a draw of 0.125 gives half the radius.
      pos = dir * (shapeRadius * std::cbrt(Random01()));
      break;
    }
    case ParticleShape::Cone: {
      // Along local +z, spreading up to shapeAngle from the axis.
      float a = range(0, 2 * Mathf::PI), r = std::sqrt(Random01());
      float spread = shapeAngle * Mathf::Deg2Rad * r;
      dir = {std::sin(spread) * std::cos(a), std::sin(spread) * std::sin(a), std::cos(spread)};
      pos = Vector3(std::cos(a), std::sin(a), 0) * (shapeRadius * r);
      break;
    }
    // The direction stays at local +z for the whole box, which is centred on the object.
    case ParticleShape::Box:
      pos = {range(-0.5f, 0.5f) * shapeBox.x, range(-0.5f, 0.5f) * shapeBox.y, range(-0.5f, 0.5f) * shapeBox.z};
      break;
  }
  p.velocity = dir * range(startSpeedMin, startSpeedMax);
  p.position = pos;
  // World particles are placed once, at birth, and then ignore the object's movement. Scale
  // affects their position but not their speed, since velocity is only rotated.
  if (simulationSpace == ParticleSimulationSpace::World && transform()) {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    p.position = m.MultiplyPoint3x4(pos);
    p.velocity = transform()->rotation() * p.velocity;
  }
  // The floor of one millisecond keeps the lifetime above zero, as Submit divides by it.
  p.lifetime = std::max(range(startLifetimeMin, startLifetimeMax), 1e-3f);
  p.size = range(startSizeMin, startSizeMax);
  p.rotation = range(startRotationMin, startRotationMax);
  // A single draw blends all channels together, so the colour lies on the line between the two.
  p.color = Color::Lerp(startColor, startColorMax, Random01());
  particles_.push_back(p);
}

Material* ParticleSystem::DefaultMaterial() const { return Material::Default("Particles/Additive"); }

Bounds ParticleSystem::bounds() const {
  Transform* t = transform();
  if (particles_.empty() || !t) return Renderer::bounds();
  bool local = simulationSpace == ParticleSimulationSpace::Local;
  const Matrix4x4& m = t->localToWorldMatrix();
  // Starting from the first particle, not an empty box at the origin, keeps the origin out of the
  // result.
  Bounds b(local ? m.MultiplyPoint3x4(particles_[0].position) : particles_[0].position, Vector3::zero());
  float maxSize = 0;
  for (const Particle& p : particles_) {
    b.Encapsulate(local ? m.MultiplyPoint3x4(p.position) : p.position);
    maxSize = std::max(maxSize, p.size);
  }
  // Only centres are enclosed so far, while a square's corner lies about 0.71 of its size from its
  // centre.
  b.Expand(maxSize * 1.5f);
  return b;
}

void ParticleSystem::Submit(RenderQueueBuilder& out) {
  const Material* m = MaterialAt(0);
  if (!m || particles_.empty() || !out.camera) return;
  Transform* ct = out.camera->transform();
  Vector3 right = ct->right(), up = ct->up();
  bool local = simulationSpace == ParticleSimulationSpace::Local;
  const Matrix4x4& world = transform()->localToWorldMatrix();
  // Local particles grow with the object, with its x scale standing for all axes.
  float scale = local ? transform()->lossyScale().x : 1.0f;
  // The buffers outlive the call so that their memory is reused; they are emptied before each
  // fill.
  static thread_local std::vector<GpuVertex> verts;
  static thread_local std::vector<uint32_t> idx;
  verts.clear();
  idx.clear();
  Vector3 normal = -ct->forward();
  for (const Particle& p : particles_) {
    float t = p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f;
    float size = p.size * (sizeOverLifetime ? Mathf::Lerp(sizeStart, sizeEnd, t) : 1.0f) * scale;
    Color c = p.color;
    if (colorOverLifetime) c = c * Color::Lerp(colorStart, colorEnd, t);
    Vector3 centre = local ? world.MultiplyPoint3x4(p.position) : p.position;
    float rad = p.rotation * Mathf::Deg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Half-edges of the quad, turned in the camera's plane. At 90 degrees r points along up and u
    // along -right, a counter-clockwise turn on screen.
    Vector3 r = (right * cs + up * sn) * (size * 0.5f);
    Vector3 u = (up * cs - right * sn) * (size * 0.5f);
    uint32_t base = static_cast<uint32_t>(verts.size());
    Color32 c32(c);
    verts.push_back({centre - r - u, normal, {0, 0}, c32});
    verts.push_back({centre - r + u, normal, {0, 1}, c32});
    verts.push_back({centre + r + u, normal, {1, 1}, c32});
    verts.push_back({centre + r - u, normal, {1, 0}, c32});
    // Both triangles share the diagonal from the first corner to the third. The second particle
    // has base 4 and uses 4, 5, 6 and 4, 6, 7.
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // The quads are in the world already: systems of one material share a draw
  // where nothing drawn between them covers their particles.
  out.AddGeometry(this, m, verts.data(), verts.size(), idx.data(), idx.size(), DrawTopology::Triangles, nullptr,
                  true, "Particles");
}

// Settings only: the clock, flags and live particles are not visited.
void ParticleSystem::Fields(FieldVisitor& v) {
  Renderer::Fields(v);
  v("duration", duration)("looping", looping)("playOnAwake", playOnAwake)("startDelay", startDelay)(
      "startLifetimeMin", startLifetimeMin)("startLifetimeMax", startLifetimeMax)("startSpeedMin", startSpeedMin)(
      "startSpeedMax", startSpeedMax)("startSizeMin", startSizeMin)("startSizeMax", startSizeMax)(
      "startRotationMin", startRotationMin)("startRotationMax", startRotationMax)("startColor", startColor)(
      "startColorMax", startColorMax)("gravityModifier", gravityModifier)("simulationSpace", simulationSpace)(
      "maxParticles", maxParticles)("randomSeed", randomSeed)("rateOverTime", rateOverTime)("bursts", bursts)(
      "shape", shape)("shapeRadius", shapeRadius)("shapeAngle", shapeAngle)("shapeBox", shapeBox)(
      "sizeOverLifetime", sizeOverLifetime)("sizeStart", sizeStart)("sizeEnd", sizeEnd)(
      "colorOverLifetime", colorOverLifetime)("colorStart", colorStart)("colorEnd", colorEnd)(
      "rotationSpeed", rotationSpeed);
}

}  // namespace platform
