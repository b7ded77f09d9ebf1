// An EGL surfaceless OpenGL context (Mesa, EGL_MESA_platform_surfaceless), for
// rendering without a display: headless screenshots and tests.
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/GLSurface.h"

namespace platform {

namespace {

// The display is initialised once per process and never terminated, so that
// many engines in one test run can each make a context cheaply.
EGLDisplay SurfacelessDisplay(std::string* error) {
  static EGLDisplay display = EGL_NO_DISPLAY;
  static bool tried = false;
  static std::string failure;
  // A failed first attempt is remembered as well: later calls return no display with the same
  // message and do not try again.
  if (tried) {
    if (display == EGL_NO_DISPLAY && error) *error = failure;
    return display;
  }
  tried = true;
  // Client extensions are queried without a display, because the platform must be known to be
  // supported before a display is requested from it. The query itself may return null.
  const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!clientExts || !std::strstr(clientExts, "EGL_MESA_platform_surfaceless")) {
    failure = "EGL_MESA_platform_surfaceless is not available";
  } else {
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) {
      failure = "the surfaceless EGL display could not be initialised";
    } else {
      // Stored only after initialisation succeeded, so callers never receive a display that is not
      // ready.
      display = d;
    }
  }
  if (display == EGL_NO_DISPLAY && error) *error = failure;
  return display;
}

// Owns the context but only borrows the display, which other surfaces in the process share; the
// destructor therefore leaves the display initialised.
class EglSurface final : public GLSurface {
 public:
  EglSurface(EGLDisplay d, EGLContext c) : display_(d), context_(c) {}
  ~EglSurface() override {
    // Released first, since EGL puts off destroying a context for as long as it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  void MakeCurrent() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }
  // There are no buffers to swap; the flush submits pending commands without waiting for them to
  // finish.
  void Present() override { glFlush(); }
  // With no EGL surface bound there is no framebuffer zero to draw into, so drawing has to target
  // framebuffer objects.
  bool hasDefaultFramebuffer() const override { return false; }
  const char* name() const override { return "egl-surfaceless"; }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

}  // namespace

std::unique_ptr<GraphicsDevice> CreateOffscreenGLDevice(std::string* error) {
  EGLDisplay d = SurfacelessDisplay(error);
  if (d == EGL_NO_DISPLAY) return nullptr;
  // Must come before eglCreateContext, which creates a context for the thread's bound API; EGL's
  // default is OpenGL ES.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    if (error) *error = "EGL cannot bind the OpenGL API";
    return nullptr;
  }
  const EGLint configAttrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // Having no matching config is not an error yet: the context is then requested without one, and
  // if the driver refuses, the check below reports it.
  if (!eglChooseConfig(d, configAttrs, &config, 1, &count) || count == 0) config = EGL_NO_CONFIG_KHR;
  const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                             EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext ctx = eglCreateContext(d, config, EGL_NO_CONTEXT, ctxAttrs);
  if (ctx == EGL_NO_CONTEXT) {
    if (error) *error = "no OpenGL 3.3 core context from EGL";
    return nullptr;
  }
  if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    // Destroyed by hand because no EglSurface owns the context yet; after this check its
    // destructor does that.
    eglDestroyContext(d, ctx);
    if (error) *error = "the EGL context could not be made current";
    return nullptr;
  }
  return CreateGLDevice(std::make_unique<EglSurface>(d, ctx), error);
}

}  // namespace platform
