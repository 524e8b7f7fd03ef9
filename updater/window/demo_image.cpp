// Writes the emulator's demo firmware into a folder: config.ini and an image of version 1.10.
// The payload starts with the emulator's marker "VX7F" and the version number, so the emulator
// reports 1.10 after the update; the update refuses such an image on a real mouse.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "vx7/updater/firmware_image.h"

namespace {

constexpr const char* kVersion = "1.10";
constexpr const char* kFileName = "VX7_Demo_1.10.bin";
constexpr const char* kImageName = "VX7 1.10";
constexpr std::uint16_t kVersionNumber = 0x0110;
// Long enough that the progress of a demo is seen to grow, short enough for quick tests.
constexpr std::size_t kBlocks = 24;

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vx7-demo-image FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];

    std::vector<std::uint8_t> payload(kBlocks * vx7::kImageBlockSize);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>((i * 131 + i / 1024 * 7) & 0xFF);
    const char marker[] = {'V', 'X', '7', 'F'};
    for (std::size_t i = 0; i < sizeof marker; ++i)
        payload[i] = static_cast<std::uint8_t>(marker[i]);
    payload[4] = kVersionNumber & 0xFF;
    payload[5] = kVersionNumber >> 8;

    std::vector<std::uint8_t> file;
    if (vx7::updater::BuildFirmwareImageFile(payload, kImageName, file) !=
        vx7::updater::PackError::None) {
        std::fprintf(stderr, "vx7-demo-image: cannot build the image\n");
        return 1;
    }
    const std::string config =
        std::string("[VX7]\nVersion=") + kVersion + "\nName=" + kFileName + "\n";
    if (!WriteBytes(folder + "/" + kFileName, file) ||
        !WriteBytes(folder + "/config.ini",
                    std::vector<std::uint8_t>(config.begin(), config.end()))) {
        std::fprintf(stderr, "vx7-demo-image: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
