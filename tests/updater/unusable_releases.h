/*
 * Builds a table of broken firmware releases for tests to loop over, each entry pairing a way to
 * do the damage with the result and text expected for it. A test first lays down the good release
 * and then runs an entry's damage, in that order, because some entries read the good image back
 * and change part of it. The entries share the folder on disk and the mouse's hardware flag.
 * Writing the good release again repairs the folder, but the flag is the test's to reset.
 */
#pragma once
// The ways a firmware release can be unusable, each from one good release with one thing
// spoiled, and the one sentence the update tells for it. Shared by the procedure's and the
// window's tests.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "procedure_fixture.h"

namespace vx7::updater::test {

// One row of the table. Nothing is damaged until `spoil` is called, and `sentence` is the whole
// text expected, file path included.
struct UnusableRelease {
    const char* what;
    std::function<void()> spoil;
    PrepareOutcome outcome;
    std::string sentence;
};

// config.ini naming fw_V1.10.bin (Version V1.10), and that image of two blocks.
inline void WriteGoodRelease(const std::filesystem::path& dir)
{
    // An earlier case may have left a folder, a FIFO or a link under these names. They have to go
    // first: opening a leftover FIFO for writing waits for a reader, and a leftover link would
    // lead the write to its target. The error code keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir / "config.ini", ec);
    std::filesystem::remove_all(dir / "fw_V1.10.bin", ec);
    WriteFile(dir / "config.ini", "[VX7]\nVersion=V1.10\nName=fw_V1.10.bin\n");
    // Two blocks leave room for the cases that cut the image at 1500 payload bytes or change a
    // byte in the middle.
    WriteImageFile(dir / "fw_V1.10.bin", PatternPayload(2 * kImageBlockSize));
}

// Each case spoils the good release in `dir`; the emulator's image is refused only when `mouse`
// plays a real one, which its case sets.
inline std::vector<UnusableRelease> UnusableReleases(const std::filesystem::path& dir,
                                                     FakeMouse& mouse)
{
    namespace fs = std::filesystem;
    // Every case keeps copies of what it needs: the list outlives this function.
    const std::reference_wrapper<FakeMouse> mouseRef = mouse;
    const std::string config = (dir / "config.ini").string();
    const std::string image = (dir / "fw_V1.10.bin").string();
    // Three openings for the expected sentences: one for config.ini, one for an image whose
    // contents are wrong, and one for an image that could not be opened as a file at all.
    const std::string settingsFile = "The firmware settings file " + config + " cannot be used: ";
    const std::string imageFile = "The firmware file " + image + " cannot be used: ";
    const std::string unableOpen = std::string(kUnableOpenFirmwareFile) + " " + image + ": ";
    const auto writeConfig = [=](const std::string& text) { WriteFile(config, text); };
    // Reads the image when the case runs, not when the list is built, so the good release need not
    // exist yet at that time.
    const auto bytesOf = [=] {
        std::ifstream in(image, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto writeImage = [=](const std::string& bytes) {
        // The caller's bytesOf() has already been evaluated as the argument, so removing the file
        // here loses nothing.
        fs::remove(image);
        WriteFile(image, bytes);
    };
    // Image sizes count the 40-byte header. The shortest case keeps 39 bytes, one too few for it,
    // and the too large one is a single byte over 40 + 120 * 1024 = 122920.
    return {
        {"config.ini missing", [=] { fs::remove(config); }, PrepareOutcome::ConfigUnusable,
         settingsFile + "it does not exist."},
        {"config.ini a folder",
         [=] {
             // A folder cannot be created while a file has the name.
             fs::remove(config);
             fs::create_directory(config);
         },
         PrepareOutcome::ConfigUnusable, settingsFile + "it is not a regular file."},
        {"config.ini a FIFO",
         [=] {
             fs::remove(config);
             // A plain open of a FIFO for reading waits until a writer comes, and none does here,
             // so the case ends only if the file's kind is noticed without such a wait.
             ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0);
         },
         PrepareOutcome::ConfigUnusable, settingsFile + "it is not a regular file."},
        {"config.ini too large",
         [=] {
             // The first three lines are a valid release, so size is the one thing wrong: 2 << 20
             // is 2 MiB of comment characters, twice the limit.
             writeConfig("[VX7]\nVersion=V1.10\nName=fw_V1.10.bin\n" + std::string(2 << 20, ';'));
         },
         PrepareOutcome::ConfigUnusable, settingsFile + "it is larger than 1024 KiB."},
        {"config.ini binary",
         [=] {
             // The length is given because the text holds zero bytes: without it the string would
             // end after 7 characters instead of 10. The literal is split after \x7f since the E
             // that follows would be taken as another hex digit.
             writeConfig(
                 std::string("\x7f"
                             "ELF\x02\x01\x01\0\0\0",
                             10));
         },
         PrepareOutcome::ConfigUnusable, settingsFile + "it is not a text file."},
        {"no Version", [=] { writeConfig("[VX7]\nName=fw_V1.10.bin\n"); },
         PrepareOutcome::ConfigUnusable, settingsFile + "it has no Version in its [VX7] section."},
        {"no Name", [=] { writeConfig("[VX7]\nVersion=V1.10\n"); }, PrepareOutcome::ConfigUnusable,
         settingsFile + "it has no Name in its [VX7] section."},
        {"Version not in Name", [=] { writeConfig("[VX7]\nVersion=V1.10\nName=fw.bin\n"); },
         PrepareOutcome::ConfigUnusable,
         settingsFile + "its Name does not carry its Version after the first character."},
        {"Name outside the folder",
         [=] { writeConfig("[VX7]\nVersion=V1.10\nName=../fw_V1.10.bin\n"); },
         PrepareOutcome::ConfigUnusable,
         settingsFile + "its Name is not the name of a file in its own folder."},
        {"image missing", [=] { fs::remove(image); }, PrepareOutcome::ImageUnusable,
         unableOpen + "no such file or directory."},
        {"image a folder",
         [=] {
             fs::remove(image);
             fs::create_directory(image);
         },
         PrepareOutcome::ImageUnusable, unableOpen + "it is a folder."},
        {"image a link to /dev/zero",
         [=] {
             fs::remove(image);
             // Reading /dev/zero never reaches an end, so the kind of the link's target has to be
             // checked, not the link's own.
             fs::create_symlink("/dev/zero", image);
         },
         PrepareOutcome::ImageUnusable, unableOpen + "it is not a regular file."},
        {"image empty", [=] { writeImage(""); }, PrepareOutcome::ImageUnusable,
         imageFile + "it is empty."},
        {"image shorter than its header", [=] { writeImage(bytesOf().substr(0, 39)); },
         PrepareOutcome::ImageUnusable, imageFile + "it is shorter than its 40-byte header."},
        {"image truncated", [=] { writeImage(bytesOf().substr(0, 40 + 1500)); },
         PrepareOutcome::ImageUnusable,
         imageFile + "its checksum does not match its contents, so it is damaged or incomplete."},
        {"image corrupt",
         [=] {
             std::string b = bytesOf();
             // Byte 700 lies past the 40-byte header, at payload byte 660. XOR with a nonzero
             // value is sure to change it.
             b[700] = static_cast<char>(b[700] ^ 0x10);
             writeImage(b);
         },
         PrepareOutcome::ImageUnusable,
         imageFile + "its checksum does not match its contents, so it is damaged or incomplete."},
        {"image with a wrong checksum field",
         [=] {
             std::string b = bytesOf();
             // Byte 12 is within the header: the payload stays whole and the stored checksum is
             // what no longer fits.
             b[12] = static_cast<char>(b[12] + 1);
             writeImage(b);
         },
         PrepareOutcome::ImageUnusable,
         imageFile + "its checksum does not match its contents, so it is damaged or incomplete."},
        {"image with bytes appended", [=] { writeImage(bytesOf() + "x"); },
         PrepareOutcome::ImageUnusable,
         imageFile + "its checksum does not match its contents, so it is damaged or incomplete."},
        {"image too large", [=] { fs::resize_file(image, 40 + 120 * 1024 + 1); },
         PrepareOutcome::ImageUnusable, imageFile + "it holds more than 120 blocks."},
        {"emulator image on a real mouse",
         [=] {
             auto payload = PatternPayload(2 * kImageBlockSize);
             payload[0] = 'V', payload[1] = 'X', payload[2] = '7', payload[3] = 'F';
             // The image is built anew from the marked payload, so the marker is what gets it
             // refused, not a checksum left from the old contents.
             WriteImageFile(image, payload);
             // The lambda copies the wrapper, not the mouse, so the flag is set on the caller's
             // mouse. That mouse must outlive the list, and the flag stays set until the test
             // clears it.
             mouseRef.get().reachesHardware = true;
         },
         PrepareOutcome::ImageUnusable,
         "The firmware file " + image +
             " is made for the VX7 emulator and cannot be written to a real mouse."},
    };
}

}  // namespace vx7::updater::test
