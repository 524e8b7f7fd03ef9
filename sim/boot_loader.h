#pragma once
// The mouse's boot-loader mode: entered with command 0x3A and its guard from normal mode.
//
// The emulated mouse keeps a flash of 128 blocks of 1024 bytes: blocks 0-7 hold the boot loader
// itself (never written), blocks 8-127 the firmware. In boot-loader mode it enumerates with
// product id 0x1802 (vendor collection only) and answers 1041-byte reports, id 0xA0:
//   0x01 check first block  echoes the block (byte 2 must be 0x01)
//   0x02 information        vendor id, product id, boot-loader version, flash size, first block
//   0x03 begin              block count (1-120) and checksum; erases the firmware blocks
//   0x06 write block        blocks 8-127 after a begin, only when bytes 3-4 hold the block sum
//   0x07 read block         the block, its 16-bit sum in reply bytes 6-7
//   0x09 finish             the written blocks must add up to the announced checksum; then the
//                           mouse restarts into normal mode with the new firmware
// Status 1 is done, 2 refused. The firmware's version number is read from the payload's
// descriptor (see firmware_descriptor in vx7/device/boot_loader_layout.h): payload bytes 0-3
// "VX7F", bytes 4-5 the version number, i.e. the start of device block 8.
//
// A restart (0x3A, 0x09) answers first, then leaves enumeration and comes back after the
// restart delay (default 1500 ms). A mouse whose firmware is incomplete (a begin without a good
// finish) comes back, and starts from a state file, in boot-loader mode.
//
// Control verbs:
//   dump-flash FIRST COUNT   hex of device blocks FIRST.. (COUNT <= 2: one answer frame)
//   bootloader               restart into boot-loader mode now
//   restart-delay MS         how long a restart keeps the mouse away
//   drop-after-write K       the K-th block write from now is stored, then the mouse drops off
//                            and comes back in boot-loader mode after the restart delay
//   corrupt-read BLOCK       the next read-back of device block BLOCK returns one wrong byte
//   info-product 0xNNNN      the information block names this product id (0: its own)
//   never-back               the next restart leaves for good (`plug` brings it back)
//   flash-stats              counts of begins, block writes and reads, finishes

#include "sim_mouse.h"

namespace vx7::sim {

// Installs the boot-loader mode, its state and its control verbs on the mouse.
void InstallBootLoader(SimMouse& mouse);

}  // namespace vx7::sim
