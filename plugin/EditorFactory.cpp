#include "EditorFactory.h"

#include "ui/window/QuenlisEditor.h"

namespace quenlis
{

juce::AudioProcessorEditor* QuenlisProcessorWithEditor::createEditor()
{
    return new QuenlisEditor (*this);
}

} // namespace quenlis
