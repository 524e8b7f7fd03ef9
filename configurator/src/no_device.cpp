#include "no_device.h"

#include "skin_images.h"

namespace vx7 {

CNoDevice::CNoDevice(SkinImageSet& skin, QString supportHost, QWidget* parent)
    : CSknImageDialog(parent, Qt::Widget), skin_(skin), supportHost_(std::move(supportHost))
{
}

CNoDevice::~CNoDevice() = default;

}  // namespace vx7
