#include "SceneRendererSoft.h"

#include <cmath>

namespace reso::scene
{

bool SceneRendererSoft::attach (juce::Component& target)
{
    targetView = &target;
    return true;
}

void SceneRendererSoft::requestRepaint()
{
    if (auto* view = targetView.getComponent())
        view->repaint();
}

void SceneRendererSoft::paint (juce::Graphics& g)
{
    if (submitted == nullptr)
        return;
    ScenePainter::paintBackground (g);
    painter.paintFrame (g, *submitted);
}

bool SceneRendererSoft::renderToImage (const ufuk::Frame& frame, float scale, juce::Image& image)
{
    const int width = std::isfinite (scale) ? (int) std::lround (700.0 * scale) : 0;
    const int height = std::isfinite (scale) ? (int) std::lround (500.0 * scale) : 0;
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        return false;

    image = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation (-12.0f, -48.0f).scaled (scale));
    ScenePainter::paintBackground (g);
    painter.paintFrame (g, frame);
    return true;
}

} // namespace reso::scene
