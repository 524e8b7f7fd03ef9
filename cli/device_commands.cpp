// vx7ctl devices, info, block read, block write.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli_context.h"
#include "commands.h"
#include "vx7/base/hex_dump.h"
#include "vx7/base/version_text.h"
#include "vx7/device/file_io.h"
#include "vx7/device/mouse_commands.h"

namespace vx7::cli {

namespace {

// Each command's options; the command's callback owns them.
struct JsonOptions {  // info
    bool json = false;
};

// With json set, verbose changes nothing: the JSON branch lists each mouse's interfaces either way
// and moves on before verbose is looked at.
struct DevicesOptions {
    bool json = false;
    bool verbose = false;
};

struct BlockWriteOptions {
    std::string file;
};

// Pads to four uppercase digits, so 0x1F becomes "0x001F". A 16-bit value gives six characters and
// the terminator, which fits the buffer; a wider parameter would need a larger one.
std::string Hex4(std::uint16_t v)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

// Returns string literals, so callers may keep the pointer and free nothing. An id that matches
// neither constant still gets a word.
const char* ModeWord(std::uint16_t productId)
{
    return productId == kProductIdNormal       ? "normal"
           : productId == kProductIdBootLoader ? "boot-loader"
                                               : "unknown";
}

// Strings go in raw, without Shown: JsonText escapes them when the whole document is printed, and
// cleaning them here as well would alter the values a script reads.
nlohmann::ordered_json InterfaceJson(const HidInterfaceInfo& i)
{
    // Started as an explicit array so that an interface without collections gives [] and not null.
    nlohmann::ordered_json usages = nlohmann::ordered_json::array();
    for (const TopLevelCollection& c : i.TopLevelCollections())
        usages.push_back({{"usagePage", Hex4(c.usagePage)}, {"usage", Hex4(c.usage)}});
    return {{"path", i.path},
            {"productId", Hex4(i.productId)},
            {"usagePage", Hex4(i.usagePage)},
            {"usage", Hex4(i.usage)},
            {"collections", usages},
            {"accessible", i.accessible},
            {"problem", i.problem}};
}

// One line per mouse: its number for --device, mode, firmware and node; --verbose adds each
// interface with its collections.
void ListDevices(CliContext& ctx, const DevicesOptions& options)
{
    const std::vector<MouseEntry> mice = ctx.Mice();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t n = 0; n < mice.size(); ++n) {
        const MouseEntry& m = mice[n];
        // The interface with the vendor collection speaks for the whole mouse: mode, version and
        // accessibility come from it. A problem on a sibling interface shows only in the JSON or
        // with --verbose.
        const HidInterfaceInfo& v = m.Vendor();
        // Worked out from the version number found by enumeration, without using the channel, so a
        // mouse marked inaccessible still gets its firmware text.
        const std::string firmware =
            LabelledVersionText(VersionNumberToFirmwareNumber(v.versionNumber));
        if (options.json) {
            nlohmann::ordered_json interfaces = nlohmann::ordered_json::array();
            for (const HidInterfaceInfo& i : m.interfaces) interfaces.push_back(InterfaceJson(i));
            list.push_back({{"number", n + 1},
                            {"node", m.node},
                            {"mode", ModeWord(v.productId)},
                            {"productId", Hex4(v.productId)},
                            {"version", Hex4(v.versionNumber)},
                            {"firmware", firmware},
                            {"accessible", v.accessible},
                            {"problem", v.problem},
                            {"interfaces", interfaces}});
            continue;
        }
        // The node and the problem come from the transport: the kernel's or the emulator's.
        std::printf("%zu: VX7 %s mode, firmware %s, %s%s%s\n", n + 1, ModeWord(v.productId),
                    firmware.c_str(), Shown(m.node).c_str(), v.accessible ? "" : " -- ",
                    Shown(v.problem).c_str());
        if (!options.verbose) continue;
        for (const HidInterfaceInfo& i : m.interfaces) {
            // Each collection brings its own leading space, as in " 0xFF00/0x0001", so the text
            // can follow the word "collections" directly and adds nothing when there are none.
            std::string usages;
            for (const TopLevelCollection& c : i.TopLevelCollections())
                usages += " " + Hex4(c.usagePage) + "/" + Hex4(c.usage);
            std::printf("   %s  product %s  version %s  collections%s%s%s\n", Shown(i.path).c_str(),
                        Hex4(i.productId).c_str(), Hex4(i.versionNumber).c_str(), usages.c_str(),
                        i.accessible ? "" : "  -- ", Shown(i.problem).c_str());
        }
    }
    // Printed before the empty case is reported: with no mouse, stdout still carries a valid []
    // while the sentence goes to stderr and the exit status becomes 1.
    if (options.json) std::printf("%s\n", JsonText(list).c_str());
    if (mice.empty()) ctx.Fail("No VX7 mouse was found.");
}

}  // namespace

