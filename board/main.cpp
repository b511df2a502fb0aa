#include <cstdio>

int main()
{
    std::fputs("vxb2710-board: not built yet\n", stderr);
    return 1;
}
