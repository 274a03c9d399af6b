// Stands in for an OpenSCAD AppImage on a machine without FUSE: like a real one it cannot mount
// itself, and answers only when told to unpack itself instead. The test copies this program and
// writes the AppImage mark into the copy's ELF header.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main()
{
    const char *extract = std::getenv("APPIMAGE_EXTRACT_AND_RUN");
    if (extract && std::strcmp(extract, "1") == 0) {
        std::puts("OpenSCAD version 2099.01");
        return 0;
    }
    std::puts("fuse: device not found, try 'modprobe fuse' first");
    std::puts("Cannot mount AppImage, please check your FUSE setup.");
    return 127;
}
