// The built-in blue visual style: its INI text ("OFFICE2007BLUE_INI") and its images, from the tables
// of Office2007BlueStyle.h and the painters of the Office2007Blue*.cpp files. The other colour styles
// (Office2007Styles.cpp) are the same kit through a palette.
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
std::string IniText(const std::string& style, const Recolor& recolor)
{
    std::string text = "; The " + std::string(recolor ? style : "built-in blue") +
                       " visual style: colours as red green blue, images by key.\r\n";
    for (const char* section : kSections)
    {
        text += "\r\n[" + std::string(section) + "]\r\n";
        std::string name = section;
        if (name == "DatePicker" && !recolor)
            for (const char* comment : kDatePickerComments)
                text += ";" + std::string(comment) + "\r\n";
        else if (name == "Images")
            for (const ImageEntry& image : kImages)
                text += std::string(image.key) + " = " + style + "\\" + image.key + ".bmp\r\n";
        auto write = [&](const ColorEntry& entry) {
            if (name != entry.section)
                return;
            Color c = recolor ? recolor(Color(entry.r, entry.g, entry.b)) : Color(entry.r, entry.g, entry.b);
            text += std::string(entry.key) + " = " + std::to_string(c.r) + " " + std::to_string(c.g) + " " +
                    std::to_string(c.b) + "\r\n";
        };
        for (const ColorEntry& entry : kColors)
            write(entry);
        if (recolor)
            for (const ColorEntry& entry : kPartDefaultColors)
                write(entry);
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

// Writes one Office 2007 style (its ini text and every picture the style names) into group; the Silver,
// Black and Aqua variants are the blue pictures passed through recolor. A picture drawn at the wrong size
// or without a painter is an error, so a style never ships with a gap the themes would draw as nothing.
void office2007blue::WriteStyle(Output& out, const std::string& group, const std::string& style,
                                const Recolor& recolor)
{
    const std::string prefix = Upper(style);
    const std::string folder = [&] {
        std::string lower;
        for (char ch : style)
            lower += (char)std::tolower((unsigned char)ch);
        return lower;
    }();
    out.Text(group, prefix + "_INI", "TEXTFILE", folder + "/" + style + ".ini", IniText(style, recolor));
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
        if (recolor)
            canvas = canvas.Mapped(recolor);
        std::string name = prefix + "_" + Upper(image.key) + "_BMP";
        std::string file = folder + "/" + std::string(image.key) + ".png";
        if (image.keyed)
            out.PngKeyed(group, name, file, canvas);
        else
            out.Png(group, name, file, canvas);
    }
    // The ribbon asks for the cyan context group button by its proper name, which the style's key misspells;
    // the image set then looks for a resource of the bare name, drawn here like the key's picture. Resource
    // names are one space for every module, so only the toolkit's own style carries it.
    for (const ImageEntry& image : kImages)
        if (group == "Toolkit" && std::string(image.key) == "ContextTabCyanGroupButtton")
            if (Painter painter = FindPainter(image.key))
                out.Png("Toolkit", "CONTEXTTABCYANGROUPBUTTON", "office2007blue/ContextTabCyanGroupButton.png",
                        painter(image));
    if (!missing.empty())
        throw std::runtime_error("no painter for" + missing);
}

ART_FAMILY(Office2007Blue)
{
    WriteStyle(out, "Toolkit", "Office2007Blue", nullptr);
}
