/*
 * Answers questions about the machine's hardware and load by reading kernel text files under a
 * settable root, and uses libpci only to turn PCI numbers into names. g_mutex guards the root and
 * the replaceable wait, and each reader fetches root() afresh, so setRoot takes effect on the next
 * call. File access goes through readFile, which caps the bytes read, and readText, which drops
 * trailing newlines and NULs; the parse helpers turn that text into numbers and report failure
 * through their return value. The per-device readers walk sys folders in sorted name order and
 * resolve symlinks to find each device's PCI function.
 */
#include "tw/machine.h"

#include <tw/repeatlog.h>

extern "C" {
#include <pci/pci.h>
}

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace tw::machine {

namespace {

// Guards only g_root and g_wait; readers copy the root under the lock and then work without it.
std::mutex g_mutex;
std::string g_root = "/";
// Empty means waitInterval sleeps for real.
std::function<void(int)> g_wait;

// A few files of /sys and /proc are one page at most; cap what we read of any of them.
constexpr std::streamsize kMaxFileBytes = 1 << 20;

// Joins the current root with a relative path; with the root "/" this is the machine's own file.
fs::path under(const std::string &relative)
{
    return fs::path(root()) / relative;
}

// One chunk may overshoot the cap before the loop stops, so the text is then cut to exactly
// kMaxFileBytes. Returns false only when the file cannot be opened or a hard stream error occurs;
// reaching end of file sets failbit and not badbit, so a normal short file counts as read.
bool readFile(const fs::path &path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.clear();
    char chunk[16384];
    while (in && static_cast<std::streamsize>(out.size()) < kMaxFileBytes) {
        in.read(chunk, sizeof chunk);
        out.append(chunk, static_cast<size_t>(in.gcount()));
    }
    if (static_cast<std::streamsize>(out.size()) > kMaxFileBytes)
        out.resize(static_cast<size_t>(kMaxFileBytes));
    return !in.bad();
}

std::optional<std::string> readText(const fs::path &path)
{
    std::string text;
    if (!readFile(path, text))
        return std::nullopt;
    // Sysfs values end in a newline, and some end in NULs; only those are removed, so callers trim
    // other whitespace themselves when comparing.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    return text;
}

std::string trim(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Trims the text first, so "0x10de\n" parses, and strtoul in base 16 accepts the 0x prefix.
// Trailing junk or a value wider than 32 bits makes it return false and leaves value unchanged.
bool parseHex(const std::optional<std::string> &text, unsigned &value)
{
    if (!text)
        return false;
    const std::string t = trim(*text);
    if (t.empty())
        return false;
    char *end = nullptr;
    const unsigned long v = std::strtoul(t.c_str(), &end, 16);
    if (end == t.c_str() || *end != '\0' || v > 0xFFFFFFFFul)
        return false;
    value = static_cast<unsigned>(v);
    return true;
}

// Requires a leading digit, so signs and blanks are refused. Text after the number is ignored, so
// "2048 kB" parses as 2048; on ERANGE, value is left unchanged.
bool parseUnsigned(const std::string &text, std::uint64_t &value)
{
    const std::string t = trim(text);
    if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0])))
        return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(t.c_str(), &end, 10);
    if (errno == ERANGE)
        return false;
    value = v;
    return true;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// /proc/cpuinfo as one key → value map per processor block (blank lines separate blocks).
std::vector<std::map<std::string, std::string>> cpuBlocks()
{
    std::vector<std::map<std::string, std::string>> blocks;
    std::string text;
    if (!readFile(under("proc/cpuinfo"), text))
        return blocks;
    std::map<std::string, std::string> block;
    for (const std::string &line : lines(text)) {
        const auto colon = line.find(':');
        // A line without a colon ends the block, just as a blank line does.
        if (trim(line).empty() || colon == std::string::npos) {
            if (!block.empty())
                blocks.push_back(block);
            block.clear();
            continue;
        }
        const std::string key = trim(line.substr(0, colon));
        // Keeps the first value when a key repeats within one block.
        if (!block.count(key))
            block[key] = trim(line.substr(colon + 1));
    }
    if (!block.empty())
        blocks.push_back(block);
    return blocks;
}

