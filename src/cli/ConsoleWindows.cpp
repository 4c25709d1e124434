// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

#include "platform/WindowsErrors.h"

#include "platform/QuitRequest.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <io.h>

namespace
{
// The status that the first request asks for, once there was one.
std::atomic<int> quitStatus { 0 };
// Set once the command has said its last word (manual reset).
juce::WaitableEvent ended (true);

void pressEnter()
{
    const auto input = GetStdHandle (STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE || ! GetConsoleMode (input, &mode))
        return;

    INPUT_RECORD keys[2] {};
    for (int i = 0; i < 2; ++i)
    {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written = 0;
    WriteConsoleInputW (input, keys, 2, &written);
}

BOOL WINAPI onConsoleEvent (DWORD event)
{
    return Console::controlEvent (event) ? TRUE : FALSE;
}
} // namespace

bool Console::controlEvent (unsigned long event)
{
    int status = 0;
    switch (event)
    {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:    status = 130; break;   // as SIGINT
        case CTRL_CLOSE_EVENT:    status = 129; break;   // as SIGHUP: the console is gone
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: status = 143; break;   // as SIGTERM
        default:                  return false;
    }

    // The first request lets the command end at its next safe point (an upload is given
    // up as the editor's Cancel does); a second one ends the program at once.
    if (QuitRequest::isPending())
        ExitProcess ((UINT) status);
    quitStatus = status;
    QuitRequest::setPending (true);

    // A read of the person's answer is waiting on the console: end it as a signal ends
    // it on Linux, with an Enter of our own, so that the command sees the request.
    if (status == 130)
        pressEnter();

    // Windows ends the process as soon as this returns from a closed console or the
    // session's end (and after five seconds at the latest): let the command reach its
    // safe point and leave the instrument where it can be taken up again.
    if (status != 130)
        ended.wait (4500);
    return true;
}

namespace
{

HANDLE handleOf (Console::Stream stream)
{
    return GetStdHandle (stream == Console::Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool isConsole (HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode (handle, &mode) != 0;
}

int writeToConsole (HANDLE handle, const char* bytes, size_t size)
{
    // A console shows UTF-16, whatever its code page: "ë" stays "ë".
    const auto text = juce::String::fromUTF8 (bytes, (int) size);
    const auto* wide = text.toWideCharPointer();
    auto left = (DWORD) wcslen (wide);
    while (left > 0)
    {
        DWORD written = 0;
        if (! WriteConsoleW (handle, wide, left, &written, nullptr))
            return WindowsErrors::errnoOf (GetLastError());
        wide += written;
        left -= written;
    }
    return 0;
}

/** A file or a pipe: the bytes as they are. */
int writeToFile (HANDLE handle, const char* bytes, size_t size)
{
    while (size > 0)
    {
        DWORD written = 0;
        const auto chunk = (DWORD) juce::jmin (size, (size_t) 1 << 20);
        if (! WriteFile (handle, bytes, chunk, &written, nullptr))
            return WindowsErrors::errnoOf (GetLastError());
        bytes += written;
        size -= written;
    }
    return 0;
}

} // namespace

void Console::installQuitHandlers()
{
    quitStatus = 0;
    ended.reset();
    SetConsoleCtrlHandler (onConsoleEvent, TRUE);

    // SysEx in and out of the standard streams byte for byte: no carriage return added
    // before a 0x0A, none taken away, no Ctrl-Z read as the end.
    _setmode (_fileno (stdin), _O_BINARY);
    _setmode (_fileno (stdout), _O_BINARY);
    _setmode (_fileno (stderr), _O_BINARY);
}

int Console::interruptedStatus (int status)
{
    const int s = quitStatus;
    return s != 0 ? s : status;
}

void Console::finished()
{
    ended.signal();
}

bool Console::isTerminal (Stream stream)
{
    return isConsole (handleOf (stream));
}

bool Console::inputIsTerminal()
{
    return isConsole (GetStdHandle (STD_INPUT_HANDLE));
}

int Console::terminalWidth()
{
    CONSOLE_SCREEN_BUFFER_INFO info {};
    if (! GetConsoleScreenBufferInfo (GetStdHandle (STD_OUTPUT_HANDLE), &info))
        return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

int Console::write (Stream stream, const char* bytes, size_t size)
{
    const auto handle = handleOf (stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return EBADF;
    return isConsole (handle) ? writeToConsole (handle, bytes, size) : writeToFile (handle, bytes, size);
}

bool Console::outputClosed()
{
    // Windows tells a pipe's closed reader only to a write (ERROR_NO_DATA).
    return false;
}

juce::String Console::readLine()
{
    const auto input = GetStdHandle (STD_INPUT_HANDLE);
    if (isConsole (input))
    {
        // Ctrl-C while the person is asked ends the read with nothing, as on Linux.
        wchar_t line[256] = {};
        DWORD got = 0;
        if (! ReadConsoleW (input, line, (DWORD) std::size (line) - 1, &got, nullptr))
            return {};
        return juce::String (line, (size_t) got);
    }

    juce::MemoryOutputStream line;
    for (char c = 0;;)
    {
        DWORD got = 0;
        if (! ReadFile (input, &c, 1, &got, nullptr) || got == 0)
            break;
        line.writeByte (c);
        if (c == '\n' || line.getDataSize() >= 255)
            break;
    }
    return line.toUTF8();
}
