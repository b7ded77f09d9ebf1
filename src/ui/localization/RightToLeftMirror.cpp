/*
 * Flips the listed rectangles and texts in place whenever the wanted direction differs from the
 * mirrored flag. Mirror is its own inverse, so the same code restores the left-to-right layout.
 */
#include "ui/localization/RightToLeftMirror.h"

#include "platform/core/Registry.h"
#include "ui/localization/Localization.h"

namespace LumaFox {

namespace {
const auto kRegisterRightToLeftMirror = platform::Register<RightToLeftMirror>("LumaFox.RightToLeftMirror");
}

void RightToLeftMirror::Refresh() {
  Localization* localization = Localization::Instance();
  // Without a Localization instance the layout counts as left-to-right.
  const bool wanted = localization && IsRightToLeft(localization->CurrentLanguage());
  if (wanted != mirrored) Mirror();
}

void RightToLeftMirror::Mirror() {
  mirrored = !mirrored;
  for (const auto& ref : rects) {
    platform::RectTransform* r = ref.get();
    if (!r) continue;
    // Both anchors are read before either is written, since each new one needs the other's old
    // value: x from 0 to 0.25 becomes 0.75 to 1.
    const platform::Vector2 min = r->anchorMin(), max = r->anchorMax(), pivot = r->pivot();
    const platform::Vector2 at = r->anchoredPosition();
    r->SetAnchorMin({1.0f - max.x, min.y});
    r->SetAnchorMax({1.0f - min.x, max.y});
    r->SetPivot({1.0f - pivot.x, pivot.y});
    r->SetAnchoredPosition({-at.x, at.y});
  }
  for (const auto& ref : texts) {
    platform::Text* text = ref.get();
    if (!text) continue;
    const int a = static_cast<int>(text->alignment());
    // Anchors run in rows of left, centre, right: 5 has column 2 and becomes 3, while centre
    // stays.
    const int column = a % 3;
    if (column != 1) text->SetAlignment(static_cast<platform::TextAnchor>(a - column + (2 - column)));
  }
}

void RightToLeftMirror::Fields(platform::FieldVisitor& v) {
  LocalizedBehaviour::Fields(v);
  v("rects", rects)("texts", texts);
}

}  // namespace LumaFox
