// The built-in blue visual style: its INI text ("OFFICE2007BLUE_INI") and its images, from the tables
// of Office2007BlueStyle.h and the painters of the Office2007Blue*.cpp files.
#include "ArtOutput.h"
#include "Office2007BlueKit.h"

#include <cctype>
#include <map>
#include <stdexcept>

using namespace art;

namespace office2007blue
{
namespace
{
std::map<std::string, Painter>& Painters()
{
    static std::map<std::string, Painter> painters;
    return painters;
}

// CR LF after every line, the last one included; sections apart by an empty line.
std::string IniText()
{
    std::string text = "; The built-in blue visual style: colours as red green blue, images by key.\r\n";
    for (const char* section : kSections)
    {
        text += "\r\n[" + std::string(section) + "]\r\n";
        std::string name = section;
        if (name == "DatePicker")
            for (const char* comment : kDatePickerComments)
                text += ";" + std::string(comment) + "\r\n";
        else if (name == "Images")
            for (const ImageEntry& image : kImages)
                text += std::string(image.key) + " = Office2007Blue\\" + image.key + ".bmp\r\n";
        for (const ColorEntry& c : kColors)
            if (name == c.section)
                text += std::string(c.key) + " = " + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                        std::to_string(c.b) + "\r\n";
    }
    return text;
}

std::string Upper(const std::string& s)
{
    std::string out;
    for (char ch : s)
        out += (char)std::toupper((unsigned char)ch);
    return out;
}
}   // namespace

PainterRegistration::PainterRegistration(const char* key, Painter painter)
{
    if (!Painters().insert({key, painter}).second)
        throw std::logic_error(std::string("two painters for ") + key);
}

Painter FindPainter(const std::string& key)
{
    auto it = Painters().find(key);
    return it == Painters().end() ? nullptr : it->second;
}

Color StyleColor(const char* section, const char* key)
{
    for (const ColorEntry& c : kColors)
        if (std::string(section) == c.section && std::string(key) == c.key)
            return Color(c.r, c.g, c.b);
    throw std::invalid_argument(std::string("no style colour ") + section + "/" + key);
}
}   // namespace office2007blue

using namespace office2007blue;

ART_FAMILY(Office2007Blue)
{
    out.Text("Toolkit", "OFFICE2007BLUE_INI", "TEXTFILE", "office2007blue/Office2007Blue.ini", IniText());
    std::string missing;
    for (const ImageEntry& image : kImages)
    {
        Painter painter = FindPainter(image.key);
        if (!painter)
        {
            missing += std::string(" ") + image.key;
            continue;
        }
        Canvas canvas = painter(image);
        if (canvas.Width() != image.width || canvas.Height() != image.stateHeight * image.states)
            throw std::runtime_error(std::string(image.key) + " is drawn " + std::to_string(canvas.Width()) + " x " +
                                     std::to_string(canvas.Height()) + ", not " + std::to_string(image.width) +
                                     " x " + std::to_string(image.stateHeight * image.states));
        std::string name = "OFFICE2007BLUE_" + Upper(image.key) + "_BMP";
        std::string file = "office2007blue/" + std::string(image.key) + ".png";
        if (image.keyed)
            out.PngKeyed("Toolkit", name, file, canvas);
        else
            out.Png("Toolkit", name, file, canvas);
    }
    // The ribbon asks for the cyan context group button by its proper name, which the style's key misspells;
    // the image set then looks for a resource of the bare name, drawn here like the key's picture.
    for (const ImageEntry& image : kImages)
        if (std::string(image.key) == "ContextTabCyanGroupButtton")
            if (Painter painter = FindPainter(image.key))
                out.Png("Toolkit", "CONTEXTTABCYANGROUPBUTTON", "office2007blue/ContextTabCyanGroupButton.png",
                        painter(image));
    if (!missing.empty())
        throw std::runtime_error("no painter for" + missing);
}
