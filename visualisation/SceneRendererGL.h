#pragma once

#include "SceneRenderer.h"
#include "SceneRendererSoft.h"
#include "SceneTessellator.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace reso::scene
{

// Draws the history view's frames through an OpenGL 3.2 context attached to the editor. On the message
// thread each submitted frame is tessellated at the device-pixel scale into an anti-aliased mesh (layers
// 0..3 and the background); the render thread takes the newest mesh under one lock, uploads it and draws it
// with one indexed draw call into the view's rectangle. Texts, value plates, veils and the delta frame are
// painted by the view over the GPU's picture (component painting is on, continuous repainting off).
//
// A context whose renderer is a rasteriser on the CPU (Mesa's llvmpipe, softpipe or swrast, or any renderer
// that calls itself software) fails on purpose: drawing the mesh there costs several times what the
// software renderer costs, all of it taken from the cores the audio needs. The developer switch "opengl"
// keeps such a context (the GPU path's own tests run that way).
//
// States: attached, the context pending (the frames are drawn in software meanwhile, and the context is
// attached only once the editor has been painted that way, so the window never shows blank while the GPU
// starts) -> ready once the render thread has set up its shaders; or failed for good (the developer switch
// "glfail", an X display without GLX, a shader or link error). The view falls back to software on failure
// or when the context is not ready 3 s after it first showed.
// Threads: the message thread calls every SceneRenderer operation; the render thread runs the
// juce::OpenGLRenderer callbacks and renderToImage's drawing. Nothing holds the lock while tessellating or
// drawing.
// True when an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser (const juce::String& glRenderer);

class SceneRendererGL final : public SceneRenderer,
                              private juce::OpenGLRenderer
{
public:
    // How long renderToImage waits for the render thread before it draws the image in software.
    static constexpr int defaultImageWaitMs = 2000;

    // developerSwitch "glfail" makes attach fail, as if the GPU could not be used; "opengl" keeps a context
    // that rasterises on the CPU.
    explicit SceneRendererGL (const juce::String& developerSwitch = {});
    ~SceneRendererGL() override;

    juce::String name() const override { return "opengl"; }
    // False (and failed, with the reason logged) for the developer switch or an X display without GLX.
    bool attach (juce::Component& editor) override;
    void detach() override;
    bool isReady() const override { return ready.load(); }
    bool hasFailed() const override { return failed.load(); }
    // "opengl FAILED: " + the reason; the GL version and renderer once set up; "opengl (context pending)".
    juce::String describe() const override;
    void setArea (juce::Rectangle<float> area) override;
    void submit (const ufuk::Frame& frame) override;
    void requestRepaint() override;
    // True until the GPU is ready: the view paints the frames in software meanwhile.
    bool paintsInComponent() const override { return ! ready.load(); }
    void paint (juce::Graphics& g) override;
    // Through a frame buffer on the render thread; false when not ready. If the render thread does not
    // answer within the wait limit, the image is drawn in software (lastImageFromGpu tells which).
    bool renderToImage (const ufuk::Frame& frame, float scale, juce::Image& image) override;

    bool lastImageFromGpu() const noexcept { return imageFromGpu; }
    void setImageWaitLimit (int milliseconds) noexcept { imageWaitMs = milliseconds; }
    bool isContextAttached() const noexcept { return contextAttached; }

    // Milliseconds of the last submit's tessellation (message thread).
    double tessellationMs() const noexcept { return tessellationTime.load(); }
    // Triangles of the last submitted mesh.
    int submittedTriangles() const noexcept { return triangles.load(); }
    // With timing on, every frame waits for the GPU to finish, so that renderMs is the whole cost of
    // uploading and drawing it; for measurements only.
    void setTimingFrames (bool on) noexcept { timingFrames = on; }
    double renderMs() const noexcept { return renderTime.load(); }
    // Frames the render thread has drawn.
    int framesDrawn() const noexcept { return drawnFrames.load(); }

    // The shader texts.
    static const char* vertexShader();
    static const char* fragmentShader();

private:
    struct ImageJob;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

    void fail (const juce::String& reason);
    void draw (const Mesh& mesh, int pixelWidth);
    void drawImage (ImageJob& job);
    void releaseGlObjects();

    juce::OpenGLContext context;
    juce::Component* editor = nullptr;
    bool contextAttached = false;

    // render thread
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    juce::uint32 vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    int uXform = -1, uPx = -1;
    Mesh renderMesh;

    mutable std::mutex lock;
    juce::Rectangle<float> area;         // (L)
    Mesh sharedMesh;                     // (L)
    bool newMesh = false;                // (L)
    juce::String info, failureReason;    // (L)

    // message thread
    SceneTessellator tessellator;
    Mesh buildMesh;
    SceneRendererSoft software; // draws while the context is pending
    int imageWaitMs = defaultImageWaitMs;
    bool imageFromGpu = false;

    std::atomic<bool> ready { false }, failed { false }, attached { false }, paintedInSoftware { false };
    const bool forceFailure, keepSoftwareRasteriser;
    std::atomic<bool> timingFrames { false };
    std::atomic<double> renderScale { 0.0 }; // the context's rendering scale, as the render thread last saw it
    std::atomic<double> tessellationTime { 0.0 }, renderTime { 0.0 };
    std::atomic<int> triangles { 0 }, drawnFrames { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SceneRendererGL)
};

} // namespace reso::scene