// Only registers; the callbacks run later, when the app parses the command line. They hold ctx by
// reference, so it must outlive that parse.
void AddDeviceCommands(CLI::App& app, CliContext& ctx)
{
    auto* devices = app.add_subcommand("devices", "List the VX7 mice, one line each");
    // Shared ownership keeps the struct alive after this function returns: the flags are bound to
    // its fields, and the callback's copy of the pointer reads them after parsing.
    auto devicesOptions = std::make_shared<DevicesOptions>();
    AddJsonFlag(*devices, devicesOptions->json);
    devices->add_flag("-v,--verbose", devicesOptions->verbose,
                      "Also list each mouse's HID interfaces and their collections");
    devices->callback([&ctx, devicesOptions] { ListDevices(ctx, *devicesOptions); });

    auto* info = app.add_subcommand("info", "Show the mouse's firmware version");
    auto infoOptions = std::make_shared<JsonOptions>();
    AddJsonFlag(*info, infoOptions->json);
    info->callback([&ctx, infoOptions] {
        HidChannel& ch = ctx.Channel();
        // Held until the callback ends, so opening the mouse, reading its version and asking for
        // the reason of a failure all happen under the same lock.
        auto lock = ch.LockAccess();
        // Without the lock no open is tried. Only the normal product id is asked for, so a mouse
        // in boot-loader mode counts as not found here, though `devices` lists it.
        const bool found = lock.Held() && ch.OpenHidDevice(kVendorId, kProductIdNormal) == 1;
        const std::string text =
            found ? LabelledVersionText(ch.GetVersionNumber()) : kNoVersionText;
        if (infoOptions->json) {
            // The result is printed even when nothing was found, with versionNumber left out; the
            // failure is reported afterwards on stderr.
            nlohmann::json j{{"found", found}, {"firmware", text}};
            if (found) j["versionNumber"] = Hex4(ch.HidVersionNumber());
            std::printf("%s\n", JsonText(j).c_str());
        } else {
            std::printf("%s\n", text.c_str());
        }
        // A mouse that is there but cannot be opened (no udev rule) is named with the reason,
        // as every other command names it, not taken for no mouse.
        if (!found && ch.MouseBusy())
            ctx.Fail("The mouse is busy with another program.");
        else if (!found && !ch.HoldProblem().empty())
            ctx.Fail(Shown(AsSentence(ch.HoldProblem())));
        else if (!found && !ch.OpenFailureText().empty())
            ctx.Fail(AsSentence(ch.OpenFailureText()));
        else if (!found)
            ctx.Fail("No VX7 mouse was found.");
    });

    auto* block = app.add_subcommand("block", "Read or write the mouse's settings block");
    // Exactly one of read and write must follow; a bare `block` is refused by the parser.
    block->require_subcommand(1);
    auto* read = block->add_subcommand("read", "Print the settings block as hex");
    read->callback([&ctx] {
        SettingsBlock b{};
        std::string detail;
        const SequenceResult result = ReadMouseBlock(ctx.Channel(), b, &detail);
        // The dump is printed only when the whole sequence ended Ok, so a failed read leaves
        // stdout empty instead of showing a partly filled or zeroed block.
        if (ctx.Check(result, "The mouse did not return its settings block.", detail))
            std::fputs(HexDump(b).c_str(), stdout);
    });
    auto* write = block->add_subcommand("write", "Write a 1024-byte block to on-board profile 0");
    auto writeOptions = std::make_shared<BlockWriteOptions>();
    write->add_option("FILE", writeOptions->file, "Binary settings block, 1024 bytes")->required();
    write->callback([&ctx, writeOptions] {
        const std::string& file = writeOptions->file;
        std::string bytes;
        std::string problem;
        // The file is read and judged before ctx.Channel() is called, so a bad file is refused
        // without touching the mouse.
        switch (ReadBoundedFile(file, kSettingsBlockSize, bytes, problem)) {
            case BoundedRead::Ok:
                break;
            case BoundedRead::CannotOpen:
                ctx.Fail("Cannot open " + Shown(file) + ": " + problem + ".");
                return;
            case BoundedRead::TooLarge:
                ctx.Fail(Shown(file) +
                         " holds more than 1024 bytes; a settings block is exactly 1024.");
                return;
        }
        // The limit above catches only files that are too long; a short one, say 1000 bytes, or an
        // empty one reads as Ok and is refused here.
        if (bytes.size() != kSettingsBlockSize) {
            ctx.Fail(Shown(file) + " holds " + std::to_string(bytes.size()) +
                     " bytes; a settings block is exactly 1024.");
            return;
        }
        SettingsBlock b{};
        // std::copy checks no bounds, so this relies on the exact size test before it.
        std::copy(bytes.begin(), bytes.end(), b.begin());
        std::string detail;
        // The 0 is the on-board profile. Check has already reported a failure and set the exit
        // status, and nothing follows, so its answer is dropped.
        const SequenceResult result = WriteMouseBlock(ctx.Channel(), b, 0, &detail);
        (void)ctx.Check(result, "The mouse did not take the settings block.", detail);
    });
}

}  // namespace vx7::cli
