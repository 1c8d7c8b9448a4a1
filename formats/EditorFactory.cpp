#include "EditorFactory.h"

#include "ui/shell/QuenlisEditor.h"

namespace quenlis
{

juce::AudioProcessorEditor* QuenlisProcessorWithEditor::createEditor()
{
    return new QuenlisEditor (*this);
}

} // namespace quenlis
