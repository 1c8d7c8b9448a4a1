#include "Toolbar.h"

#include "ui/base/Fonts.h"
#include "ui/base/Logo.h"
#include "ui/base/Theme.h"

namespace quenlis
{

namespace
{
    constexpr int edgeInset = 14;                       // work area inset at both ends, pixels
    constexpr int logoSize = 24, logoClickStart = 8;
    constexpr int logoClickEndWide = 158, logoClickEndNarrow = 48;
    constexpr int productNameX = 46, productNameWidth = 120;
    constexpr int settingsSize = 26, toggleHeight = 26, pillHeight = 30;
    constexpr int settingsGap = 14, toggleGap = 6, showLabelGap = 8, showLabelWidth = 36, pillGap = 14;
    constexpr int monoGap = 10, monoWidth = 52, badgeHeight = 20, bannerGap = 10, bannerPadding = 20;
    constexpr int abX = 174, abXNarrow = 50, abHeight = 30;
    constexpr int abReserve = 160, abReserveNarrow = 36;   // logo and name before the switch
    constexpr int abMinGap = 10, abMaxWidth = 224;

    constexpr juce::uint8 toolbarBannerAlpha = 0x29, bannerHoverAlpha = 0x47;

    const char* const bannerTooltip = "You hear one band only (Band Solo). Click to hear everything.";

    juce::Font badgeFont()   { return Fonts::font (700, 11.0f); }

    /** Takes items and gaps from the right end of the work area. */
    struct RightToLeft
    {
        int right, free, height;

        void gap (int n)
        {
            const auto taken = std::min (free, n);
            right -= taken;
            free -= taken;
        }

        juce::Rectangle<int> take (int n, int itemHeight)
        {
            const auto taken = std::min (free, n);
            const auto x = right - taken + (taken - n) / 2;
            gap (n);
            return { x, (height - itemHeight) / 2, n, itemHeight };
        }
    };

    juce::Path tonalIcon()
    {
        return juce::Drawable::parseSVGPath ("M1.5 11 C4 4 6 4 8 8 S12 12 14.5 4");
    }

    juce::Path metersIcon()
    {
        juce::Path p;
        p.addRoundedRectangle (2.0f, 7.0f, 3.0f, 7.0f, 1.0f);
        p.addRoundedRectangle (6.5f, 3.0f, 3.0f, 11.0f, 1.0f);
        p.addRoundedRectangle (11.0f, 9.0f, 3.0f, 5.0f, 1.0f);
        return p;
    }

    juce::Path listenBarIcon()
    {
        // The frame's inner edge is traced the other way round, so the frame is a ring under
        // the non-zero rule and the left half and the divider fill over it without cutting it.
        juce::Path inner;
        const juce::Rectangle<float> hole (2.8f, 4.3f, 10.4f, 7.4f);
        inner.addRoundedRectangle (hole, 1.0f);
        inner.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, hole.getCentreX(), hole.getCentreY()));

