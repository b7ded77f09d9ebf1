// Shader sources that share a stage include it: the line stands for the
// file's text, found from the including file's folder; a missing file or a
// circle of includes is refused with its reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Shader.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

void Write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

}  // namespace

TEST(ShaderIncludes, ExpandFromTheIncludingFilesFolderOrAreRefusedTable) {
  testing_support::TestEngine t;
  const std::filesystem::path dir = t.dir() / "Shaders";
  Write(dir / "Include/Stage.glslinc", "stage a\n  #include \"Inner/Deep.glslinc\"\nstage b\n");
  Write(dir / "Include/Inner/Deep.glslinc", "deep");
  Write(dir / "Include/Self.glslinc", "#include \"Self.glslinc\"\n");
  std::filesystem::create_directories(dir / "Unlit");  // where the including shader lies

  struct Case {
    const char* name;
    const char* text;
    const char* expanded;  // nullptr: refused
    const char* reason;
  };
  const Case cases[] = {
      {"no include", "a\nb\n", "a\nb\n", ""},
      {"nested, each from its own folder", "top\n#include \"../Include/Stage.glslinc\"\nend\n",
       "top\nstage a\ndeep\nstage b\nend\n", ""},
      {"a commented-out include stays", "// #include \"Missing.glslinc\"\n", "// #include \"Missing.glslinc\"\n", ""},
      {"missing file", "#include \"../Include/Missing.glslinc\"\n", nullptr, "cannot include \"../Include/Missing.glslinc\""},
      {"a circle", "#include \"../Include/Self.glslinc\"\n", nullptr, "nested deeper than 8"},
      {"no quoted file", "#include Stage\n", nullptr, "without a quoted file"},
  };
  for (const Case& c : cases) {
    std::string out, error;
    const bool ok = ExpandShaderIncludes(c.text, dir / "Unlit", out, &error);
    EXPECT_EQ(ok, c.expanded != nullptr) << c.name << ": " << error;
    if (c.expanded)
      EXPECT_EQ(out, c.expanded) << c.name;
    else
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ShaderIncludes, ShippedShadersLoadWithTheirSharedStages) {
  testing_support::TestEngine t;
  for (const char* name : {"Hidden/BlitCopy", "Custom/PaintMask", "UI/Default", "Sprites/Default", "UI/AddedColor"}) {
    Shader* s = Shader::Find(name);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->source().find("#include"), std::string::npos) << name << ": every include is expanded";
    EXPECT_NE(s->source().find("gl_Position = _MatrixMVP * vec4(a_Position, 1.0);"), std::string::npos) << name;
  }
}

// Content that names a stage file it lacks is reported with the shader's file
// and the missing name, and the shader is none; a sibling that includes a
// stage it has loads with the stage's text in place.
TEST(ShaderIncludes, AMissingIncludeIsALoggedContentErrorAndTheShaderIsNone) {
  testing_support::TestEngine t;
  const std::filesystem::path root = t.dir() / "res";
  Write(root / "Shaders/Include/Stage.glslinc",
        "#ifdef VERTEX\nvoid main() { gl_Position = vec4(a_Position, 1.0); }\n#endif\n");
  Write(root / "Shaders/Unlit/Good.glsl",
        "#include \"../Include/Stage.glslinc\"\n#ifdef FRAGMENT\nvoid main() { o_Color = vec4(1.0); }\n#endif\n");
  Write(root / "Shaders/Unlit/Broken.glsl",
        "#include \"../Include/Gone.glslinc\"\n#ifdef FRAGMENT\nvoid main() { o_Color = vec4(1.0); }\n#endif\n");
  t->resources().SetRoot(root);

  LogCapture log;
  EXPECT_EQ(Shader::Find("Unlit/Broken"), nullptr);
  const std::string* reason = nullptr;
  for (const LogEntry& e : log.entries())
    if (e.level == LogLevel::Error && e.message.find("cannot include") != std::string::npos) reason = &e.message;
  ASSERT_NE(reason, nullptr) << "the missing include is reported";
  EXPECT_NE(reason->find("Broken.glsl"), std::string::npos) << *reason;
  EXPECT_NE(reason->find("\"../Include/Gone.glslinc\""), std::string::npos) << *reason;

  const size_t errors = log.Count(LogLevel::Error);
  Shader* good = Shader::Find("Unlit/Good");
  ASSERT_NE(good, nullptr);
  EXPECT_NE(good->source().find("gl_Position = vec4(a_Position, 1.0);"), std::string::npos);
  EXPECT_EQ(good->source().find("#include"), std::string::npos);
  EXPECT_EQ(log.Count(LogLevel::Error), errors) << "the good shader logs nothing";
}
