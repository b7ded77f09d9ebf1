#pragma once
// A simple CPU particle system: emission over time and in bursts from a point,
// circle, sphere, cone or box, lifetime, speed, gravity, size and colour over
// the particle's life; drawn as camera-facing quads with its material
// (additive particles by default). Plays on awake unless told otherwise.
#include <cstdint>
#include <vector>

#include "platform/core/Serialization.h"
#include "platform/render/Renderer.h"

namespace platform {

enum class ParticleShape { Point, Circle, Sphere, Cone, Box };
enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst : Serializable {
  float time = 0.0f;
  int32_t count = 10;
  void Fields(FieldVisitor& v) override { v("time", time)("count", count); }
};

class ParticleSystem final : public Renderer {
 public:
  // ---- main settings
  float duration = 5.0f;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0.0f;
  // Ranges: a value is drawn uniformly between min and max (equal: constant).
  float startLifetimeMin = 5.0f, startLifetimeMax = 5.0f;
  float startSpeedMin = 5.0f, startSpeedMax = 5.0f;
  float startSizeMin = 1.0f, startSizeMax = 1.0f;
  float startRotationMin = 0.0f, startRotationMax = 0.0f;  // degrees
  Color startColor = Color::white();
  Color startColorMax = Color::white();  // random blend between the two
  float gravityModifier = 0.0f;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  int32_t maxParticles = 1000;
  uint64_t randomSeed = 0;  // 0: from the engine's random source

  // ---- emission and shape
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 1.0f;
  float shapeAngle = 25.0f;  // cone half angle, degrees
  Vector3 shapeBox{1, 1, 1};

  // ---- over lifetime (linear from start to end of each particle's life)
  bool sizeOverLifetime = false;
  float sizeStart = 1.0f, sizeEnd = 0.0f;  // multipliers
  bool colorOverLifetime = false;
  Color colorStart = Color::white(), colorEnd{1, 1, 1, 0};  // multipliers
  float rotationSpeed = 0.0f;  // degrees per second

  // ---- control
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  void Emit(int count);
  // Advances the simulation by t seconds (tests, warm-up).
  void Simulate(float t, bool withChildren = true, bool restart = true);
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool isPaused() const { return paused_; }
  // Still emitting or still has live particles (with its children's systems).
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }

  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0, lifetime = 1;
    float size = 1;
    float rotation = 0;
    Color color;
  };
  const std::vector<Particle>& particles() const { return particles_; }

  Bounds bounds() const override;
  void Submit(RenderQueueBuilder& out) override;
  Material* DefaultMaterial() const override;
  void Fields(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  template <class F>
  void ForSelfAndChildren(bool withChildren, F fn);
  void Advance(float dt);
  void SpawnOne();
  float Random01();
  std::vector<Particle> particles_;
  bool playing_ = false, emitting_ = false, paused_ = false;
  bool started_ = false;
  float time_ = 0.0f;         // since play, delay excluded
  float delayLeft_ = 0.0f;
  float emitCarry_ = 0.0f;
  size_t nextBurst_ = 0;
  uint64_t rng_ = 0;
};

}  // namespace platform
