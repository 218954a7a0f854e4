// tw-sealconfig: seals a service-configuration document (AES-128-CBC, random IV in front) and
// writes it as hexadecimal text, the form the configuration download serves.
//   tw-sealconfig [--key-file FILE] [INPUT] [-o OUTPUT]
// The key comes from $TARNWELL_CONFIG_KEY or $TARNWELL_CONFIG_KEY_FILE (or --key-file), never
// from the command line, so it does not show in the process list.
#include "Lockbox.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {
// Printed to stdout for --help and after the error text for mistakes.
const char kUsage[] = "usage: tw-sealconfig [--key-file FILE] [INPUT] [-o OUTPUT]\n"
                      "key: $TARNWELL_CONFIG_KEY or $TARNWELL_CONFIG_KEY_FILE (16 characters)\n";

// A mistake on the command line: what is wrong, then the usage.
int usage(const std::string &problem)
{
    // The problem comes first, then the usage, both on stderr.
    std::fprintf(stderr, "tw-sealconfig: %s\n%s", problem.c_str(), kUsage);
    // Exit code 2 marks command-line mistakes; 1 is kept for key, read, encryption and write
    // failures.
    return 2;
}
} // namespace

int main(int argc, char *argv[])
{
    std::string input;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--key-file" || arg == "-o") {
            // A missing or empty file name after --key-file or -o is a mistake.
            if (i + 1 >= argc || !*argv[i + 1])
                return usage(arg + " needs a file name");
            // --key-file is handed on through TARNWELL_CONFIG_KEY_FILE, and TARNWELL_CONFIG_KEY is
            // removed so that the file is used even when a key variable was also set.
            if (arg == "-o")
                output = argv[++i];
            else
                setenv("TARNWELL_CONFIG_KEY_FILE", argv[++i], 1), unsetenv("TARNWELL_CONFIG_KEY");
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage("unknown option " + arg);
        } else if (input.empty()) {
            input = arg;
        } else {
            return usage("one input file only, not both " + input + " and " + arg);
        }
    }
    // A null box means no usable key; the messages below pick the most specific cause, checking
    // the key variable before the key file.
    auto box = Lockbox::newInstance(Lockbox::configuredKey());
    if (!box) {
        const char *keyFile = std::getenv("TARNWELL_CONFIG_KEY_FILE");
        const char *key = std::getenv("TARNWELL_CONFIG_KEY");
        if (key && *key)
            std::fprintf(stderr, "tw-sealconfig: TARNWELL_CONFIG_KEY does not hold 16 characters\n");
        else if (keyFile && *keyFile)
            std::fprintf(stderr, "tw-sealconfig: the key file %s is unreadable or its first line is not 16 characters\n",
                         keyFile);
        else
            std::fprintf(stderr, "tw-sealconfig: no key: set TARNWELL_CONFIG_KEY or TARNWELL_CONFIG_KEY_FILE, or give --key-file\n");
        return 1;
    }
    std::string plain;
    // No input, or "-", reads standard input to its end.
    if (input.empty() || input == "-") {
        plain.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // Binary mode keeps the bytes unchanged on every platform.
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tw-sealconfig: cannot read %s: %s\n", input.c_str(), std::strerror(errno));
            return 1;
        }
        plain.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<unsigned char> sealed;
    if (!box->encrypt(reinterpret_cast<const unsigned char *>(plain.data()), plain.size(), sealed)) {
        std::fprintf(stderr, "tw-sealconfig: encryption failed\n");
        return 1;
    }
    // Written without a trailing newline.
    const std::string hex = Lockbox::toHex(sealed);
    if (output.empty()) {
        std::cout << hex;
        // The flush result makes a failed write to standard output end with 1.
        return std::cout.flush() ? 0 : 1;
    }
    // An existing output file is truncated and replaced.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << hex;
    if (!out.flush()) {
        std::fprintf(stderr, "tw-sealconfig: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