        juce::Path p;
        p.addRoundedRectangle (1.5f, 3.0f, 13.0f, 10.0f, 2.0f);
        p.addPath (inner);
        p.addRoundedRectangle (2.5f, 4.0f, 5.0f, 8.0f, 1.0f);
        p.startNewSubPath (7.6f, 13.0f);
        p.lineTo (7.6f, 3.0f);
        p.lineTo (8.5f, 3.0f);
        p.lineTo (8.5f, 13.0f);
        p.closeSubPath();
        return p;
    }

    juce::Path gearIcon()
    {
        // Eight flat-topped teeth around the centre of the 24-unit box, as one closed outline.
        constexpr int teeth = 8;
        constexpr float tipRadius = 10.0f, rootRadius = 7.4f, tipHalfAngle = 0.17f, rootHalfAngle = 0.27f;
        const auto point = [] (float radius, float angle) {
            return juce::Point<float> (12.0f + radius * std::sin (angle), 12.0f - radius * std::cos (angle));
        };

        juce::Path p;

        for (int i = 0; i < teeth; ++i)
        {
            const auto a = juce::MathConstants<float>::twoPi * (float) i / (float) teeth;

            if (i == 0)
                p.startNewSubPath (point (rootRadius, a - rootHalfAngle));
            else
                p.lineTo (point (rootRadius, a - rootHalfAngle));

            p.lineTo (point (tipRadius, a - tipHalfAngle));
            p.lineTo (point (tipRadius, a + tipHalfAngle));
            p.lineTo (point (rootRadius, a + rootHalfAngle));
        }

        p.closeSubPath();
        p.addEllipse (9.0f, 9.0f, 6.0f, 6.0f);
        return p;
    }

    /** What the toolbar shows of the items that give way to the A/B switch. */
    struct ToolbarForm
    {
        int banner = 0;
        bool bannerShortened = false, compact = false, narrow = false;
    };

    ToolbarLayout placeToolbarItems (int width, int height, const ToolbarItemWidths& widths, const ToolbarForm& form)
    {
        ToolbarLayout l;
        l.compact = form.compact;
        l.narrow = form.narrow;
        l.bannerShortened = form.bannerShortened;

        // A toolbar compact by its own width was given its compact widths; one that takes the form
        // to make room swaps them in.
        const auto swapToCompact = form.compact && ! isCompactToolbar (width);
        const auto toggleWidth = [&] (int w) { return swapToCompact ? IconToggle::iconOnlyWidth : w; };

        l.logo = { edgeInset, (height - logoSize) / 2, logoSize, logoSize };
        l.logoClickArea = { logoClickStart, 0, (l.narrow ? logoClickEndNarrow : logoClickEndWide) - logoClickStart, height };

        if (! l.narrow)
            l.productName = { productNameX, 0, productNameWidth, height };

        const auto workWidth = std::max (width - 2 * edgeInset, 0);
        RightToLeft area { edgeInset + workWidth, workWidth, height };

        l.settingsButton = area.take (settingsSize, settingsSize);
        area.gap (settingsGap);
        l.listenBarToggle = area.take (toggleWidth (widths.listenBarToggle), toggleHeight);
        area.gap (toggleGap);
        l.metersToggle = area.take (toggleWidth (widths.metersToggle), toggleHeight);
        area.gap (toggleGap);
        l.tonalToggle = area.take (toggleWidth (widths.tonalToggle), toggleHeight);

        if (! l.compact)
        {
            area.gap (showLabelGap);
            l.showLabel = area.take (showLabelWidth, height);
        }

        area.gap (pillGap);
        l.pill = area.take (swapToCompact ? widths.compactPill : widths.pill, pillHeight);

        if (widths.mono)
        {
            area.gap (monoGap);
            l.monoBadge = area.take (monoWidth, badgeHeight);
        }

        if (form.banner > 0)
        {
            area.gap (bannerGap);
            l.banner = area.take (form.banner, badgeHeight);
        }

        const auto left = area.free - (l.narrow ? abReserveNarrow : abReserve);
        l.abSwitch = { l.narrow ? abXNarrow : abX, (height - abHeight) / 2,
                       std::min (std::max (left, abMinGap), abMaxWidth) - abMinGap, abHeight };
        return l;
    }
}

ToolbarLayout layoutToolbar (int width, int height, const ToolbarItemWidths& widths)
{
    // A band heard alone always shows: the banner may lose the band's name, never itself.
    const auto compact = isCompactToolbar (width), narrow = width < ToolbarLayout::narrowBelowWidth;
    const auto shortBanner = widths.banner > 0 ? widths.shortBanner : 0;
    const ToolbarForm forms[] {
        { widths.banner, false, compact, narrow },
        { shortBanner, widths.banner > 0, compact, narrow },
        { widths.banner, false, true, narrow },
        { shortBanner, widths.banner > 0, true, narrow },
        { widths.banner, false, true, true },
        { shortBanner, widths.banner > 0, true, true },
    };

    ToolbarLayout l;

    for (const auto& form : forms)
    {
        l = placeToolbarItems (width, height, widths, form);

        if (! widths.abSwitch || l.abSwitch.getWidth() >= ABSwitch::smallMinimumWidth)
            break;
    }

    return l;
}

