// The art generator's command line:
//   artgen OUTDIR                          draws every picture into OUTDIR
//   artgen OUTDIR --sheet FILE.png [--scale N] [--only TEXT]
//                                          also writes a contact sheet (of the pictures whose
//                                          file name contains TEXT)
#include "ArtOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace
{
// The groups the build includes; a fragment is written for each, also when it is empty.
const std::vector<std::string> kGroups = {"Toolkit", "Test", "TestStyle", "CalendarTest", "CommandBarsTest",
                                          "MarkupTest", "App", "StyleSilver", "StyleBlack", "StyleAqua"};

int Usage()
{
    std::fprintf(stderr, "usage: artgen OUTDIR [--sheet FILE.png [--scale N] [--only TEXT]]\n");
    return 2;
}
}   // namespace

// artgen: draws every registered picture family into OUTDIR (with the resource script fragments naming
// them) and, with --sheet, a contact sheet of them for looking at. Any drawing error fails the run.
int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string sheet, only;
    int scale = 3;
    for (int i = 2; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        if (arg == "--sheet")
            sheet = argv[++i];
        else if (arg == "--scale")
            scale = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--only")
            only = argv[++i];
        else
            return Usage();
    }
    try
    {
        art::Output out(argv[1]);
        art::RunFamilies(out);
        out.Finish(kGroups);
        if (!sheet.empty())
            art::WriteContactSheet(out, sheet, scale, only);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
