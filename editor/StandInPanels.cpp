#include "editor/StandInPanels.h"

namespace reso::ui
{

using tesmar::ui::LayerList;

PanelStandIn::PanelStandIn (const juce::String& name, juce::Rectangle<int> designBounds, std::string layerGroup,
    LayerBuilder builder)
    : juce::Component (name), group (std::move (layerGroup)), build (std::move (builder))
{
    setBounds (designBounds);
    setOpaque (false);
}

LayerList PanelStandIn::layers() const
{
    LayerList list;
    list.group = group;
    build (list);
    return list;
}

void PanelStandIn::paint (juce::Graphics& g)
{
    // Layers are in surface units, so the history view's rectangle at 12, 48 paints at the
    // component's own 0, 0.
    g.addTransform (juce::AffineTransform::translation ((float) -getX(), (float) -getY()));
    paintLayers (g, layers());
}

//==============================================================================
HistoryViewStandIn::HistoryViewStandIn()
    : PanelStandIn ("Spectrum history, suppression needles, sensitivity curve and focus range",
        { 12, 48, 700, 500 }, "ufuk", [] (LayerList& list) {
            list.addRect ("ufuk zemin", 12, 48, 700, 500, 0x121315);
            auto& glow = list.addRect ("ufuk ust isik", 12, 48, 700, 96);
            glow.gradient = true;
            glow.gradientTop = 0x1A1B1F;
            glow.gradientBottom = 0x121315;
            list.addRect ("ufuk cerceve", 12, 48, 700, 500, -1, 0x0B0C0E);
        })
{
}

void HistoryViewStandIn::attach (juce::Component&, bool) { attached = true; }
void HistoryViewStandIn::detach() { attached = false; }

//==============================================================================
OverlayStandIn::OverlayStandIn (const juce::String& name, const juce::String& caption, juce::Rectangle<int> cardArea)
    : PanelStandIn (name, { 0, 0, 1000, 560 }, "katman",
        [cardArea, text = caption.toStdString()] (LayerList& list) {
            list.addRect ("perde", 0, 0, 1000, 560, 0x000000, -1, 1.0f, 0.45f);
            auto& box = list.addRect ("kart", (float) cardArea.getX(), (float) cardArea.getY(),
                (float) cardArea.getWidth(), (float) cardArea.getHeight(), 0x1E2024, 0x2E3138);
            box.shadow = true;
            box.shadowRadius = 18;
            box.shadowDy = 8;
            box.shadowAlpha = 0.5f;
            // The caption sits 16 right of and 14 below the card's corner.
            list.addLabel ("kart baslik", (float) cardArea.getX() + 16, (float) cardArea.getY() + 14, text,
                0xEDE9E1, 10.0f, 'L');
        }),
      card (cardArea)
{
}

void OverlayStandIn::mouseDown (const juce::MouseEvent& e)
{
    // The overlay's bounds start at 0, 0, so the card's surface coordinates match the click's; a
    // click on the card, or with no handler set, does nothing.
    if (! card.contains (e.getPosition()) && onDismiss)
        onDismiss();
}

} // namespace reso::ui
