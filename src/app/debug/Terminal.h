#pragma once
// The debug console's scene component: it owns the command console (commands
// with argument ranges, parsing, history and a typed log) for as long as
// debug mode lasts, which is the rest of the process. The debug view shows its
// log and hands it typed lines.
#include "platform/core/Component.h"
#include "platform/util/DebugConsole.h"

class Terminal : public platform::MonoBehaviour {
 public:
  platform::DebugConsole& Shell() { return console; }
  const platform::DebugConsole& Shell() const { return console; }

 private:
  platform::DebugConsole console;
};
