// Clips and tweens reach UI and renderer values by name.
#include <gtest/gtest.h>

#include "platform/anim/AnimatableProperties.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// Pads the values with zeros to the four floats the setter is given. The list must hold at most
// four values, the size of v.
void SetChannels(const AnimatableProperties::Resolved& r, std::initializer_list<float> values) {
  float v[4] = {0, 0, 0, 0};
  int i = 0;
  for (float f : values) v[i++] = f;
  r.property->set(*r.component, v);
}

TEST(Animatable, UiAndRendererValuesAreDrivableByName) {
  testing_support::TestEngine t;
  GameObject* ui = GameObject::Create("ui", "RectTransform");
  auto* group = ui->AddComponent<CanvasGroup>();
  auto* image = ui->AddComponent<Image>();
  GameObject* sprite = GameObject::Create("sprite");
  auto* sr = sprite->AddComponent<SpriteRenderer>();

  struct Case {
    GameObject* go;
    const char* type;
    const char* property;
    std::initializer_list<float> value;
  };
  // Resolve looks on the object for a component of the type name, then for the property. Its
  // result is tested before it is dereferenced.
  auto groupAlpha = AnimatableProperties::Resolve(*ui, "CanvasGroup", "alpha");
  ASSERT_TRUE(groupAlpha);
  SetChannels(*groupAlpha, {0.25f});
  EXPECT_FLOAT_EQ(group->alpha, 0.25f);

  auto imageColor = AnimatableProperties::Resolve(*ui, "Image", "color");
  ASSERT_TRUE(imageColor);
  // Channels go in as r, g, b, a, so 0.5 lands in the alpha.
  SetChannels(*imageColor, {1, 0, 0, 0.5f});
  EXPECT_FLOAT_EQ(image->color().r, 1.0f);
  EXPECT_FLOAT_EQ(image->color().a, 0.5f);
  auto imageAlphaChannel = AnimatableProperties::Resolve(*ui, "Image", "color.a");
  ASSERT_TRUE(imageAlphaChannel);
  // The suffix selects one channel: counted from 0 in r, g, b, a, the alpha is 3.
  EXPECT_EQ(imageAlphaChannel->channel, 3);

  auto spriteAlpha = AnimatableProperties::Resolve(*sprite, "SpriteRenderer", "alpha");
  ASSERT_TRUE(spriteAlpha);
  SetChannels(*spriteAlpha, {0.1f});
  // The name "alpha" reaches the a of the sprite's color.
  EXPECT_FLOAT_EQ(sr->color.a, 0.1f);

  auto cutoff = AnimatableProperties::Resolve(*sprite, "SpriteRenderer", "material._Cutoff");
  ASSERT_TRUE(cutoff);
  SetChannels(*cutoff, {0.7f});
  // The part after "material." names a material property, read back here through the renderer's
  // own material.
  ASSERT_NE(sr->material(), nullptr);
  EXPECT_FLOAT_EQ(sr->material()->GetFloat("_Cutoff"), 0.7f);
}

}  // namespace
