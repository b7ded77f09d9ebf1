#include "app/DefaultGameConfig.h"

LumaFox::GameConfig DefaultGameConfig() {
  LumaFox::GameConfig config;
  // Mostly pull-the-pin, another kind every few levels; the same list as the
  // built-in configuration file.
  config.levelsData = {
      "PullThePin_1",
      "PullThePin_2",
      "PullThePin_3",
      "Amaze_1",
      "PullThePin_4",
      "PullThePin_5",
      "PullThePin_6",
      "SpotTheDifferences_1",
      "PullThePin_7",
      "PullThePin_8",
      "PullThePin_9",
      "Amaze_2",
      "PullThePin_10",
      "PullThePin_11",
      "PullThePin_12",
      "SpotTheDifferences_2",
      "PullThePin_13",
      "PullThePin_14",
      "PullThePin_15",
      "Amaze_3",
      "PullThePin_16",
      "PullThePin_17",
      "SpotTheDifferences_3",
      "PullThePin_18",
      "PullThePin_19",
  };
  return config;
}
