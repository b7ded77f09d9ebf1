#pragma once
// Components that fill a text with the current language's text of an id:
// `AutoLoadLocalization` for texts in the world, `AutoLoadLocalizationUGUI`
// for texts of the views (optionally upper-cased), and
// `CalculatorQuestionLocalization`, whose text is a format for two numbers.
//
//   {"$type": "LumaFox.AutoLoadLocalizationUGUI", "String_ID": "UI_LEVEL", "UpdateText": {"$ref": 7}, "isUpperCase": true}
#include <string>

#include "ui/localization/LocalizedBehaviour.h"

namespace LumaFox {

class AutoLoadLocalization : public LocalizedBehaviour {
 public:
  std::string String_ID;

  void Refresh() override;
  void Fields(platform::FieldVisitor& v) override;

 protected:
  // What the looked-up text becomes before it is shown.
  virtual std::string Compose(const std::string& text) const { return text; }
};

class AutoLoadLocalizationUGUI : public LocalizedBehaviour {
 public:
  std::string String_ID;
  bool isUpperCase = false;

  void Refresh() override;
  void Fields(platform::FieldVisitor& v) override;
};

// A calculator puzzle's question: the text is a format with {0} = `result`
// and {1} = `steps`, each written in the shortest general form (1, 2.5).
class CalculatorQuestionLocalization : public AutoLoadLocalization {
 public:
  float result = 1.0f;
  float steps = 2.0f;

  void Fields(platform::FieldVisitor& v) override;

 protected:
  std::string Compose(const std::string& text) const override;
};

}  // namespace LumaFox
