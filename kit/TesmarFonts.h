#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>

namespace tesmar::ui
{

// The six embedded faces. JetBrains Mono Regular is the fallback for every other.
enum class Face
{
    monoRegular,
    monoMedium,
    monoBold,
    monoExtraBold,
    groteskMedium,
    groteskBold
};

// Process-wide cache of the kit's typefaces: each face is created from the embedded data on its first
// request and kept until shutdown, so panels never create typefaces while painting. The instance may be
// requested from any thread; a request made while the instance is being created gets none.
class TesmarFontCache : private juce::DeletedAtShutdown
{
public:
    // The cache, or null while it is being created.
    static TesmarFontCache* instance();

    // The face, or null when its data does not make a typeface.
    juce::Typeface::Ptr face (Face which);

    ~TesmarFontCache() override;

private:
    TesmarFontCache() = default;

    juce::CriticalSection faceLock;
    std::array<juce::Typeface::Ptr, 6> faces;
    std::array<bool, 6> tried {};

    static std::atomic<TesmarFontCache*> current;

    JUCE_DECLARE_NON_COPYABLE (TesmarFontCache)
};

// Panel text: role 0 JetBrains Mono Medium, 1 JetBrains Mono Bold (height x 1.32), 2 Space Grotesk Medium,
// 3 Space Grotesk Bold (height x 1.276); any other role, or a face that failed, JetBrains Mono Regular
// (x 1.32). A non-zero tracking (letter spacing in pixels) becomes the extra kerning factor.
juce::Font kitFont (int role, float height, float tracking = 0.0f);

// The widgets' faces: weight 3 JetBrains Mono Bold, 4 ExtraBold, anything else Regular.
juce::Typeface::Ptr kitFace (int weight);

// A font of kitFace (weight) at exactly this height, with this extra kerning factor when it is not 0.
juce::Font weightedFont (int weight, float height, float kerning = 0.0f);

} // namespace tesmar::ui
