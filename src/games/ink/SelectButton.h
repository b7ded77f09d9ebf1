#pragma once
// The small pieces of the colour-fill HUD: a button that reports its index
// and shows a selection frame (the brush buttons), its colour-swatch form
// whose frame turns white when chosen and black otherwise (the colour
// buttons), and the hold-timer ring.
#include "games/ink/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace InkGame {

class SelectButton : public platform::MonoBehaviour {
 public:
  // Receives `index` on click.
  Multicast<int> clickCallback;
  // The selection frame.
  platform::Ref<platform::GameObject> border;
  // The button's position: configured for brush buttons, assigned for colour buttons.
  int index = 0;

  virtual void Select();
  virtual void Deselect();

  // Bound to the button's click in the view's template.
  void OnClicked();
  void SetIndex(int value) { index = value; }
  void SetActive(bool value);

  void Fields(platform::FieldVisitor& v) override;
};

class ColorButton : public SelectButton {
 public:
  // The colour swatch.
  platform::Ref<platform::ui::Image> image;
  // The frame's image, taken from `border` on first use.
  platform::Ref<platform::ui::Image> borderImage;

  // The frame stays shown; only its colour tells the choice.
  void Select() override;
  void Deselect() override;

  void SetColor(platform::Color color);
  platform::Color GetColor() const;

  void Fields(platform::FieldVisitor& v) override;

 private:
  platform::ui::Image* BorderImage();
};

class HoldTimer : public platform::MonoBehaviour {
 public:
  platform::Ref<platform::RectTransform> rectTransform;
  // Its fill amount shows the progress.
  platform::Ref<platform::ui::Image> foreground;

  void Awake() override;
  void SetVisible(bool visible);
  void SetProgress(float value);
  void SetPosition(platform::Vector2 anchoredPosition);

  void Fields(platform::FieldVisitor& v) override;
};

}  // namespace InkGame
