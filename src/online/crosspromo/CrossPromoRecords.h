#pragma once
// The campaign request body and one campaign of the backend's reply, as JSON
// records keyed by field name in declaration order.
#include <string>
#include <tuple>

#include "foundation/records/RecordFields.h"

namespace LumaFox {

struct CrossPromoRequest {
  std::string lxUid;
  std::string platform;
  std::string bundleId;

  static constexpr auto Fields() {
    using R = CrossPromoRequest;
    using Records::MakeField;
    return std::make_tuple(MakeField("lxUid", &R::lxUid), MakeField("platform", &R::platform),
                           MakeField("bundleId", &R::bundleId));
  }
};

// One campaign. `resolution` is "<cell width>x<cell height>"; only the number
// before the first "x" is used, as the sprite sheet's cell size in pixels.
struct CrossPromoResponse {
  std::string imageLink;
  std::string clickedLink;
  std::string name;
  std::string impressionLink;
  std::string campaignId;
  std::string bundleId;
  std::string appId;
  std::string resolution;

  static constexpr auto Fields() {
    using R = CrossPromoResponse;
    using Records::MakeField;
    return std::make_tuple(MakeField("imageLink", &R::imageLink), MakeField("clickedLink", &R::clickedLink),
                           MakeField("name", &R::name), MakeField("impressionLink", &R::impressionLink),
                           MakeField("campaignId", &R::campaignId), MakeField("bundleId", &R::bundleId),
                           MakeField("appId", &R::appId), MakeField("resolution", &R::resolution));
  }
  bool operator==(const CrossPromoResponse&) const = default;
};

}  // namespace LumaFox
