#include "Windowed.h"

#include <cstdio>

int RunWindowed(int, char**)
{
    std::fputs("vxb2710: the windowed program is not built yet\n", stderr);
    return 1;
}
