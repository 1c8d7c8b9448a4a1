#pragma once

#include "plugin/QuenlisProcessor.h"

namespace quenlis
{

/** The processor as the plug-in formats and the Standalone app make it: with its editor window.
    Compiled into the plug-in targets (and the tests of the window), not into the processor
    library, which so builds without the editor. The host calls createEditor on the message
    thread. */
class QuenlisProcessorWithEditor final : public QuenlisProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override     { return true; }
};

} // namespace quenlis
