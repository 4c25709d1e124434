// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZfwCommand.h"

#include "CryptedFile.h"
#include "CryptedFileWriter.h"
#include "FirmwareKey.h"
#include "platform/DesktopServices.h"

namespace
{
const char* const usageLine = "usage: zfw pack IMAGE OUT [SEPARATOR] | zfw unpack FILE OUT | zfw check FILE";

/** While it lives, the container's message boxes become lines of the tool's error output. */
class ConsoleBoxes final : public DesktopServices
{
public:
    ConsoleBoxes (juce::OutputStream& e, const juce::File& f) : err (e), file (f), previous (&DesktopServices::current())
    {
        // The services in place before are already held in previous, so the destructor can put
        // them back. Objects of this class must end in the reverse order of their making.
        DesktopServices::setCurrent (this);
    }

    ~ConsoleBoxes() override { DesktopServices::setCurrent (previous); }

    void showMessageBox (MessageIcon, const juce::String& title, const juce::String& message) override
    {
        // Carriage returns and line feeds each become a space, so a message of several lines stays
        // one line of error output.
        err << "zfw: " << file.getFullPathName() << ": " << title << ": "
            << message.replaceCharacters ("\r\n", "  ").trim() << "\n";
        // Tells openContainer that the reason has been printed, so that it does not add a second
        // line.
        shown = true;
    }

    bool showOkCancelBox (MessageIcon icon, const juce::String& title, const juce::String& message) override
    {
        // Nobody can answer here, so the question is printed and counts as cancelled.
        showMessageBox (icon, title, message);
        return false;
    }

    bool launchInDefaultBrowser (const juce::URL&) override { return false; }

