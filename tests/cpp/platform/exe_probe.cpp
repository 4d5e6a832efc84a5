// Prints the executable path the platform layer reports, as UTF-8.
#include <cstdio>

#include "host/platform/platform.h"

int main() {
    const std::string path = velmora::platform::to_utf8(velmora::platform::executable_path());
    std::fwrite(path.data(), 1, path.size(), stdout);
    return path.empty() ? 1 : 0;
}
