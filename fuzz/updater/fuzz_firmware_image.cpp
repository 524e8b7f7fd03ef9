// Any file as a firmware image, read through LoadFirmwareImage itself (from an in-memory file).
// A loaded image must hold exactly the file's payload and its sum.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "vx7/base/utf.h"
#include "vx7/updater/firmware_image.h"

using namespace vx7::updater;
using vx7::kImageBlockSize;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The file and the image are reused between runs. The /proc path lets the loader open the
    // in-memory file by name like any other.
    static const int fd = ::memfd_create("vx7-image", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    static auto image = std::make_unique<FirmwareImage>();
    // Emptied first, or the tail of a longer earlier input would remain behind a shorter one.
    if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;

    ImageError error = ImageError::None;
    const int loaded = LoadFirmwareImage(path, *image, error);
    if (loaded != 1) {
        if (error == ImageError::None) std::abort();
        return 0;
    }
    // This wraps when the input is shorter than a header, but the size test on the next line comes
    // first, so the wrapped value is not used.
    const std::size_t payload = size - image_header::kSize;
    if (size < image_header::kSize || image->payloadSize != payload) std::abort();
    // Rounds up: a payload one byte longer than a full block must give two blocks.
    if (static_cast<std::size_t>(image->blockCount) !=
        (payload + kImageBlockSize - 1) / kImageBlockSize)
        std::abort();
    for (std::size_t i = 0; i < static_cast<std::size_t>(image->blockCount) * kImageBlockSize;
         ++i) {
        // Past the payload, the last block must be zero, which also catches bytes left from the
        // image loaded before.
        const std::uint8_t want = i < payload ? data[image_header::kSize + i] : 0;
        if (image->blocks[i / kImageBlockSize][i % kImageBlockSize] != want) std::abort();
    }
    if (image->checksum != PayloadChecksum({data + image_header::kSize, payload})) std::abort();
    std::u16string name;
    if (!vx7::Utf8ToUtf16(image->imageName, name) || name.size() > image_header::kNameUnits)
        std::abort();
    return 0;
}
