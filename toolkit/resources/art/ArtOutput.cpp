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

void Output::Cursor(const std::string& group, const std::string& name, const std::string& file,
                    const Canvas& canvas, int hotX, int hotY)
{
    Write(group, name, "CURSOR", file, EncodeCursor(canvas, hotX, hotY));
    m_pictures.push_back({Stem(file), canvas});
}

void Output::Icon(const std::string& group, const std::string& name, const std::string& file,
                  const std::vector<Canvas>& sizes)
{
    Write(group, name, "ICON", file, EncodeIcon(sizes));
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
