/*
 * Moves the four reward amounts between the asset and a nested struct, and can fill in built-in
 * values.
 */
#include "app/GameParameters.h"

#include "platform/core/Registry.h"

namespace {

const auto kRegisterGameParameters = platform::Register<GameParameters>("GameParameters");

// The asset file nests the four amounts under "data".
struct ParamFields final : platform::Serializable {
  // Keeps a reference, so values the visitor reads land directly in the asset's data.
  explicit ParamFields(LumaFox::GameParam& p) : param(p) {}
  LumaFox::GameParam& param;
  void Fields(platform::FieldVisitor& v) override {
    v("levelCash", param.levelCash)("shopVideoCash", param.shopVideoCash)("multiplier", param.multiplier)(
        "giftProgressLevelInc", param.giftProgressLevelInc);
  }
};

}  // namespace

void GameParameters::InitDefaultValue() {
  // One non-default amount keeps the whole set: levelCash 500 with multiplier 0 stays as it is.
  if (data != LumaFox::GameParam{}) return;
  data.levelCash = 1000;
  data.shopVideoCash = 2000;
  data.multiplier = 3;
  data.giftProgressLevelInc = 5;
}

void GameParameters::Fields(platform::FieldVisitor& v) {
  DataAsset::Fields(v);
  ParamFields fields(data);
  v.VisitStruct("data", fields);
}