// Bits 0..31 of EDX of CPUID leaf 1 under the kernel's flag names; "" for reserved bits.
const char *const kEdxFlags[32] = {
    "fpu", "vme", "de", "pse", "tsc", "msr", "pae", "mce", "cx8", "apic", "", "sep",
    "mtrr", "pge", "mca", "cmov", "pat", "pse36", "pn", "clflush", "", "dts", "acpi", "mmx",
    "fxsr", "sse", "sse2", "ss", "ht", "tm", "ia64", "pbe"};

// Rebuilds the CPUID leaf 1 EDX and EAX values from one cpuinfo block. There is no answer when any
// of the four fields is missing or too large for its bit field.
std::optional<std::string> cpuIdentity(const std::map<std::string, std::string> &block)
{
    std::uint64_t family = 0, model = 0, stepping = 0;
    const auto f = block.find("cpu family"), m = block.find("model"), s = block.find("stepping"),
               flags = block.find("flags");
    if (f == block.end() || m == block.end() || s == block.end() || flags == block.end()
        || !parseUnsigned(f->second, family) || !parseUnsigned(m->second, model)
        || !parseUnsigned(s->second, stepping) || family > 0xFF + 0xF || model > 0xFF || stepping > 0xF)
        return std::nullopt;

    // The kernel adds the extended fields into family and model; take them apart again.
    const std::uint32_t baseFamily = static_cast<std::uint32_t>(std::min<std::uint64_t>(family, 0xF));
    // The kernel reports family as base plus extended when the base is 15, so family 25 splits
    // into base 15 and extended 10, while family 6 stays base 6 with extended 0.
    const std::uint32_t extFamily = static_cast<std::uint32_t>(family >= 0xF ? family - 0xF : 0);
    // Extended model bits apply only to family 6 and to families 15 and above; there, model 0x9E
    // splits into base 0xE and extended 9.
    const bool extendedModel = family == 6 || family >= 0xF;
    const std::uint32_t baseModel = static_cast<std::uint32_t>(model & 0xF);
    const std::uint32_t extModel = static_cast<std::uint32_t>(extendedModel ? (model >> 4) : 0);
    // Stepping goes in bits 0-3, base model in 4-7, base family in 8-11, extended model in 16-19
    // and extended family in 20-27.
    const std::uint32_t eax = static_cast<std::uint32_t>(stepping) | baseModel << 4 | baseFamily << 8
        | extModel << 16 | extFamily << 20;

    std::set<std::string> names;
    std::istringstream words(flags->second);
    for (std::string w; words >> w;)
        names.insert(w);
    std::uint32_t edx = 0;
    // Reserved positions carry no name and are skipped.
    for (int bit = 0; bit < 32; ++bit)
        if (*kEdxFlags[bit] && names.count(kEdxFlags[bit]))
            edx |= 1u << bit;

    char id[17];
    // Eight upper-case hex digits each, EDX first and then EAX, which fills the 16 characters plus
    // the terminator.
    std::snprintf(id, sizeof id, "%08X%08X", edx, eax);
    return std::string(id);
}

// os-release value: quotes removed, backslash escapes resolved.
std::string osReleaseValue(const std::string &raw)
{
    std::string v = trim(raw);
    // Single-quoted content is returned as it stands; double-quoted or unquoted text goes on to
    // escape handling.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        const char quote = v.front();
        v = v.substr(1, v.size() - 2);
        if (quote == '\'')
            return v;
    }
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size())
            ++i;
        out += v[i];
    }
    return out;
}

// Gives the last component of a symlink's target, such as a subsystem or driver name, and "" when
// the path is not a readable link.
std::string linkName(const fs::path &link)
{
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string() : target.filename().string();
}

// The PCI function at `device` or its parent (a virtio device sits below one).
std::optional<fs::path> pciFunction(const fs::path &device)
{
    std::error_code ec;
    fs::path p = fs::canonical(device, ec);
    if (ec)
        return std::nullopt;
    // Checks the resolved device itself, then its parent, and stops at the first one whose
    // subsystem link names pci.
    for (int up = 0; up < 2 && !p.empty(); ++up, p = p.parent_path())
        if (linkName(p / "subsystem") == "pci")
            return p;
    return std::nullopt;
}

struct PciIds {
    unsigned vendor = 0, device = 0, subVendor = 0, subDevice = 0, revision = 0;
};

