// Any bytes as config.ini, read through ReadUpdaterConfig from a real folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vx7/updater/updater_config.h"

using namespace vx7::updater;

namespace {

std::size_t Characters(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Removed again when the run ends.
    static const struct Folder {
        Folder()
        {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "vx7-fuzz-XXXXXX").string();
            if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
        }
        ~Folder()
        {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    } folder;
    const std::filesystem::path& dir = folder.path;
    if (dir.empty()) return 0;
    {
        // A fresh file each time: truncating one in place makes some file systems flush on close.
        std::error_code ec;
        std::filesystem::remove(dir / "config.ini", ec);
        std::ofstream out(dir / "config.ini", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    UpdaterConfig config;
    const bool usable = ReadUpdaterConfig(dir, config);
    if (usable != (config.problem == ConfigProblem::None)) std::abort();
    if (usable && !VersionInName(config.name, config.version)) std::abort();
    if (Characters(config.name) > kMaxValueChars || Characters(config.version) > kMaxValueChars)
        std::abort();
    return 0;
}
