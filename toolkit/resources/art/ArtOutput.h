// Where the pictures go: every file the generator writes, and one resource-script fragment per
// group ("<Group>Art.rc2") naming each file as a resource. The toolkit's script includes
// ToolkitArt.rc2; the common tests' script includes TestArt.rc2.
//
// A family of pictures is one source file with one ART_FAMILY function; families run in the
// order of their names, so the fragments come out the same on every run.
#pragma once

#include "ArtCanvas.h"
#include "ArtWriters.h"

#include <string>
#include <vector>

namespace art
{
class Output
{
public:
    // A picture as the contact sheet shows it.
    struct Picture
    {
        std::string label;
        Canvas canvas;
    };

    explicit Output(const std::string& directory);

    // Each call writes `file` (a path below the output folder, '/' separated) and names it in the
    // group's fragment as resource `name` (an identifier, or a symbol of the resource headers) of
    // the given type.
    void Png(const std::string& group, const std::string& name, const std::string& file, const Canvas& canvas);
    void PngKeyed(const std::string& group, const std::string& name, const std::string& file, const Canvas& canvas,
                  Color key = kMagenta);
    void Bitmap(const std::string& group, const std::string& name, const std::string& file, const Canvas& canvas,
                Color key = kMagenta);
    void Cursor(const std::string& group, const std::string& name, const std::string& file, const Canvas& canvas,
                int hotX, int hotY);
    void Icon(const std::string& group, const std::string& name, const std::string& file,
              const std::vector<Canvas>& sizes);
    void Text(const std::string& group, const std::string& name, const std::string& type, const std::string& file,
              const std::string& content);

    // Writes the fragments; the groups listed always get one, even when empty.
    void Finish(const std::vector<std::string>& groups);

    const std::vector<Picture>& Pictures() const { return m_pictures; }

private:
    void Write(const std::string& group, const std::string& name, const std::string& type, const std::string& file,
               const Bytes& bytes);
    // An icon or cursor file (type 1 or 2) as its resource parts; the file itself is written for looking at.
    void WriteIconParts(const std::string& group, const std::string& name, const std::string& file, int type,
                        const Bytes& bytes);

    struct Entry
    {
        std::string group, name, type, file;
    };
    std::string m_directory;
    std::vector<Entry> m_entries;
    std::vector<Picture> m_pictures;
    int m_nextImageOrdinal = 30001;
};

typedef void (*FamilyFunction)(Output& out);

// Registers a family at start-up (through ART_FAMILY).
struct FamilyRegistration
{
    FamilyRegistration(const char* name, FamilyFunction function);
};

// Runs every family, in the order of their names.
void RunFamilies(Output& out);

// Writes a contact sheet of every picture: each scaled up over a checkerboard with its label.
void WriteContactSheet(const Output& out, const std::string& path, int scale, const std::string& filter);
}   // namespace art

#define ART_FAMILY(name)                                                                                       \
    static void ArtFamily_##name(art::Output& out);                                                            \
    static art::FamilyRegistration s_artFamily_##name(#name, ArtFamily_##name);                                \
    static void ArtFamily_##name(art::Output& out)
