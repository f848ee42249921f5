/*
 * Maps text roles and widget weights to embedded typefaces, which are held in one lazily created,
 * process-wide cache. instance() creates that cache under a lock behind an atomic pointer. face()
 * creates each typeface once under its own lock and remembers failures. kitFont scales the
 * requested height per role and turns letter spacing into a kerning factor. kitFace and
 * weightedFont use the height as given. When no cache or face is available, the font falls back to
 * the regular face, then to the default juce::Font.
 */
#include "kit/TesmarFonts.h"

#include "TesmarFontData.h"

namespace tesmar::ui
{

namespace
{
struct FaceData
{
    const char* data;
    int size;
};

// Any value not listed maps to the regular face's data.
FaceData dataFor (Face which)
{
    using namespace tesmar_font_data;
    switch (which)
    {
        case Face::monoMedium:    return { JetBrainsMonoMedium_ttf, JetBrainsMonoMedium_ttfSize };
        case Face::monoBold:      return { JetBrainsMonoBold_ttf, JetBrainsMonoBold_ttfSize };
        case Face::monoExtraBold: return { JetBrainsMonoExtraBold_ttf, JetBrainsMonoExtraBold_ttfSize };
        case Face::groteskMedium: return { SpaceGroteskMedium_ttf, SpaceGroteskMedium_ttfSize };
        case Face::groteskBold:   return { SpaceGroteskBold_ttf, SpaceGroteskBold_ttfSize };
        case Face::monoRegular:
        default:                  return { JetBrainsMonoRegular_ttf, JetBrainsMonoRegular_ttfSize };
    }
}

juce::CriticalSection& creationLock()
{
    static juce::CriticalSection lock;
    return lock;
}

// This flag is read and set only under creationLock. It makes a reentrant instance() call on the
// same thread during construction return null rather than build a second cache.
bool creating = false;

juce::Typeface::Ptr faceOrFallback (Face which)
{
    auto* cache = TesmarFontCache::instance();
    if (cache == nullptr)
        return nullptr;
    // The regular face is the fallback, and it can itself be null.
    if (auto face = cache->face (which))
        return face;
    return cache->face (Face::monoRegular);
}

juce::Font fontFor (juce::Typeface::Ptr face, float height, float kerning)
{
    // With no typeface the default juce::Font is used.
    juce::Font font = face != nullptr ? juce::Font (face) : juce::Font();
    font.setHeight (height);
    if (kerning != 0.0f)
        font.setExtraKerningFactor (kerning);
    return font;
}
} // namespace

std::atomic<TesmarFontCache*> TesmarFontCache::current { nullptr };

TesmarFontCache* TesmarFontCache::instance()
{
    // This is the fast path without the lock; the acquire load pairs with the release store below.
    if (auto* existing = current.load (std::memory_order_acquire))
        return existing;

    const juce::ScopedLock lock (creationLock());
    // The pointer is checked again under the lock, because another thread may have created the
    // cache meanwhile.
    if (auto* existing = current.load (std::memory_order_acquire))
        return existing;
    if (creating)
        return nullptr;

    creating = true;
    auto* created = new TesmarFontCache();
    current.store (created, std::memory_order_release);
    creating = false;
    return created;
}

TesmarFontCache::~TesmarFontCache()
{
    auto* self = this;
    // The pointer is cleared only if it still points here, so a later instance() call builds a new
    // cache instead of returning a deleted one.
    current.compare_exchange_strong (self, nullptr);
}

juce::Typeface::Ptr TesmarFontCache::face (Face which)
{
    const auto index = (size_t) which;
    const juce::ScopedLock lock (faceLock);
    // Each face gets one creation attempt. A face whose data fails stays null and is never
    // retried.
    if (! tried[index])
    {
        tried[index] = true;
        const auto data = dataFor (which);
        faces[index] = juce::Typeface::createSystemTypefaceFor (data.data, (size_t) data.size);
    }
    return faces[index];
}

juce::Font kitFont (int role, float height, float tracking)
{
    Face face = Face::monoRegular;
    float factor = 1.32f;
    switch (role)
    {
        case 0: face = Face::monoMedium; break;
        case 1: face = Face::monoBold; break;
        case 2: face = Face::groteskMedium; factor = 1.276f; break;
        case 3: face = Face::groteskBold; factor = 1.276f; break;
        default: break;
    }

    juce::Typeface::Ptr typeface;
    if (auto* cache = TesmarFontCache::instance())
    {
        typeface = cache->face (face);
        if (typeface == nullptr)
        {
            typeface = cache->face (Face::monoRegular);
            // The fallback face is mono, so the mono height factor applies again.
            factor = 1.32f;
        }
    }

    const float scaled = height * factor;
    // Example: role 1, height 10, tracking 1.32 gives a scaled height of 13.2 and a kerning factor
    // of 0.1, i.e. spacing as a fraction of height.
    const float kerning = (tracking != 0.0f && scaled > 0.0f) ? tracking / scaled : 0.0f;
    return fontFor (typeface, scaled, kerning);
}

juce::Typeface::Ptr kitFace (int weight)
{
    switch (weight)
    {
        case 3: return faceOrFallback (Face::monoBold);
        case 4: return faceOrFallback (Face::monoExtraBold);
        // Every weight other than 3 and 4 gets the regular face.
        default: return faceOrFallback (Face::monoRegular);
    }
}

juce::Font weightedFont (int weight, float height, float kerning)
{
    return fontFor (kitFace (weight), height, kerning);
}

} // namespace tesmar::ui
