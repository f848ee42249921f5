/*
 * Draws the history frames through OpenGL, with the software renderer standing in until the GPU is
 * usable. submit tessellates on the message thread into buildMesh and swaps it into sharedMesh
 * under the lock. renderOpenGL swaps the newest sharedMesh into renderMesh and draws it, clipped
 * to the view's rectangle. newOpenGLContextCreated rejects CPU rasterisers and contexts older than
 * 3.2, then builds the program and vertex array; only then does ready turn true. renderToImage
 * tessellates on the message thread, queues the drawing on the render thread and waits, drawing in
 * software if no picture comes back in time.
 */
#include "SceneRendererGL.h"

#include "GlxProbe.h"
#include "SceneLog.h"

#include <chrono>
#include <cmath>

namespace reso::scene
{

using namespace juce::gl;

namespace
{
void log (const juce::String& line) { logLine (line); }

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

// Gives an empty string when the driver returns null, so the renderer and version texts built
// below never read a null pointer.
juce::String glString (GLenum which)
{
    const auto* text = glGetString (which);
    return text != nullptr ? juce::String ((const char*) text) : juce::String();
}

// the context's window: 8-bit colour and alpha, a 16-bit depth buffer (never used), no stencil
const juce::OpenGLPixelFormat pixelFormat (8, 8, 16, 0);
} // namespace

// One off-screen picture: what the message thread hands over, and what the render thread gives back. Shared
// by both, so that a picture the message thread stopped waiting for can still finish harmlessly.
struct SceneRendererGL::ImageJob
{
    Mesh mesh;
    int width = 0, height = 0;
    std::vector<juce::PixelARGB> pixels; // bottom row first, as the GPU reads them
    bool drawn = false;
    juce::WaitableEvent done;
};

const char* SceneRendererGL::vertexShader()
{
    // uXform maps scene coordinates straight into clip space in one multiply-add per vertex;
    // colour and the coverage pair pass through unchanged to the fragment shader.
    return "#version 150\n"
           "in vec2 aPos;\n"
           "in vec4 aCol;\n"
           "in vec2 aCov;\n"
           "uniform vec4 uXform;   // scene -> clip: xy scale, zw offset\n"
           "out vec4 vCol;\n"
           "out vec2 vCov;\n"
           "void main() {\n"
           "    gl_Position = vec4(aPos * uXform.xy + uXform.zw, 0.0, 1.0);\n"
           "    vCol = aCol;\n"
           "    vCov = aCov;\n"
           "}\n";
}

const char* SceneRendererGL::fragmentShader()
{
    // Coverage is computed per fragment in device pixels. With vCov.y >= 0 it is the overlap of a
    // one-pixel span around distance d with [-h, h]; for h = 1.5 px and d = 1.5 px it is min(2,
    // 1.5) - max(1, -1.5) = 0.5. With vCov.y < 0, vCov.x is ramped across one pixel, so 0 gives
    // half coverage.
    return "#version 150\n"
           "in vec4 vCol;\n"
           "in vec2 vCov;\n"
           "uniform float uPx;     // device pixels per scene unit\n"
           "out vec4 fragColor;\n"
           "void main() {\n"
           "    float cov;\n"
           "    if (vCov.y >= 0.0) {\n"
           "        float d = abs(vCov.x) * uPx;\n"
           "        float h = vCov.y * uPx;\n"
           "        cov = clamp(min(d + 0.5, h) - max(d - 0.5, -h), 0.0, 1.0);\n"
           "    } else {\n"
           "        cov = clamp(vCov.x * uPx + 0.5, 0.0, 1.0);\n"
           "    }\n"
           "    fragColor = vec4(vCol.rgb, vCol.a * cov);\n"
           "}\n";
}

// Matches case-insensitively on substrings, so any renderer string that contains one of the words
// counts; an empty string matches none of them.
bool isSoftwareRasteriser (const juce::String& glRenderer)
{
    const auto name = glRenderer.toLowerCase();
    for (const char* word : { "llvmpipe", "softpipe", "swrast", "software", "basic render driver", "gdi generic" })
        if (name.contains (word))
            return true;
    return false;
}

// Only the exact texts "glfail" and "opengl" switch anything on; any other text leaves both off.
SceneRendererGL::SceneRendererGL (const juce::String& developerSwitch)
    : forceFailure (developerSwitch == "glfail"), keepSoftwareRasteriser (developerSwitch == "opengl")
{
}

SceneRendererGL::~SceneRendererGL() { detach(); }

//==============================================================================
bool SceneRendererGL::attach (juce::Component& target)
{
    juce::String problem;
    if (forceFailure)
        problem = "forced failure (developer switch)";
    else
        problem = glxProblem (pixelFormat.redBits, pixelFormat.alphaBits, pixelFormat.depthBufferBits,
                              pixelFormat.stencilBufferBits);
    if (problem.isNotEmpty())
    {
        {
            // failureReason is read by describe under the same lock.
            const std::lock_guard<std::mutex> guard (lock);
            failureReason = problem;
        }
        failed = true;
        ready = false;
        log ("opengl renderer failed: " + problem);
        return false;
    }

    // Only configures the context here; requestRepaint attaches it later.
    editor = &target;
    context.setRenderer (this);
    context.setContinuousRepainting (false);
    context.setComponentPaintingEnabled (true);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setMultisamplingEnabled (false);
    context.setPixelFormat (pixelFormat);
    // the context itself is attached at the first requestRepaint after the editor has been painted in
    // software: once attached, its window covers the editor until the GPU has drawn
    paintedInSoftware = false;
    contextAttached = false;
    attached = true;
    return true;
}

void SceneRendererGL::detach()
{
    // exchange makes the context detach only once, even when detach runs again from the
    // destructor.
    if (attached.exchange (false) && contextAttached)
        context.detach();
    contextAttached = false;
    editor = nullptr;
    ready = false;
}

juce::String SceneRendererGL::describe() const
{
    const std::lock_guard<std::mutex> guard (lock);
    if (failed.load())
        return "opengl FAILED: " + failureReason;
    if (info.isNotEmpty())
        return info;
    return "opengl (context pending)";
}

void SceneRendererGL::setArea (juce::Rectangle<float> newArea)
{
    const std::lock_guard<std::mutex> guard (lock);
    area = newArea;
}

void SceneRendererGL::submit (const ufuk::Frame& frame)
{
    software.submit (frame);

    float width = 0.0f;
    {
        const std::lock_guard<std::mutex> guard (lock);
        width = area.getWidth();
    }
    const double scale = renderScale.load();
    // device pixels per scene unit: the view is 700 units wide
    const float pixelScale = width > 0.0f && scale > 0.0 ? (float) (width * scale / 700.0) : 1.0f;

    const double started = nowMs();
    // Tessellation runs outside the lock, so the render thread is never kept waiting for it.
    tessellator.tessellate (frame, pixelScale, true, buildMesh);
    tessellationTime = nowMs() - started;
    triangles = buildMesh.triangleCount();

    const std::lock_guard<std::mutex> guard (lock);
    // A mesh that the render thread has not taken yet is replaced, so only the newest frame is
    // drawn.
    std::swap (sharedMesh, buildMesh); // the next tessellation reuses whatever storage comes back
    newMesh = true;
}

void SceneRendererGL::requestRepaint()
{
    if (! attached.load() || editor == nullptr)
        return;
    if (! contextAttached)
    {
        // paintedInSoftware is set only by paint, so the context window cannot cover the editor
        // before it has shown a software frame.
        if (paintedInSoftware.load() && editor->isShowing())
        {
            context.attachTo (*editor);
            contextAttached = true;
        }
        return;
    }
    // Until the set-up succeeds the context is not asked to repaint; the view keeps painting in
    // software instead.
    if (ready.load())
        context.triggerRepaint();
}

void SceneRendererGL::paint (juce::Graphics& g)
{
    software.paint (g);
    paintedInSoftware = true;
}

//==============================================================================
void SceneRendererGL::fail (const juce::String& reason)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        failureReason = reason;
    }
    failed = true;
    ready = false;
    log ("opengl renderer failed: " + reason);
}

