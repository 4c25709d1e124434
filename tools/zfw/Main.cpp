// SPDX-License-Identifier: GPL-3.0-or-later
// zfw: makes and reads the program's enciphered firmware files.

#include "container/ZfwCommand.h"

#include <iostream>

namespace
{
/** Passes what is written straight to a C++ stream. */
class StdStream final : public juce::OutputStream
{
public:
    explicit StdStream (std::ostream& s) : stream (s) {}

    void flush() override { stream.flush(); }
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t size) override
    {
        stream.write (static_cast<const char*> (data), (std::streamsize) size);
        position += (juce::int64) size;
        return stream.good();
    }

private:
    std::ostream& stream;
    juce::int64 position = 0;
};
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    StdStream out (std::cout), err (std::cerr);
    const int status = ZfwCommand::run (args, out, err);
    out.flush();
    err.flush();
    return status;
}
