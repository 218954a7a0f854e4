#include "Spawnward.h"

extern "C" {
// The file description its version resource carries.
__attribute__((used)) const char tw_file_description[] = "Tarnwell启动服务";
}

int main(int argc, char **argv)
{
    return spawnward::run(std::vector<std::string>(argv, argv + argc));
}