// Vendor and device are required; the subsystem ids and the revision stay 0 when their files are
// missing or unparsable.
bool readPciIds(const fs::path &function, PciIds &ids)
{
    if (!parseHex(readText(function / "vendor"), ids.vendor) || !parseHex(readText(function / "device"), ids.device))
        return false;
    parseHex(readText(function / "subsystem_vendor"), ids.subVendor);
    parseHex(readText(function / "subsystem_device"), ids.subDevice);
    parseHex(readText(function / "revision"), ids.revision);
    return true;
}

// A missing or unreadable folder gives an empty list; an error part way through keeps the names
// read so far.
std::vector<std::string> sortedEntries(const fs::path &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Hooks libpci calls (pci_init, which would set them, probes the bus and is not needed for
// names). libpci's error hook must not return: a broken name list jumps back out of the lookup
// that read it, which then goes no further with that list.
void quietMessage(char *, ...) {}

// Kept per thread, so lookups running on different threads each jump back to their own frame.
thread_local std::jmp_buf *t_pNameListFailure = nullptr;
thread_local char t_szNameListError[512];

// Formats libpci's message into the thread's buffer, where graphicsAdapterNames reports it, and
// then unwinds to the active lookUpName.
[[noreturn]] void nameListError(char *msg, ...)
{
    va_list args;
    va_start(args, msg);
    std::vsnprintf(t_szNameListError, sizeof t_szNameListError, msg, args);
    va_end(args);
    if (!t_pNameListFailure)
        std::abort(); // only lookups below set the hook's way back
    std::longjmp(*t_pNameListFailure, 1);
}

// The maker and model of one PCI function; false when the name list is broken. No object with
// a destructor may live in this frame: the error hook leaves it by longjmp.
bool lookUpName(pci_access *pacc, unsigned vendor, unsigned device, char *buf, int size, const char **name)
{
    std::jmp_buf failure;
    // setjmp returns nonzero only when nameListError jumps back here; clearing the pointer means a
    // later error outside any lookup aborts instead of jumping into a dead frame.
    if (setjmp(failure) != 0) {
        t_pNameListFailure = nullptr;
        return false;
    }
    t_pNameListFailure = &failure;
    *name = pci_lookup_name(pacc, buf, size, PCI_LOOKUP_VENDOR | PCI_LOOKUP_DEVICE | PCI_LOOKUP_NO_HWDB,
                            vendor, device);
    t_pNameListFailure = nullptr;
    return true;
}

} // namespace

void setRoot(const std::string &newRoot)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = newRoot.empty() ? std::string("/") : newRoot;
}

std::string root()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_root;
}

std::string cpuName()
{
    // The key order decides first, so a "model name" in any block beats a "Processor" in the first
    // block.
    for (const char *key : {"model name", "Processor", "cpu model"})
        for (const auto &block : cpuBlocks()) {
            const auto it = block.find(key);
            if (it != block.end() && !it->second.empty())
                return it->second;
        }
    return std::string();
}

std::vector<std::string> cpuIdentities()
{
#if defined(__x86_64__) || defined(__i386__)
    // The processor's own answer: the kernel leaves flags out of /proc/cpuinfo that the
    // processor still reports. A fixture root stands in for the machine, processor included.
    if (root() == "/") {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        // If leaf 1 is not available, control falls through to the cpuinfo reconstruction below.
        if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
            char id[17];
            std::snprintf(id, sizeof id, "%08X%08X", edx, eax);
            return {id};
        }
    }
#endif
    std::vector<std::string> ids;
    for (const auto &block : cpuBlocks())
        if (auto id = cpuIdentity(block); id && std::find(ids.begin(), ids.end(), *id) == ids.end())
            ids.push_back(*id);
    return ids;
}

std::string osCaption()
{
    std::string text;
    // The second file is read only when the first cannot be; an existing etc/os-release without a
    // PRETTY_NAME gives "Linux" without looking at the other file.
    if (!readFile(under("etc/os-release"), text) && !readFile(under("usr/lib/os-release"), text))
        return std::string();
    for (const std::string &line : lines(text))
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            const std::string value = osReleaseValue(line.substr(12));
            if (!value.empty())
                return value;
        }
    return "Linux";
}

std::optional<BoardInfo> board()
{
    const fs::path dmi = under("sys/class/dmi/id");
    BoardInfo info;
    info.name = readText(dmi / "board_name");
    // Without board_name there is no answer at all, even when board_vendor exists.
    if (!info.name)
        return std::nullopt;
    info.vendor = readText(dmi / "board_vendor");
    return info;
}

