#pragma once

#include "AboutLayout.h"

#include <ui/base/IconButton.h>

#include <functional>
#include <memory>

namespace quenlis
{

/** The about sheet: a full-window overlay inside the main view with a small centred card
    (logo, name, version, "Check for updates…", a line of text, the trademark notice and an
    "Acknowledgements" link), and a larger page that scrolls the acknowledgements text.
    Geometry and input rules live in AboutLayout. Message thread. */
class AboutSheet : public juce::Component
{
public:
    /** The acknowledgements text laid out once at noticesWidth, drawn into its whole bounds. */
    class Notices : public juce::Component
    {
    public:
        /** Laid out from the embedded acknowledgements resource. */
        Notices();
        explicit Notices (const juce::String& text);

        const juce::TextLayout& getLayout() const noexcept   { return layout; }

        void paint (juce::Graphics&) override;

    private:
        juce::TextLayout layout;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Notices)
    };

    AboutSheet();
    ~AboutSheet() override;

    /** Called after the sheet has hidden itself. */
    std::function<void()> onClose;
    /** Starts a manual update check; the update button is shown only while this is set. */
    std::function<void()> onCheckForUpdates;
    /** The version shown on the card. */
    juce::String version;
    bool noticesShown = false;
    bool linkHover = false;

    IconButton closeButton;
    juce::TextButton backButton { "Back" };
    juce::TextButton updatesButton { aboutUpdatesButtonText() };
    juce::Viewport viewport;
    std::unique_ptr<Notices> notices;

    juce::Rectangle<int> card;
    juce::Rectangle<int> linkBounds;

    /** Shows the sheet on the card over its parent's whole bounds, with the version given, and
        takes the keyboard focus. */
    void open (const juce::String& shownVersion);
    /** Hides the sheet, then calls onClose. */
    void close();
    /** Turns the card into the acknowledgements page, scrolled to the top. */
    void showNotices();
    /** Returns from the page to the card. */
    void showCard();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    AboutCardItems cardItems() const;
    void paintCard (juce::Graphics&);
    void paintPage (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutSheet)
};

} // namespace quenlis