void SceneRendererGL::newOpenGLContextCreated()
{
    // frames are paced by the view, not the display; the framework's own call cannot set 0 on X11
    setSwapIntervalZero();
    // Stored so that submit can pick the tessellation scale on the message thread.
    renderScale = context.getRenderingScale();
    while (glGetError() != GL_NO_ERROR) {} // only this set-up's errors count below

    const auto renderer = glString (GL_RENDERER);
    const auto description = "opengl " + glString (GL_VERSION) + " / " + renderer;
    {
        const std::lock_guard<std::mutex> guard (lock);
        info = description;
    }

    if (isSoftwareRasteriser (renderer) && ! keepSoftwareRasteriser)
    {
        fail (renderer + " is a software rasteriser, drawing in software");
        return;
    }

    // the framework settles for an older context when it cannot have 3.2 (its drivers may still take the
    // shaders, but nothing older is drawn with)
    const auto version = glString (GL_VERSION);
    // getIntValue reads the leading digits, so a version text like "4.6.0 ..." gives major 4 and
    // minor 6.
    const int major = version.upToFirstOccurrenceOf (".", false, false).getIntValue();
    const int minor = version.fromFirstOccurrenceOf (".", false, false).getIntValue();
    if (major < 3 || (major == 3 && minor < 2))
    {
        fail ("version: OpenGL " + juce::String (major) + "." + juce::String (minor) + ", 3.2 is needed");
        return;
    }

    program = std::make_unique<juce::OpenGLShaderProgram> (context);
    if (! program->addVertexShader (vertexShader()) || ! program->addFragmentShader (fragmentShader()))
    {
        fail ("shader: " + program->getLastError());
        program.reset();
        return;
    }
    // The attribute indices must be bound before linking so that they match the indices 0..2 given
    // to glVertexAttribPointer below.
    glBindAttribLocation (program->getProgramID(), 0, "aPos");
    glBindAttribLocation (program->getProgramID(), 1, "aCol");
    glBindAttribLocation (program->getProgramID(), 2, "aCov");
    if (! program->link())
    {
        fail ("link: " + program->getLastError());
        program.reset();
        return;
    }

    // A location of -1 (a name the linker dropped) makes the matching glUniform calls in draw do
    // nothing.
    uXform = glGetUniformLocation (program->getProgramID(), "uXform");
    uPx = glGetUniformLocation (program->getProgramID(), "uPx");

    // The framework's current vertex array is saved and restored, so its own drawing state is left
    // as it was.
    GLint previousArray = 0;
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &previousArray);
    glGenVertexArrays (1, &vertexArray);
    glBindVertexArray (vertexArray);
    glGenBuffers (1, &vertexBuffer);
    glGenBuffers (1, &indexBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer); // part of the vertex array's state
    constexpr auto stride = (GLsizei) sizeof (MeshVertex);
    glVertexAttribPointer (0, 2, GL_FLOAT, GL_FALSE, stride, (const void*) offsetof (MeshVertex, x));
    // Four unsigned bytes starting at r, normalised to 0..1.
    glVertexAttribPointer (1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (const void*) offsetof (MeshVertex, r));
    glVertexAttribPointer (2, 2, GL_FLOAT, GL_FALSE, stride, (const void*) offsetof (MeshVertex, coverage));
    for (GLuint attribute : { 0u, 1u, 2u })
        glEnableVertexAttribArray (attribute);
    glBindVertexArray ((GLuint) previousArray);
    // The element buffer binding stays recorded in the vertex array; only the array buffer binding
    // is cleared.
    glBindBuffer (GL_ARRAY_BUFFER, 0);

    if (glGetError() != GL_NO_ERROR)
        log ("GL error during setup");
    log (description);
    // ready turns true only after every step above has succeeded; each failure returns earlier
    // through fail.
    ready = true;
}

