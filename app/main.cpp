#include <cstdio>

int main() {
    std::puts("Furnish");
    return 0;
}
