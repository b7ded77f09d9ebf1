#pragma once
// The three layers that views are pushed on, drawn back to front. COUNT is the
// number of layers, never a layer of its own.
#include <cstdint>

namespace LumaFox {

enum class UILayer : int32_t { BACKGROUND = 0, FOREGROUND = 1, OVERLAY = 2, COUNT = 3 };

constexpr int kUILayerCount = static_cast<int>(UILayer::COUNT);

// True for the three real layers.
constexpr bool IsValidLayer(UILayer layer) {
  return static_cast<int>(layer) >= 0 && static_cast<int>(layer) < kUILayerCount;
}

}  // namespace LumaFox
