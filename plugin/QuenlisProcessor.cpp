#include "QuenlisProcessor.h"

namespace quenlis
{

QuenlisProcessor::QuenlisProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

QuenlisProcessor::~QuenlisProcessor() = default;

const juce::String QuenlisProcessor::getName() const  { return "Quenlis"; }

void QuenlisProcessor::prepareToPlay (double, int) {}
void QuenlisProcessor::releaseResources() {}

void QuenlisProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Outputs without a matching input carry silence.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void QuenlisProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlock (buffer, midi);
}

double QuenlisProcessor::getTailLengthSeconds() const  { return 0.0; }
bool QuenlisProcessor::acceptsMidi() const             { return false; }
bool QuenlisProcessor::producesMidi() const            { return false; }
bool QuenlisProcessor::isMidiEffect() const            { return false; }

juce::AudioProcessorEditor* QuenlisProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool QuenlisProcessor::hasEditor() const                                { return true; }
int QuenlisProcessor::getNumPrograms()                                  { return 1; }
int QuenlisProcessor::getCurrentProgram()                               { return 0; }
void QuenlisProcessor::setCurrentProgram (int)                          {}
const juce::String QuenlisProcessor::getProgramName (int)               { return {}; }
void QuenlisProcessor::changeProgramName (int, const juce::String&)     {}

void QuenlisProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state ("QuenlisSession");
    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void QuenlisProcessor::setStateInformation (const void*, int) {}

bool QuenlisProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

} // namespace quenlis