void SceneRendererGL::openGLContextClosing()
{
    ready = false;
    releaseGlObjects();
}

// Each handle is zeroed after deletion, so a second call deletes nothing.
void SceneRendererGL::releaseGlObjects()
{
    program.reset();
    if (vertexBuffer != 0)
        glDeleteBuffers (1, &vertexBuffer);
    if (indexBuffer != 0)
        glDeleteBuffers (1, &indexBuffer);
    if (vertexArray != 0)
        glDeleteVertexArrays (1, &vertexArray);
    vertexBuffer = indexBuffer = vertexArray = 0;
}

void SceneRendererGL::renderOpenGL()
{
    // the scale is the framework's to read here only; the message thread takes it from this copy
    const double scale = context.getRenderingScale();
    renderScale = scale;
    if (program == nullptr || failed.load())
        return;

    juce::Rectangle<float> view;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Without a new mesh, the previous renderMesh is drawn again.
        if (newMesh)
        {
            std::swap (renderMesh, sharedMesh);
            newMesh = false;
        }
        view = area;
    }
    if (view.getWidth() <= 0.0f || view.getHeight() <= 0.0f || renderMesh.indices.empty())
        return;

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    // View coordinates times the rendering scale give device pixels.
    const int px = juce::roundToInt (view.getX() * scale), py = juce::roundToInt (view.getY() * scale);
    const int pw = juce::roundToInt (view.getWidth() * scale), ph = juce::roundToInt (view.getHeight() * scale);
    if (pw < 1 || ph < 1)
        return;

    const double started = nowMs();
    // the view's rectangle, y flipped to the GPU's bottom-up rows
    const int x = viewport[0] + px, y = viewport[1] + viewport[3] - py - ph;
    glViewport (x, y, pw, ph);
    glScissor (x, y, pw, ph);
    glEnable (GL_SCISSOR_TEST);
    // The scissor keeps blended fringes from spilling outside the view's rectangle.
    draw (renderMesh, pw);
    glDisable (GL_SCISSOR_TEST);
    glViewport (viewport[0], viewport[1], viewport[2], viewport[3]);
    // glFinish makes renderTime include the GPU's work, not just the queued commands.
    if (timingFrames.load())
        glFinish();
    renderTime = nowMs() - started;
    ++drawnFrames;
}

