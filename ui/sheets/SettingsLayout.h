#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quenlis
{

/* Geometry of the settings sheet: the card with its close button and viewport, and the form
   inside the viewport. Pure functions; any thread. */

constexpr int settingsCardWidth = 520;
constexpr int settingsMaxCardSpace = 640;       // the card is this less 40 high at most
constexpr int settingsFormWidth = 470;
constexpr int settingsFormInitialHeight = 800;
constexpr int settingsScrollBarThickness = 6;

/** Where the card, its title, the close button and the viewport go on a sheet of a size; with
    a notice (the settings could not be saved), the notice's two lines go below the viewport,
    which gives up their height. */
struct SettingsSheetLayout
{
    juce::Rectangle<int> card, title, closeButton, viewport, notice;
};

SettingsSheetLayout settingsSheetLayout (int width, int height, bool withNotice = false);

/** One streaming-target row of the form. */
struct SettingsTargetRowLayout
{
    juce::Rectangle<int> name, loudness, truePeak, remove;
};

/** Where everything on the form goes, for a form width and a number of target rows. */
struct SettingsFormLayout
{
    juce::Rectangle<int> limitBox, modeBox, armedToggle, protectionNote;
    juce::Rectangle<int> libraryPath, changeButton, showButton, rescanButton, libraryNote;
    int targetsTop = 0;
    std::vector<SettingsTargetRowLayout> rows;
    juce::Rectangle<int> addTargetButton, resetTargetsButton;
    juce::Rectangle<int> rmsToggle, vuCalibrationBox, windowSizeBox, about;
    int contentHeight = 0;
};

SettingsFormLayout settingsFormLayout (int width, int rowCount);

/** The column headers above the target rows, for the y of the targets section. The ceiling's
    header sits a little right of its column so that the loudness header, wider than its column,
    stays clear of it. */
SettingsTargetRowLayout settingsColumnHeaders (int targetsTop);

/** The font of the sheet's notes and column headers. */
juce::Font settingsNoteFont();

/** The box of a section heading whose section starts at y. */
juce::Rectangle<int> settingsHeadingBox (int width, int y);

/** The box of a row label beside a control whose top is at y. */
juce::Rectangle<int> settingsLabelBox (int y);

} // namespace quenlis