std::vector<DiskInfo> fixedDisks()
{
    std::vector<DiskInfo> disks;
    const fs::path block = under("sys/block");
    for (const std::string &name : sortedEntries(block)) {
        const fs::path disk = block / name;
        const fs::path device = disk / "device";
        std::error_code ec;
        if (!fs::exists(device, ec))
            continue; // loop, ram, zram, device-mapper: no hardware behind them
        // A missing removable file counts as not removable.
        if (trim(readText(disk / "removable").value_or("0")) == "1")
            continue;
        // Disks whose resolved sysfs path contains "/usb" are skipped as USB-attached.
        if (fs::canonical(disk, ec).string().find("/usb") != std::string::npos)
            continue;
        DiskInfo info;
        info.name = name;
        info.model = readText(device / "model");
        info.serial = readText(device / "serial");
        if (!info.serial)
            info.serial = readText(disk / "serial");
        if (!info.serial) {
            // SCSI unit serial number page: 4 header bytes, the length in byte 3.
            std::string page;
            // The length in byte 3 is clamped to what the file holds, so a page claiming 20 bytes
            // but holding only 10 after the header yields those 10.
            if (readFile(device / "vpd_pg80", page) && page.size() >= 4) {
                const size_t len = static_cast<unsigned char>(page[3]);
                info.serial = page.substr(4, std::min(len, page.size() - 4));
            }
        }
        disks.push_back(info);
    }
    return disks;
}

std::vector<std::string> pciNetworkAdapterIds()
{
    std::vector<std::string> ids;
    const fs::path net = under("sys/class/net");
    for (const std::string &name : sortedEntries(net)) {
        const auto function = pciFunction(net / name / "device");
        PciIds pci;
        if (!function || !readPciIds(*function, pci))
            continue;
        char id[96];
        // Subsystem device comes before subsystem vendor in the SUBSYS field; the whole text, PCI
        // address included, is then upper-cased.
        std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\", pci.vendor,
                      pci.device, pci.subDevice, pci.subVendor, pci.revision);
        std::string text = id + function->filename().string();
        for (char &c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ids.push_back(text);
    }
    return ids;
}

std::vector<std::string> graphicsAdapterNames()
{
    std::vector<std::pair<long, fs::path>> cards;
    const fs::path drm = under("sys/class/drm");
    for (const std::string &name : sortedEntries(drm)) {
        // Only "card" followed by nothing but digits counts: "card0" passes, while
        // "card0-HDMI-A-1" and "renderD128" do not.
        if (name.size() <= 4 || name.compare(0, 4, "card") != 0
            || name.find_first_not_of("0123456789", 4) != std::string::npos)
            continue; // connectors (card0-HDMI-A-1) and render nodes are not adapters
        cards.emplace_back(std::strtol(name.c_str() + 4, nullptr, 10), drm / name / "device");
    }
    // Sorting by the parsed number puts card10 after card2, which plain name order would not.
    std::sort(cards.begin(), cards.end());

    std::vector<std::string> names;
    if (cards.empty())
        return names;
    pci_access *pacc = pci_alloc();
    pacc->warning = quietMessage;
    pacc->debug = quietMessage;
    pacc->error = nameListError;
    const std::string r = root();
    if (r != "/") {
        const std::string ids = (fs::path(r) / "usr/share/misc/pci.ids").string();
        // strdup hands libpci its own copy of the path, and the final argument 1 tells libpci to
        // free it.
        pci_set_name_list_path(pacc, strdup(ids.c_str()), 1);
    }
    bool broken = false;
    for (const auto &card : cards) {
        const auto function = pciFunction(card.second);
        PciIds pci;
        if (function && readPciIds(*function, pci)) {
            char buf[256];
            const char *name = nullptr;
            // After the first failure, the name list is not consulted again: every later PCI
            // adapter gets an empty name, and only one message is printed.
            if (!broken && !lookUpName(pacc, pci.vendor, pci.device, buf, sizeof buf, &name)) {
                broken = true;
                std::string why = t_szNameListError;
                while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                    why.pop_back();
                std::fprintf(stderr, "graphics adapters: broken PCI name list (%s); adapter names left out\n",
                             tw::log::escapeText(why).c_str());
            }
            // The adapter whose lookup failed also gets an empty name.
            names.push_back(name && !broken ? name : std::string());
        } else {
            // A non-PCI adapter is named after its driver link, or "" when it has none.
            names.push_back(linkName(card.second / "driver"));
        }
    }
    pci_cleanup(pacc);
    return names;
}