    bool shown = false;

private:
    juce::OutputStream& err;
    juce::File file;
    DesktopServices* previous;
};

juce::File toFile (const juce::String& path)
{
    // getChildFile returns an absolute path as it is and resolves a relative one against the
    // working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Equal paths match even when the file does not exist yet. An identifier of 0 means that none
// could be obtained, so two such files are not taken for one.
bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;

    // Links and other names of one file: compare what the file system says it is.
    return a.existsAsFile() && b.existsAsFile() && a.getFileIdentifier() != 0
           && a.getFileIdentifier() == b.getFileIdentifier();
}

// Returns the status it is given, so that a command can print its line and end in one statement.
int error (juce::OutputStream& err, const juce::String& text, int status = ZfwCommand::failed)
{
    err << "zfw: " << text << "\n";
    return status;
}

// Reads hexadecimal after 0x and decimal otherwise, so "010" is ten. On failure separator is left
// as it was.
bool parseSeparator (const juce::String& text, juce::uint8& separator)
{
    const auto t = text.trim();
    const bool hex = t.startsWithIgnoreCase ("0x");
    const auto digits = hex ? t.substring (2) : t;

    // An empty string passes containsOnly, so a bare "0x" needs its own test. A sign is not a
    // digit, so "-1" is refused. Three digits at most keep the conversion from overflowing:
    // "0x1ff" passes here as 511 and fails the range test below, while "0x00ff" is refused for its
    // length.
    if (digits.isEmpty() || ! digits.containsOnly (hex ? "0123456789abcdefABCDEF" : "0123456789")
        || digits.length() > 3)
        return false;

    const int value = hex ? digits.getHexValue32() : digits.getIntValue();
    if (! juce::isPositiveAndBelow (value, 256))
        return false;

    separator = (juce::uint8) value;
    return true;
}

bool writeWhole (const juce::File& target, const void* data, size_t size)
{
    // Through a temporary file, so a failed write leaves no half-written target.
    juce::TemporaryFile temp (target);
    {
        // The inner scope closes the stream before the temporary file replaces the target, since
        // Windows does not replace a file with one that is still open.
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        // Writes are buffered, so a full disk may show only once the buffer is flushed; the status
        // is read after that.
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

/** Opens an existing container; null (after one error line) when it is not valid. */
std::unique_ptr<CryptedFile> openContainer (const juce::File& file, juce::OutputStream& err)
{
    if (! file.existsAsFile())
    {
        // The container would create a missing file; the tool must not.
        error (err, file.getFullPathName() + ": no such file");
        return {};
    }

    // Must be in place before the container is made, because the container's constructor does the
    // reading and reports its failures through the current services.
    ConsoleBoxes boxes (err, file);
    auto container = std::make_unique<CryptedFile> (file.getFullPathName(), FirmwareKey::getKey());

    if (container->getCryptedInputStream() == nullptr)
    {
        // The container can refuse a file without a message, as when the file has gone by the time
        // it is opened.
        if (! boxes.shown)
            error (err, file.getFullPathName() + ": not a valid firmware file");
        return {};
    }

    return container;
}

// The container must have been accepted, as openContainer ensures, because the stream is used
// without a null test. The stream belongs to the container.
bool readPayload (CryptedFile& container, juce::MemoryBlock& payload)
{
    auto* stream = container.getCryptedInputStream();
    payload.reset();
    // Measured before the read, which moves the stream's position; a shorter read then counts as a
    // failure.
    const auto expected = (size_t) stream->getNumBytesRemaining();
    return stream->readIntoMemoryBlock (payload) == expected;
}

int pack (const juce::StringArray& args, juce::OutputStream& err)
{
    // args[0] is the command itself, so IMAGE and OUT make three entries and SEPARATOR a fourth.
    if (args.size() != 3 && args.size() != 4)
        return error (err, usageLine, ZfwCommand::usage);

    juce::uint8 separator = 0;
    if (args.size() == 4 && ! parseSeparator (args[3], separator))
        return error (err, "separator must be a byte, 0 to 255 or 0x00 to 0xff: " + args[3], ZfwCommand::usage);

    const auto image = toFile (args[1]);
    const auto target = toFile (args[2]);

    // Tested before anything is written, since writing replaces the whole target.
    if (sameFile (image, target))
        return error (err, "OUT must not be the input file");

    juce::MemoryBlock payload;
    if (! image.existsAsFile() || ! image.loadFileAsData (payload))
        return error (err, image.getFullPathName() + ": cannot read the file");

    // The application refuses such a file: it would install no firmware at all.
    if (payload.isEmpty())
        return error (err, image.getFullPathName() + ": the image is empty");

    const auto file = CryptedFileWriter::encipherFirmware (payload.getData(), payload.getSize(), separator);

    if (! writeWhole (target, file.getData(), file.getSize()))
        return error (err, target.getFullPathName() + ": cannot write the file");

    return ZfwCommand::ok;
}

// The separator is not part of the payload and is not written to OUT. Packing the result again
// gives the same file only if the same SEPARATOR is passed.
int unpack (const juce::StringArray& args, juce::OutputStream& err)
{
    if (args.size() != 3)
        return error (err, usageLine, ZfwCommand::usage);

    const auto source = toFile (args[1]);
    const auto target = toFile (args[2]);

    if (sameFile (source, target))
        return error (err, "OUT must not be the input file");

    auto container = openContainer (source, err);
    if (container == nullptr)
        return ZfwCommand::failed;

    juce::MemoryBlock payload;
    if (! readPayload (*container, payload))
        return error (err, source.getFullPathName() + ": cannot read the payload");

    if (! writeWhole (target, payload.getData(), payload.getSize()))
        return error (err, target.getFullPathName() + ": cannot write the file");

    return ZfwCommand::ok;
}

// Goes through the same opening and reading as unpack, so a file that passes here has a payload
// unpack can extract.
int check (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    if (args.size() != 2)
        return error (err, usageLine, ZfwCommand::usage);

    const auto source = toFile (args[1]);
    auto container = openContainer (source, err);
    if (container == nullptr)
        return ZfwCommand::failed;

    juce::MemoryBlock payload;
    if (! readPayload (*container, payload))
        return error (err, source.getFullPathName() + ": cannot read the payload");

    // toHexString drops leading zeros, so the CRC is padded to eight digits: 0x1a2b is printed as
    // 00001a2b.
    out << "payload " << (juce::int64) payload.getSize() << " bytes, CRC-32 "
        << juce::String::toHexString ((juce::int64) ZfwCommand::crc32 (payload.getData(), payload.getSize()))
               .paddedLeft ('0', 8)
        << "\n";
    return ZfwCommand::ok;
}
} // namespace

int ZfwCommand::run (const juce::StringArray& args, juce::OutputStream& out, juce::OutputStream& err)
{
    // StringArray returns an empty string for an index out of range, so an empty command line
    // matches no command and ends in the usage error.
    const auto command = args[0];

    if (command == "pack")
        return pack (args, err);
    if (command == "unpack")
        return unpack (args, err);
    if (command == "check")
        return check (args, out, err);

    return error (err, usageLine, usage);
}

// Works bit by bit, lowest bit first, without a table. The register starts as all ones and is
// inverted at the end, so empty data gives 0.
juce::uint32 ZfwCommand::crc32 (const void* data, size_t size) noexcept
{
    auto* bytes = static_cast<const juce::uint8*> (data);
    juce::uint32 crc = 0xffffffffu;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= bytes[i];
        // Subtracting the low bit from zero gives a mask of all ones when it is set and 0 when it
        // is clear, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }

    return ~crc;
}
