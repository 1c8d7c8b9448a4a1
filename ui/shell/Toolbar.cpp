#include "Toolbar.h"

#include "ui/base/Fonts.h"
#include "ui/base/Logo.h"
#include "ui/base/Theme.h"

#include <utility>

namespace quenlis
{

namespace
{
    constexpr int logoSize = 24, logoClickInset = 6;      // the click area starts 6 before the logo
    constexpr int logoClickEndWide = 158, logoClickNarrowReach = 10;
    constexpr int productNameX = 46;
    constexpr int settingsSize = 26, toggleHeight = 26, pillHeight = 30;
    constexpr int toggleGap = 6, showLabelGap = 8, showLabelWidth = 36;
    constexpr int monoWidth = 52, badgeHeight = 20, bannerPadding = 20;
    constexpr int abX = 174, abHeight = 30, abMaxWidth = 214;

    const char* const productNameText = "Quenlis";
    const char* const tonalName = "Tonal";
    const char* const metersName = "Meters";
    const char* const listenBarName = "A | B";

    /** The room around and between items (pixels): the usual spacing, and the closer one of a
        toolbar that needs it. */
    struct Spacing
    {
        int inset;              // from each end to the first item
        int settingsGap;        // between the settings button and the view toggles
        int pillGap;            // between the pill and the view toggles or "SHOW"
        int badgeGap;           // before the MONO badge and before the solo banner
        int leftGap;            // between the left-hand items and the right-hand ones
        int abGap;              // between the logo and the A/B switch without the product name
    };

    constexpr Spacing usualSpacing { 14, 14, 14, 10, 10, 12 };
    constexpr Spacing tightSpacing { 8, 6, 6, 6, 6, 6 };

    constexpr juce::uint8 toolbarBannerAlpha = 0x29, bannerHoverAlpha = 0x47;

    const char* const bannerTooltip = "You hear one band only (Band Solo). Click to hear everything.";

    juce::Font badgeFont()   { return Fonts::font (700, 11.0f); }
    juce::Font productNameFont()   { return Fonts::font (600, 14.0f, 0.02f); }

    /** Takes items and gaps from the right end of the work area; `used` counts them whole. */
    struct RightToLeft
    {
        int right, free, height;
        int used = 0;

