#include "kit/TesmarTextBox.h"

#include <gtest/gtest.h>

namespace
{
using tesmar::ui::TesmarTextBox;

struct KeyCase
{
    int keyCode;
    const char* expected;
};

class TextBoxKey : public ::testing::TestWithParam<KeyCase>
{
};

// The key acts before the message loop runs again, with the text as it was when the key came, and once.
TEST_P (TextBoxKey, ActsWhileTheKeyIsHandled)
{
    TesmarTextBox box;
    box.setMultiLine (false);
    juce::StringArray calls;
    box.onReturnKey = [&] { calls.add ("return " + box.getText()); };
    box.onEscapeKey = [&] { calls.add ("escape " + box.getText()); };
    box.setText ("TAKE", false);

    EXPECT_TRUE (box.keyPressed (juce::KeyPress (GetParam().keyCode)));
    EXPECT_EQ (calls.joinIntoString (", "), GetParam().expected);
    box.setText ("LATER", false); // what follows the key does not change what the key saw
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (calls.joinIntoString (", "), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Keys, TextBoxKey,
    ::testing::Values (
        KeyCase{ juce::KeyPress::returnKey, "return TAKE" }, KeyCase{ juce::KeyPress::escapeKey, "escape TAKE" }));

TEST (TextBox, WithoutCallbacksTheKeysAreStillTaken)
{
    TesmarTextBox box;
    box.setText ("TAKE", false);
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (box.getText(), "TAKE");
}

} // namespace