juce::String soloBannerText (const juce::String& soloText)
{
    return soloText + juce::String (juce::CharPointer_UTF8 ("  \xc3\x97"));
}

juce::String shortSoloText (const juce::String& soloText)
{
    return soloText.upToFirstOccurrenceOf (" ", false, false);
}

int soloBannerWidth (const juce::String& soloText)
{
    if (soloText.isEmpty())
        return 0;

    return (int) textWidth (badgeFont(), soloBannerText (soloText)) + bannerPadding;
}

Toolbar::Toolbar (EditorModel& m)
    : tonalToggle ("Tonal", tonalIcon(), true, true),
      metersToggle ("Meters", metersIcon(), false, true),
      listenBarToggle ("A | B", listenBarIcon(), false, true),
      abSwitch (false),
      settingsButton ("Settings", gearIcon(), 24.0f, 1.8f),
      model (m)
{
    pill.onArmedToggled = [this] (bool armed) { model.setProtectionArmed (armed); };
    pill.onResetClicked = [this] { model.resetProtection(); };
    addAndMakeVisible (pill);

    tonalToggle.setTooltip ("Show or hide the tonal view");
    metersToggle.setTooltip ("Show or hide Meters");
    listenBarToggle.setTooltip ("Show or hide the A | B listen bar");
    settingsButton.setTooltip ("Settings");

    tonalToggle.onClick = [this] { panelToggled(); };
    metersToggle.onClick = [this] { panelToggled(); };
    listenBarToggle.onClick = [this] { listenBarToggled(); };
    abSwitch.onChange = [this] (bool b) { model.setListenB (b); };
    settingsButton.onClick = [this] {
        if (onSettingsClicked)
            onSettingsClicked();
    };

    addAndMakeVisible (tonalToggle);
    addAndMakeVisible (metersToggle);
    addAndMakeVisible (listenBarToggle);
    addAndMakeVisible (settingsButton);
    addChildComponent (abSwitch);

    update();
}

void Toolbar::update()
{
    const auto view = model.getView();
    tonalToggle.setToggleState (view.showTonal, juce::dontSendNotification);
    metersToggle.setToggleState (view.showMeters, juce::dontSendNotification);
    listenBarToggle.setToggleState (view.listenBar, juce::dontSendNotification);

    // The last panel shown cannot be hidden.
    tonalToggle.setEnabled (! (view.showTonal && ! view.showMeters));
    metersToggle.setEnabled (! (view.showMeters && ! view.showTonal));

    abSwitch.setVisible (! view.listenBar);
    pill.setStatus (model.getProtectionStatus());

    const auto nowMono = model.isMono();

    if (nowMono != mono)
    {
        mono = nowMono;
        repaint();
    }

    resized();
}

void Toolbar::panelToggled()
{
    auto view = model.getView();
    view.showTonal = tonalToggle.getToggleState();
    view.showMeters = metersToggle.getToggleState();

    if (! view.showTonal && ! view.showMeters)
    {
        update();       // a click that slipped past the disabled toggle: keep the panel
        return;
    }

    model.setView (view);
    update();

    if (onPanelsChanged)
        onPanelsChanged();
}

void Toolbar::listenBarToggled()
{
    auto view = model.getView();
    view.listenBar = listenBarToggle.getToggleState();
    model.setView (view);
    update();

    if (onPanelsChanged)
        onPanelsChanged();
}

