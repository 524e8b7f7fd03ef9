#pragma once
// A fake sysfs and /dev tree for the hidraw transport, laid out as the kernel lays it out.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim_process.h"
#include "vx7/device/hidraw_transport.h"

namespace vx7::test {

namespace fs = std::filesystem;

// A sysfs tree as the kernel lays it out for a USB mouse.
class FakeSysfs {
public:
    FakeSysfs() : sys_(dir_.Path() / "sys"), dev_(dir_.Path() / "dev"), lock_(dir_.Path() / "lock")
    {
        fs::create_directories(dev_);
        fs::create_directories(lock_);
    }

    // One HID interface with its hidraw node.
    void Add(int node, int usbInterface, const std::string& hidId, const std::string& vidpid,
             const std::vector<std::uint8_t>& descriptor, const char* bcdDevice = "0109",
             bool makeNode = true)
    {
        // Interfaces of one product share one USB device.
        const std::string port = vidpid == "22D4:1803" ? "1-1" : "1-2";
        const fs::path usbDevice = sys_ / "devices/pci0000:00/0000:00:14.0/usb1" / port;
        fs::create_directories(usbDevice);
        if (bcdDevice != nullptr) std::ofstream(usbDevice / "bcdDevice") << bcdDevice << "\n";
        const std::string hidName = "0003:" + vidpid + "." + hidId;
        const fs::path hid = usbDevice / (port + ":1." + std::to_string(usbInterface)) / hidName;
        const std::string nodeName = "hidraw" + std::to_string(node);
        fs::create_directories(hid / "hidraw" / nodeName);
        std::ofstream(hid / "uevent")
            << "DRIVER=hid-generic\nHID_ID=0003:0000" << vidpid.substr(0, 4) << ":0000"
            << vidpid.substr(5, 4) << "\nHID_NAME=Quorvex VX7\n";
        AddHidrawNode(hid, nodeName, descriptor, makeNode);
    }

    // One HID device of the kernel's uhid driver (no USB parent), as `vx7-sim --uhid` makes it.
    void AddVirtual(int node, const std::string& hidId, const std::string& vidpid,
                    const std::vector<std::uint8_t>& descriptor, const std::string& uniq)
    {
        const std::string hidName = "0003:" + vidpid + "." + hidId;
        const fs::path hid = sys_ / "devices/virtual/misc/uhid" / hidName;
        const std::string nodeName = "hidraw" + std::to_string(node);
        fs::create_directories(hid / "hidraw" / nodeName);
        std::ofstream(hid / "uevent")
            << "DRIVER=hid-generic\nHID_ID=0003:0000" << vidpid.substr(0, 4) << ":0000"
            << vidpid.substr(5, 4)
            << "\nHID_NAME=Quorvex VX7\nHID_PHYS=vx7-sim/input0\nHID_UNIQ=" << uniq
            << "\nMODALIAS=hid:b0003g0001v0000" << vidpid.substr(0, 4) << "p0000"
            << vidpid.substr(5, 4) << "\n";
        AddHidrawNode(hid, nodeName, descriptor, true);
    }

    // Every transport made here shares one lock folder, as the programs of one machine do.
    HidrawTransport Transport() const
    {
        return HidrawTransport(sys_.string(), dev_.string(), lock_.string());
    }
    [[nodiscard]] const fs::path& LockDir() const { return lock_; }
    [[nodiscard]] fs::path Node(int node) const { return dev_ / ("hidraw" + std::to_string(node)); }

private:
    // What every HID device has below it: its descriptor, its hidraw node and the class link.
    void AddHidrawNode(const fs::path& hid, const std::string& nodeName,
                       const std::vector<std::uint8_t>& descriptor, bool makeNode)
    {
        std::ofstream(hid / "report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(descriptor.data()),
                   static_cast<std::streamsize>(descriptor.size()));
        fs::create_directory_symlink("../..", hid / "hidraw" / nodeName / "device");
        fs::create_directories(sys_ / "class/hidraw");
        fs::create_directory_symlink(fs::relative(hid / "hidraw" / nodeName, sys_ / "class/hidraw"),
                                     sys_ / "class/hidraw" / nodeName);
        if (makeNode) std::ofstream(dev_ / nodeName) << "";
    }

    TempDir dir_;
    fs::path sys_;
    fs::path dev_;
    fs::path lock_;
};

}  // namespace vx7::test
