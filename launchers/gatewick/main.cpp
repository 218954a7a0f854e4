/*
 * Hands every command-line argument, as strings, to the launcher's run.
 */
#include "Gatewick.h"

int main(int argc, char **argv)
{
    return gatewick::run(std::vector<std::string>(argv, argv + argc));
}
