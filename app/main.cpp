// Kelvane-desktop: for now only reports that the window is not built yet.

#include <cstdio>

int main()
{
    std::puts("Kelvane-desktop: the comparison window is not built yet; see README.md.");
    return 0;
}
