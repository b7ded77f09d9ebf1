#include "platform/audio/AudioBackend.h"

namespace platform {

namespace {

// Plays nothing: voices live as long as the audio system's clock says.
class NullAudioBackend final : public AudioBackend {
 public:
  const char* name() const override { return "null"; }
  bool reportsEnds() const override { return false; }
  uint32_t Start(const AudioClip&, bool, float, double) override { return next_++; }
  void Stop(uint32_t) override {}
  void SetPaused(uint32_t, bool) override {}
  void SetGain(uint32_t, float) override {}
  void SetOutputPaused(bool) override {}
  void CollectEnded(std::vector<uint32_t>&) override {}

 private:
  uint32_t next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace platform
