// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the demo firmware image: the same bytes on every build and every machine,
// so that the demo firmware file beside the programs never changes.

#include <cstdint>
#include <cstdio>
#include <cstring>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: zfw_demo_image OUT\n");
        return 2;
    }

    const size_t size = 48 * 1024 + 13; // not a multiple of the 28-byte packet
    static unsigned char image[size];

    const char banner[] = "Zelphoran demo firmware 1.0.2.1";
    std::memcpy (image, banner, sizeof (banner));

    std::uint32_t state = 0x5a17c0deu;
    for (size_t i = sizeof (banner); i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        image[i] = (unsigned char) (state >> 24);
    }

    std::FILE* out = std::fopen (argv[1], "wb");
    if (out == nullptr || std::fwrite (image, 1, size, out) != size)
    {
        std::fprintf (stderr, "zfw_demo_image: cannot write %s\n", argv[1]);
        if (out != nullptr)
            std::fclose (out);
        return 1;
    }

    return std::fclose (out) == 0 ? 0 : 1;
}
