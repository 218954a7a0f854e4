#pragma once
// What the machine is and how busy it is, read from the kernel's tables: /proc (processor,
// memory, processor times), /sys (disks, network adapters, graphics adapters, board) and
// os-release. The one place above which nothing reads those files directly.
//
// Every reader answers from the tree under root() so tests can point it at a fixture.
// Readers never throw: a missing or unreadable file gives an empty answer or false.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tw::machine {

// The folder that holds proc/, sys/, etc/, usr/; "" restores "/". With a root other than
// "/", graphics adapter names come from <root>/usr/share/misc/pci.ids.
void setRoot(const std::string &root);
std::string root();

// Name of the first processor ("model name", else "Processor" or "cpu model"); "" when none.
std::string cpuName();

// Processor identity: 16 upper-case hex digits, the feature bits of CPUID leaf 1 (EDX)
// followed by the processor signature (EAX). On x86 with the machine's own root, the value the
// processor gives (one, that of the processor running the call). Elsewhere, and under a fixture
// root, one per processor that /proc/cpuinfo describes well enough: EDX rebuilt from the flag
// names (which misses any flag the kernel hides), EAX from family, model and stepping;
// distinct values, in order.
std::vector<std::string> cpuIdentities();

// The operating system's PRETTY_NAME from <root>/etc/os-release, else <root>/usr/lib/os-release
// (quotes and escapes removed); "Linux" when the file has none; "" when neither file exists.
std::string osCaption();

// Board maker and model from sys/class/dmi/id (board_vendor, board_name); a member is empty
// when its file is missing. No answer when the board has no model file.
struct BoardInfo {
    std::optional<std::string> vendor;
    std::optional<std::string> name;
};
std::optional<BoardInfo> board();

// Fixed disks of sys/block: entries with a device, not removable, not on USB. Values as the
// kernel gives them (not trimmed); a member is empty when the disk does not tell it.
struct DiskInfo {
    std::string name; // block device name, e.g. "sda"
    std::optional<std::string> model;
    std::optional<std::string> serial;
};
std::vector<DiskInfo> fixedDisks();

// Network adapters of sys/class/net that sit on the PCI bus (directly or below a PCI
// function, e.g. virtio), in name order, each as
// "PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssSSSS&REV_rr\<PCI address>" (hex upper case).
std::vector<std::string> pciNetworkAdapterIds();

// Graphics adapters of sys/class/drm ("cardN", in number order): for a PCI adapter the
// maker and model from the PCI name database (numbers where it does not know them), for any
// other the name of its driver. A name database that cannot be parsed gives an empty name for
// every PCI adapter and one line on standard error.
std::vector<std::string> graphicsAdapterNames();

// Physical memory from proc/meminfo, in bytes. Available is MemAvailable, else
// MemFree + Buffers + Cached, never more than the total. False when the total is unknown.
struct MemoryInfo {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};
bool memory(MemoryInfo &info);

// Processor times since boot from the first "cpu" line of proc/stat, in clock ticks. Kernel
// time includes idle time, as the load formula expects.
struct CpuTimes {
    std::uint64_t idle = 0;   // idle + iowait
    std::uint64_t kernel = 0; // system + irq + softirq + idle + iowait
    std::uint64_t user = 0;   // user + nice + steal
};
bool cpuTimes(CpuTimes &times);

// The pause between two processor time samples; tests replace it (an empty function
// restores the real sleep).
void waitInterval(int ms);
void setIntervalWait(std::function<void(int ms)> wait);

// A disk path as callers from the other system write it: "C:", "C:/..." and "C:\..." (any
// letter case) name the root file system; other drive letters name nothing (""); anything
// else is returned unchanged. Backslashes of a drive path become "/".
std::string diskPath(const std::string &path);

// Space of the file system holding `path` (after diskPath()), in bytes: its size, its free
// space and the part of that an unprivileged caller may use. False when it cannot be read.
struct DiskSpace {
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    std::uint64_t availableBytes = 0;
};
bool diskSpace(const std::string &path, DiskSpace &space);

} // namespace tw::machine
