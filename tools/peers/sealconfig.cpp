// tw-sealconfig: seals a service-configuration document (AES-128-CBC, random IV in front) and
// writes it as hexadecimal text, the form the configuration download serves.
//   tw-sealconfig [--key-file FILE] [INPUT] [-o OUTPUT]
// The key comes from $TARNWELL_CONFIG_KEY or $TARNWELL_CONFIG_KEY_FILE (or --key-file), never
// from the command line, so it does not show in the process list.
#include "Lockbox.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {
int usage()
{
    std::fprintf(stderr, "usage: tw-sealconfig [--key-file FILE] [INPUT] [-o OUTPUT]\n"
                         "key: $TARNWELL_CONFIG_KEY or $TARNWELL_CONFIG_KEY_FILE (16 characters)\n");
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    std::string input;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key-file" && i + 1 < argc)
            setenv("TARNWELL_CONFIG_KEY_FILE", argv[++i], 1), unsetenv("TARNWELL_CONFIG_KEY");
        else if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "-h" || arg == "--help" || (!arg.empty() && arg[0] == '-' && arg != "-"))
            return usage();
        else if (input.empty())
            input = arg;
        else
            return usage();
    }
    auto box = Lockbox::newInstance(Lockbox::configuredKey());
    if (!box) {
        std::fprintf(stderr, "tw-sealconfig: no key of 16 characters in the setting\n");
        return 1;
    }
    std::string plain;
    if (input.empty() || input == "-") {
        plain.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tw-sealconfig: cannot read %s\n", input.c_str());
            return 1;
        }
        plain.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<unsigned char> sealed;
    if (!box->encrypt(reinterpret_cast<const unsigned char *>(plain.data()), plain.size(), sealed)) {
        std::fprintf(stderr, "tw-sealconfig: encryption failed\n");
        return 1;
    }
    const std::string hex = Lockbox::toHex(sealed);
    if (output.empty()) {
        std::cout << hex;
        return std::cout.flush() ? 0 : 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << hex;
    return out.flush() ? 0 : 1;
}
