#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tesmar::ui
{

// A text box whose Return and Escape act at once, while the key is being handled. The framework's box posts
// them to the message queue instead, so input that arrives right behind the key (the next click, the next
// typed name) was handled before them when the message thread was busy: a Return pressed and followed at
// once by a click saved after the click had changed what it saves, or was cancelled by it. Here onReturnKey
// and onEscapeKey run in the order the keys came; the box's listeners are not told of either key.
class TesmarTextBox : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    void returnPressed() override
    {
        if (onReturnKey)
            onReturnKey();
    }

    void escapePressed() override
    {
        if (onEscapeKey)
            onEscapeKey();
    }
};

} // namespace tesmar::ui