bool memory(MemoryInfo &info)
{
    std::string text;
    if (!readFile(under("proc/meminfo"), text))
        return false;
    std::map<std::string, std::uint64_t> kib;
    for (const std::string &line : lines(text)) {
        const auto colon = line.find(':');
        std::uint64_t value = 0;
        if (colon != std::string::npos && parseUnsigned(line.substr(colon + 1), value))
            kib[line.substr(0, colon)] = value;
    }
    const auto total = kib.find("MemTotal");
    // A total above UINT64_MAX >> 10 KiB would overflow when shifted to bytes, so it is refused.
    if (total == kib.end() || total->second > (UINT64_MAX >> 10))
        return false;
    std::uint64_t available = 0;
    // Missing fallback fields count as 0, because operator[] inserts them with that value.
    if (kib.count("MemAvailable"))
        available = kib["MemAvailable"];
    else
        available = kib["MemFree"] + kib["Buffers"] + kib["Cached"];
    info.totalBytes = total->second << 10;
    // Capped before the shift: MemAvailable 3000 with MemTotal 2048 reports 2048 KiB, which is
    // 2097152 bytes.
    info.availableBytes = std::min(available, total->second) << 10;
    return true;
}

bool cpuTimes(CpuTimes &times)
{
    std::string text;
    if (!readFile(under("proc/stat"), text))
        return false;
    for (const std::string &line : lines(text)) {
        std::istringstream in(line);
        std::string label;
        in >> label;
        // Only the aggregate line counts; per-processor lines are labelled "cpu0", "cpu1" and so
        // on.
        if (label != "cpu")
            continue;
        // user nice system idle iowait irq softirq steal (older kernels stop earlier)
        std::uint64_t v[8] = {};
        int n = 0;
        for (std::string word; n < 8 && in >> word; ++n)
            if (!parseUnsigned(word, v[n]))
                return false;
        // At least user, nice, system and idle are required; absent later columns stay 0.
        if (n < 4)
            return false;
        times.idle = v[3] + v[4];
        // With system 5, idle 100, iowait 3, irq 1 and softirq 1, idle is 103 and kernel is 110.
        times.kernel = v[2] + v[5] + v[6] + v[3] + v[4];
        times.user = v[0] + v[1] + v[7];
        return true;
    }
    return false;
}

void waitInterval(int ms)
{
    // Copied under the lock and called outside it, so a slow test wait does not block
    // setIntervalWait or root().
    std::function<void(int)> wait;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        wait = g_wait;
    }
    if (wait)
        wait(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setIntervalWait(std::function<void(int)> wait)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_wait = std::move(wait);
}

std::string diskPath(const std::string &path)
{
    // A drive path needs a letter, a colon, then either the end or a slash: "C:" and "d:\x"
    // qualify, while "C:foo" does not.
    const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'
        && (path.size() == 2 || path[2] == '/' || path[2] == '\\');
    if (!drive)
        return path;
    if (std::toupper(static_cast<unsigned char>(path[0])) != 'C')
        return std::string();
    std::string rest = path.substr(2);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // "C:" and "C:\" both become "/", and "C:\Users\a" becomes "/Users/a".
    return rest.empty() ? std::string("/") : rest;
}

bool diskSpace(const std::string &path, DiskSpace &space)
{
    const std::string native = diskPath(path);
    struct statvfs st {};
    if (native.empty() || statvfs(native.c_str(), &st) != 0)
        return false;
    // The block counts are in units of f_frsize; f_bsize is used when f_frsize reports 0.
    const std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.totalBytes = static_cast<std::uint64_t>(st.f_blocks) * unit;
    space.freeBytes = static_cast<std::uint64_t>(st.f_bfree) * unit;
    // f_bavail leaves out blocks reserved for privileged users, so it can be below freeBytes.
    space.availableBytes = static_cast<std::uint64_t>(st.f_bavail) * unit;
    return true;
}

} // namespace tw::machine