void SceneRendererGL::draw (const Mesh& mesh, int pixelWidth)
{
    if (mesh.indices.empty() || program == nullptr)
        return;

    program->use();
    // scene x 12..712, y 48..548 onto clip space, y pointing down
    glUniform4f (uXform, 2.0f / 700.0f, -2.0f / 500.0f, -1.0f - 24.0f / 700.0f, 1.0f + 96.0f / 500.0f);
    // Device pixels per scene unit, as the coverage formula in the fragment shader expects.
    glUniform1f (uPx, (float) pixelWidth / 700.0f);

    GLint previousArray = 0;
    glGetIntegerv (GL_VERTEX_ARRAY_BINDING, &previousArray);
    glBindVertexArray (vertexArray);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    // Both buffers are refilled on every draw. The element buffer is bound through the vertex
    // array, so the second upload goes to indexBuffer.
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (mesh.vertices.size() * sizeof (MeshVertex)), mesh.vertices.data(),
                  GL_STREAM_DRAW);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr) (mesh.indices.size() * sizeof (std::uint32_t)),
                  mesh.indices.data(), GL_STREAM_DRAW);

    glDisable (GL_DEPTH_TEST);
    glDisable (GL_CULL_FACE);
    glEnable (GL_BLEND);
    // Into a target cleared to zero, colour ends up multiplied by its alpha while alpha
    // accumulates as source-over. This matches the premultiplied pixels read back for images.
    glBlendFuncSeparate (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements (GL_TRIANGLES, (GLsizei) mesh.indices.size(), GL_UNSIGNED_INT, nullptr);
    glDisable (GL_BLEND);

    glBindVertexArray ((GLuint) previousArray);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
    glUseProgram (0);
}

//==============================================================================
bool SceneRendererGL::renderToImage (const ufuk::Frame& frame, float scale, juce::Image& image)
{
    // For example, scale 2 gives 1400 x 1000; a non-finite scale gives 0, which is refused below.
    const int width = std::isfinite (scale) ? (int) std::lround (700.0 * scale) : 0;
    const int height = std::isfinite (scale) ? (int) std::lround (500.0 * scale) : 0;
    // Tasks can only run on the render thread once the context is attached, so without it the call
    // returns false at once.
    if (! ready.load() || failed.load() || ! contextAttached || width < 1 || height < 1 || width > 16384 || height > 16384)
        return false;

    // Shared between this call and the queued task, so a timed-out wait leaves the job alive until
    // the task ends.
    auto job = std::make_shared<ImageJob>();
    job->width = width;
    job->height = height;
    // Tessellated here at the image's own pixel scale, not the view's, so the render thread only
    // uploads and draws.
    tessellator.tessellate (frame, (float) width / 700.0f, true, job->mesh);

    // the job lives on in the task if the wait below gives up; the task never outlives this renderer (its
    // context runs every queued task before it detaches)
    context.executeOnGLThread ([this, job] (juce::OpenGLContext&) {
        drawImage (*job);
        job->done.signal();
    }, false);

    // The wait gives false on timeout; drawn stays false when drawImage returned early or
    // readPixels failed.
    imageFromGpu = job->done.wait (imageWaitMs) && job->drawn;
    if (! imageFromGpu)
    {
        log ("opengl image not drawn within " + juce::String (imageWaitMs) + " ms; drawn in software");
        return software.renderToImage (frame, scale, image);
    }

    image = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // The GPU rows come bottom first, so image row 0 reads the last stored row.
        const auto* row = job->pixels.data() + (size_t) (height - 1 - y) * (size_t) width;
        for (int x = 0; x < width; ++x)
            reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y))->set (row[x]);
    }
    return true;
}

void SceneRendererGL::drawImage (ImageJob& job)
{
    // Returning leaves job.drawn false, so the waiting caller draws in software.
    if (program == nullptr || failed.load())
        return;

    // The framework's current frame buffer and viewport are saved here and restored at the end,
    // whether or not the image was drawn.
    const auto previousTarget = juce::OpenGLFrameBuffer::getCurrentFrameBufferTarget();
    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);

    juce::OpenGLFrameBuffer target;
    if (target.initialise (context, job.width, job.height) && target.makeCurrentRenderingTarget())
    {
        glViewport (0, 0, job.width, job.height);
        glClearColor (0.0f, 0.0f, 0.0f, 0.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        draw (job.mesh, job.width);
        // Sized only after a successful draw; the caller reads pixels only when drawn is true.
        job.pixels.resize ((size_t) job.width * (size_t) job.height);
        job.drawn = target.readPixels (job.pixels.data(), { job.width, job.height });
        target.release();
    }

    // The previous frame buffer is bound again even when initialisation failed.
    context.extensions.glBindFramebuffer (GL_FRAMEBUFFER, previousTarget);
    glViewport (viewport[0], viewport[1], viewport[2], viewport[3]);
}

} // namespace reso::scene