void Toolbar::resized()
{
    const auto compactByWidth = isCompactToolbar (getWidth());

    ToolbarItemWidths widths;
    widths.tonalToggle = tonalToggle.widthFor (! compactByWidth);
    widths.metersToggle = metersToggle.widthFor (! compactByWidth);
    widths.listenBarToggle = listenBarToggle.widthFor (! compactByWidth);
    widths.pill = pill.widthFor (compactByWidth);
    widths.compactPill = pill.widthFor (true);
    widths.banner = soloBannerWidth (soloText);
    widths.shortBanner = soloBannerWidth (shortSoloText (soloText));
    widths.mono = mono;
    widths.abSwitch = abSwitch.isVisible();
    layout = layoutToolbar (getWidth(), getHeight(), widths);

    // The form the layout took: compact by the width, or to make room for the A/B switch.
    pill.compact = layout.compact;

    for (auto* toggle : { &tonalToggle, &metersToggle, &listenBarToggle })
    {
        toggle->showText = ! layout.compact;
        toggle->repaint();
    }

    pill.repaint();

    settingsButton.setBounds (layout.settingsButton);
    listenBarToggle.setBounds (layout.listenBarToggle);
    metersToggle.setBounds (layout.metersToggle);
    tonalToggle.setBounds (layout.tonalToggle);
    pill.setBounds (layout.pill);
    abSwitch.setBounds (layout.abSwitch);
}

void Toolbar::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (Theme::toolbar);
    g.setColour (Theme::hairline);
    g.fillRect (0, h - 1, w, 1);

    drawLogo (g, layout.logo.toFloat());

    if (! layout.productName.isEmpty())
    {
        g.setColour (Theme::textPrimary);
        g.setFont (Fonts::font (600, 14.0f, 0.02f));
        g.drawText ("Quenlis", layout.productName, juce::Justification::centredLeft, false);
    }

    if (! layout.compact && ! layout.showLabel.isEmpty())
    {
        g.setColour (Theme::textMuted);
        g.setFont (Fonts::font (500, 10.0f, 0.11f));
        g.drawText ("SHOW", layout.showLabel, juce::Justification::centredRight, false);
    }

    if (soloText.isNotEmpty() && ! layout.banner.isEmpty())
    {
        const auto area = layout.banner.toFloat();
        const auto hovered = layout.banner.contains (getMouseXYRelative());
        g.setColour (Theme::yellow.withAlpha (hovered ? bannerHoverAlpha : toolbarBannerAlpha));
        g.fillRoundedRectangle (area, area.getHeight() / 2.0f);

        const auto outline = area.reduced (0.5f);
        g.setColour (Theme::yellow);
        g.drawRoundedRectangle (outline, outline.getHeight() / 2.0f, 1.0f);
        g.setFont (badgeFont());
        g.drawText (soloBannerText (layout.bannerShortened ? shortSoloText (soloText) : soloText), layout.banner,
                    juce::Justification::centred, false);
    }

    if (mono)
    {
        const auto area = layout.monoBadge.toFloat();
        g.setColour (Theme::yellow);
        g.fillRoundedRectangle (area, area.getHeight() / 2.0f);
        g.setColour (Theme::inkOnSolo);
        g.setFont (badgeFont());
        g.drawText ("MONO", layout.monoBadge, juce::Justification::centred, false);
    }
}

void Toolbar::mouseUp (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();

    if (layout.logoClickArea.contains (pos) && onLogoClicked)
        onLogoClicked();

    if (soloText.isNotEmpty() && layout.banner.contains (pos))
    {
        model.setSoloBand (-1);
        soloText.clear();
        resized();
        repaint();
    }
}

void Toolbar::mouseMove (const juce::MouseEvent& e)
{
    const auto pos = e.getPosition();
    const auto overBanner = soloText.isNotEmpty() && layout.banner.contains (pos);
    const auto overLogo = layout.logoClickArea.contains (pos);

    setMouseCursor (overLogo || overBanner ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    setTooltip (overBanner ? bannerTooltip : "");

    if (soloText.isNotEmpty())
        repaint (layout.banner);
}

} // namespace quenlis