        void gap (int n)
        {
            const auto taken = std::min (free, n);
            right -= taken;
            free -= taken;
            used += n;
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

    /** What the toolbar shows of the items that give way. */
    struct ToolbarForm
    {
        bool compact, narrow, shortBanner, tight, noSpareToggle, noMono, resetOnly;
    };

    // From the fullest form to the tightest, each giving up one thing more than the one before,
    // so that the form taken at a width is never fuller than the one taken at a wider width.
    constexpr ToolbarForm toolbarForms[] {
        { false, false, false, false, false, false, false },
        { true, false, false, false, false, false, false },     // icon-only toggles, compact pill, no "SHOW"
        { true, true, false, false, false, false, false },      // no product name
        { true, true, true, false, false, false, false },       // "SOLO ×"
        { true, true, true, true, false, false, false },        // closer spacing
        { true, true, true, true, true, false, false },         // no toggle that cannot be clicked
        { true, true, true, true, true, true, false },          // no MONO badge
        { true, true, true, true, true, true, true },           // a tripped pill's reset area alone
    };

    int productNameWidth()
    {
        return (int) std::ceil (textWidth (productNameFont(), productNameText));
    }

    ToolbarLayout placeToolbarItems (int width, int height, const ToolbarItems& items, const ToolbarForm& form)
    {
        const auto& spacing = form.tight ? tightSpacing : usualSpacing;

        ToolbarLayout l;
        l.compact = form.compact;
        l.narrow = form.narrow;
        l.bannerShortened = form.shortBanner && items.banner > 0;
        l.tight = form.tight;
        l.pillResetOnly = form.resetOnly && items.tripped;

        l.logo = { spacing.inset, (height - logoSize) / 2, logoSize, logoSize };

        if (! l.narrow)
            l.productName = { productNameX, 0, productNameWidth(), height };

        const auto toggleWidth = [&] (int withName) { return form.compact ? IconToggle::iconOnlyWidth : withName; };
        const auto shown = [&] (PanelToggle toggle) { return ! (form.noSpareToggle && toggle == items.spareToggle); };

        const auto workWidth = std::max (width - 2 * spacing.inset, 0);
        RightToLeft area { spacing.inset + workWidth, workWidth, height };

        l.settingsButton = area.take (settingsSize, settingsSize);
        area.gap (spacing.settingsGap);
        l.listenBarToggle = area.take (toggleWidth (items.listenBarToggle), toggleHeight);

        if (shown (PanelToggle::meters))
        {
            area.gap (toggleGap);
            l.metersToggle = area.take (toggleWidth (items.metersToggle), toggleHeight);
        }

        if (shown (PanelToggle::tonal))
        {
            area.gap (toggleGap);
            l.tonalToggle = area.take (toggleWidth (items.tonalToggle), toggleHeight);
        }

        if (! l.compact)
        {
            area.gap (showLabelGap);
            l.showLabel = area.take (showLabelWidth, height);
        }

        area.gap (spacing.pillGap);
        l.pill = area.take (l.pillResetOnly ? PillGeometry::resetWidth : l.compact ? items.compactPill : items.pill, pillHeight);

        if (items.mono && ! form.noMono)
        {
            area.gap (spacing.badgeGap);
            l.monoBadge = area.take (monoWidth, badgeHeight);
        }

        if (items.banner > 0)
        {
            area.gap (spacing.badgeGap);
            l.banner = area.take (l.bannerShortened ? items.shortBanner : items.banner, badgeHeight);
        }

        // The right-hand items start where the left-hand ones must end, gap included.
        const auto abStart = l.narrow ? l.logo.getRight() + spacing.abGap : abX;
        const auto leftEnd = items.abSwitch ? abStart + ABSwitch::smallMinimumWidth
                                            : (l.narrow ? l.logo.getRight() : l.productName.getRight());
        l.fits = width - spacing.inset - area.used >= leftEnd + spacing.leftGap;

        if (items.abSwitch)
            l.abSwitch = { abStart, (height - abHeight) / 2,
                           juce::jlimit (0, abMaxWidth, area.right - spacing.leftGap - abStart), abHeight };

        // The logo's click area takes in the product name, and nothing the toolbar shows after them.
        const auto clickStart = l.logo.getX() - logoClickInset;
        auto clickEnd = l.narrow ? l.logo.getRight() + logoClickNarrowReach : logoClickEndWide;
        clickEnd = std::min (clickEnd, items.abSwitch ? abStart : area.right);
        l.logoClickArea = { clickStart, 0, std::max (clickEnd - clickStart, 0), height };
        return l;
    }

    /** What a new layout leaves to repaint: the old and the new place of every part that moved,
        changed size, came or went, and the banner's when its text changes form. */
    juce::RectangleList<int> toolbarRepaintAreas (const ToolbarLayout& before, const ToolbarLayout& after)
    {
        // Every part the toolbar or one of its children draws; the logo's click area draws nothing.
        constexpr juce::Rectangle<int> ToolbarLayout::* drawnParts[] {
            &ToolbarLayout::logo, &ToolbarLayout::productName, &ToolbarLayout::settingsButton,
            &ToolbarLayout::listenBarToggle, &ToolbarLayout::metersToggle, &ToolbarLayout::tonalToggle,
            &ToolbarLayout::showLabel, &ToolbarLayout::pill, &ToolbarLayout::monoBadge, &ToolbarLayout::banner,
            &ToolbarLayout::abSwitch,
        };

        juce::RectangleList<int> areas;

        const auto both = [&] (juce::Rectangle<int> ToolbarLayout::* part)
        {
            areas.add (before.*part);
            areas.add (after.*part);
        };

        for (const auto part : drawnParts)
            if (before.*part != after.*part)
                both (part);

        if (before.bannerShortened != after.bannerShortened)
            both (&ToolbarLayout::banner);

        return areas;
    }
}

ToolbarItems toolbarItemsFor (const ToolbarState& state)
{
    ToolbarItems items;
    items.tonalToggle = IconToggle::widthFor (tonalName, true);
    items.metersToggle = IconToggle::widthFor (metersName, true);
    items.listenBarToggle = IconToggle::widthFor (listenBarName, true);
    items.pill = protectionPillWidth (state.protection, false);
    items.compactPill = protectionPillWidth (state.protection, true);
    items.tripped = state.protection.state == ProtectionStatus::tripped;
    items.banner = soloBannerWidth (state.soloText);
    items.shortBanner = soloBannerWidth (shortSoloText (state.soloText));
    items.mono = state.mono;
    items.abSwitch = ! state.listenBar;

    if (state.showTonal != state.showMeters)
        items.spareToggle = state.showTonal ? PanelToggle::tonal : PanelToggle::meters;

    return items;
}

ToolbarLayout layoutToolbar (int width, int height, const ToolbarItems& items)
{
    // A narrow toolbar starts from the forms its width asks for.
    const auto first = width < ToolbarLayout::narrowBelowWidth ? 2 : isCompactToolbar (width) ? 1 : 0;
    ToolbarLayout l;

    for (auto i = (size_t) first; i < std::size (toolbarForms); ++i)
    {
        l = placeToolbarItems (width, height, items, toolbarForms[i]);

        if (l.fits)
            break;
    }

    return l;
}

ToolbarLayout layoutToolbar (int width, int height, const ToolbarState& state)
{
    return layoutToolbar (width, height, toolbarItemsFor (state));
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
    : tonalToggle (tonalName, tonalIcon(), true, true),
      metersToggle (metersName, metersIcon(), false, true),
      listenBarToggle (listenBarName, listenBarIcon(), false, true),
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

ToolbarState Toolbar::getState() const
{
    ToolbarState state;
    state.listenBar = ! abSwitch.isVisible();
    state.showTonal = tonalToggle.getToggleState();
    state.showMeters = metersToggle.getToggleState();
    state.protection = pill.status;
    state.mono = mono;
    state.soloText = soloText;
    return state;
}

void Toolbar::resized()
{
    const auto before = std::exchange (layout, layoutToolbar (getWidth(), getHeight(), getState()));

    // The owner buffers the toolbar to an image, where a place nobody repaints keeps what was
    // drawn there; and a child that moves repaints its places itself only while it shows.
    for (const auto& area : toolbarRepaintAreas (before, layout))
        repaint (area);

    pill.compact = layout.compact;
    pill.resetOnly = layout.pillResetOnly;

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
    tonalToggle.setVisible (! layout.tonalToggle.isEmpty());
    metersToggle.setVisible (! layout.metersToggle.isEmpty());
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
        g.setFont (productNameFont());
        g.drawText (productNameText, layout.productName, juce::Justification::centredLeft, false);
    }

    if (! layout.showLabel.isEmpty())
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

    if (mono && ! layout.monoBadge.isEmpty())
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
