// Writes the Standalone app's icon, the brand logo, as PNG files in an icon theme's layout:
//     quenlis_app_icon_writer FOLDER NAME SIZE...
// writes FOLDER/SIZExSIZE/apps/NAME.png for each size in pixels. Runs at build time on the main
// thread; draws into images only, so it needs no display.
#include "ui/base/Logo.h"

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
    // The themes' icons leave a small margin around the artwork: 1 px in 16.
    constexpr int marginDivisor = 16;

    bool writeIcon (const juce::File& file, int size)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        {
            juce::Graphics g (image);
            const auto margin = (float) (size / marginDivisor);
            quenlis::drawLogo (g, juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size).reduced (margin));
        }

        if (! file.getParentDirectory().createDirectory())
            return false;

        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        return out.openedOk() && png.writeImageToStream (image, out);
    }
}

int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::cerr << "usage: " << argv[0] << " FOLDER NAME SIZE...\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1])));
    const juce::String name (argv[2]);

    for (int i = 3; i < argc; ++i)
    {
        const auto size = juce::String (argv[i]).getIntValue();
        if (size < 16 || size > 1024)
        {
            std::cerr << "icon size out of range: " << argv[i] << "\n";
            return 2;
        }

        const auto sizeFolder = juce::String (size) + "x" + juce::String (size);
        const auto file = folder.getChildFile (sizeFolder).getChildFile ("apps").getChildFile (name + ".png");
        if (! writeIcon (file, size))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
