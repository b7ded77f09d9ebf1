#pragma once
// What the OpenGL backend draws on: a context made current by its owner, and
// either a default framebuffer that is presented (a window) or none, in which
// case the backend keeps an offscreen framebuffer as the screen (EGL surfaceless).
#include <memory>
#include <string>

#include "platform/render/GraphicsDevice.h"

namespace platform {

class GLSurface {
 public:
  virtual ~GLSurface() = default;
  virtual void MakeCurrent() = 0;
  virtual void Present() = 0;
  virtual bool hasDefaultFramebuffer() const = 0;
  virtual const char* name() const = 0;
};

// The OpenGL 3.3 backend on a surface whose context is current; none (with a
// reason) when the context lacks OpenGL 3.3.
std::unique_ptr<GraphicsDevice> CreateGLDevice(std::unique_ptr<GLSurface> surface, std::string* error = nullptr);

}  // namespace platform
