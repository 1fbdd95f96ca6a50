#include "ArtOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <sys/stat.h>

namespace art
{
namespace
{
std::vector<std::pair<std::string, FamilyFunction>>& Families()
{
    static std::vector<std::pair<std::string, FamilyFunction>> families;
    return families;
}

void MakeDirectories(const std::string& path)
{
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
    {
        std::string dir = path.substr(0, pos);
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create " + dir);
    }
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    MakeDirectories(path);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}

std::string Stem(const std::string& file)
{
    size_t slash = file.rfind('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return name.substr(0, name.rfind('.'));
}
}   // namespace

Output::Output(const std::string& directory) : m_directory(directory)
{
    if (m_directory.empty())
        throw std::invalid_argument("no output folder");
    if (m_directory.back() != '/')
        m_directory += '/';
}

void Output::Write(const std::string& group, const std::string& name, const std::string& type,
                   const std::string& file, const Bytes& bytes)
{
    for (const Entry& e : m_entries)
    {
        // Groups may end up in one module (the tests link the toolkit's pictures too).
        if (e.name == name && e.type == type)
            throw std::runtime_error("resource " + name + " of type " + type + " is drawn twice");
        if (e.file == file)
            throw std::runtime_error("file " + file + " is written twice");
    }
    if (file.empty() || file[0] == '/' || file.find("..") != std::string::npos || file.find('"') != std::string::npos)
        throw std::invalid_argument("bad file name " + file);
    WriteFile(m_directory + file, bytes);
    m_entries.push_back({group, name, type, file});
}

void Output::Png(const std::string& group, const std::string& name, const std::string& file, const Canvas& canvas)
{
    Write(group, name, "PNG", file, EncodePngPremultiplied(canvas));
    m_pictures.push_back({Stem(file), canvas});
}

void Output::PngKeyed(const std::string& group, const std::string& name, const std::string& file,
                      const Canvas& canvas, Color key)
{
    Write(group, name, "PNG", file, EncodePngKeyed(canvas, key));
    m_pictures.push_back({Stem(file), canvas});
}

void Output::Bitmap(const std::string& group, const std::string& name, const std::string& file,
                    const Canvas& canvas, Color key)
{
    Write(group, name, "BITMAP", file, EncodeBmpKeyed(canvas, key));
    m_pictures.push_back({Stem(file), canvas});
}

// Icons and cursors go into the scripts as their parts: one image resource per size, numbered from
// m_nextImageOrdinal across every group, and the directory naming them. A CURSOR or ICON statement would
// let the resource compiler number the images from 1 in each script, and two scripts linked into one
// program (the toolkit's and the tests') would then both hold image 1, which the linker cannot merge.
void Output::WriteIconParts(const std::string& group, const std::string& name, const std::string& file, int type,
                            const Bytes& bytes)
{
    auto le16 = [&](size_t at) { return (uint32_t)(bytes[at] | bytes[at + 1] << 8); };
    auto le32 = [&](size_t at) { return le16(at) | le16(at + 2) << 16; };
    uint32_t count = le16(4);
    Bytes directory;
    PutLE16(directory, 0);
    PutLE16(directory, (uint32_t)type);
    PutLE16(directory, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        size_t entry = 6 + 16 * (size_t)i;
        uint32_t size = le32(entry + 8), offset = le32(entry + 12);
        Bytes image;
        if (type == 2)
        {
            PutLE16(image, le16(entry + 4));   // the hot spot
            PutLE16(image, le16(entry + 6));
        }
        image.insert(image.end(), bytes.begin() + offset, bytes.begin() + offset + size);
        int ordinal = m_nextImageOrdinal++;
        Write(group, std::to_string(ordinal), type == 2 ? "1" : "3", file + "." + std::to_string(i + 1), image);
        if (type == 2)
        {
            PutLE16(directory, le32(offset + 4));       // width and doubled height, from the image header
            PutLE16(directory, le32(offset + 8));
            PutLE16(directory, 1);
            PutLE16(directory, le16(offset + 14));      // bits per pixel
        }
        else
        {
            directory.insert(directory.end(), bytes.begin() + entry, bytes.begin() + entry + 8);
        }
        PutLE32(directory, (uint32_t)image.size());
        PutLE16(directory, (uint32_t)ordinal);
    }
    Write(group, name, type == 2 ? "12" : "14", file + ".grp", directory);
    WriteFile(m_directory + file, bytes);
}

void Output::Cursor(const std::string& group, const std::string& name, const std::string& file,
                    const Canvas& canvas, int hotX, int hotY)
{
    // The linker (GNU ld 2.40) crashes when two resource objects of one program both hold cursors, and
    // every test program links the toolkit's resources beside its own.
    if (group != "Toolkit")
        throw std::runtime_error("cursor " + name + ": cursors belong to the Toolkit group only");
    WriteIconParts(group, name, file, 2, EncodeCursor(canvas, hotX, hotY));
    m_pictures.push_back({Stem(file), canvas});
}

void Output::Icon(const std::string& group, const std::string& name, const std::string& file,
                  const std::vector<Canvas>& sizes)
{
    WriteIconParts(group, name, file, 1, EncodeIcon(sizes));
    for (const Canvas& c : sizes)
        m_pictures.push_back({Stem(file), c});
}

void Output::Text(const std::string& group, const std::string& name, const std::string& type,
                  const std::string& file, const std::string& content)
{
    Write(group, name, type, file, Bytes(content.begin(), content.end()));
}

void Output::Finish(const std::vector<std::string>& groups)
{
    std::set<std::string> all(groups.begin(), groups.end());
    for (const Entry& e : m_entries)
        if (!all.count(e.group))
            throw std::runtime_error("unknown group " + e.group + " (the build includes only the listed groups)");
    for (const std::string& group : groups)
    {
        std::string text = "// " + group + " pictures, written by the art generator (toolkit/resources/art).\n"
                           "// Do not edit: change the generator and build again.\n";
        for (const Entry& e : m_entries)
            if (e.group == group)
                text += e.name + " " + e.type + " \"" + e.file + "\"\n";
        WriteFile(m_directory + group + "Art.rc2", Bytes(text.begin(), text.end()));
    }
}

FamilyRegistration::FamilyRegistration(const char* name, FamilyFunction function)
{
    Families().push_back({name, function});
}

void RunFamilies(Output& out)
{
    auto families = Families();
    std::sort(families.begin(), families.end());
    for (const auto& family : families)
        family.second(out);
}
}   // namespace art
