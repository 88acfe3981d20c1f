// t47-keyboard-layout: writes the keyboard page's layout file from its template and the keyboard
// picture's layout table.
//
//   t47-keyboard-layout <template> <layout file>
//
// The skin's file is data/skin/XML/DeviceXml/keyboarddevice.xml, made from
// tools/keyboard_layout/keyboarddevice.ui.in.

#include "KeyboardLayoutWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

int main(int argc, char** argv)
{
    const bool help = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (help || argc != 3) {
        std::fprintf(help ? stdout : stderr, "usage: t47-keyboard-layout <template> <layout file>\n");
        return help ? 0 : 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream pageTemplate;
    pageTemplate << in.rdbuf();

    std::string error;
    const std::string page = t47::kblayout::GeneratePage(pageTemplate.str(), &error);
    if (page.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Written beside the target and renamed over it, so a failed run never leaves half a file.
    const std::filesystem::path target(argv[2]);
    const std::filesystem::path temporary = target.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << page;
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, target, renamed);
    if (renamed) {
        std::fprintf(stderr, "cannot replace %s: %s\n", argv[2], renamed.message().c_str());
        std::filesystem::remove(temporary, renamed);
        return 1;
    }
    return 0;
}
