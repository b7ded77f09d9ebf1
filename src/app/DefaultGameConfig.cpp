#include "app/DefaultGameConfig.h"

LumaFox::GameConfig DefaultGameConfig() {
  LumaFox::GameConfig config;
  std::vector<std::string> levels;
  for (int i = 1; i <= 19; ++i) levels.push_back("PullThePin_" + std::to_string(i));
  config.levelsData = std::move(levels);
  return config;
}
