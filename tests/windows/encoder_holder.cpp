// encoder-holder: stands in for the program in the test that an encoder ends
// with it. It starts the echo encoder and leaves it running, then waits for
// the named event it is given and ends at once, without stopping or waiting
// for the encoder (no destructor runs), or is killed by the tester meanwhile.
//
// Usage: encoder-holder.exe layer|plain ECHO_ENCODER EVENT_NAME
//   layer: the encoder is started through the process layer, as the program
//          starts lame;
//   plain: by a bare CreateProcessW, so the tester can see that under this
//          system a child otherwise outlives its parent.
// Exit status 2: the encoder could not be started.

#include "EncoderProcess.h"
#include "WideText.h"
#include "WineStartLoss.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <memory>
#include <string>
#include <windows.h>

namespace {

bool StartPlain(const std::wstring& program) {
    PROCESS_INFORMATION info{};
    if (!CreateProcessDespiteWine(program, L"\"" + program + L"\"", CREATE_NO_WINDOW, info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4)
        return 3;
    const std::wstring mode = argv[1];
    HANDLE ending = OpenEventW(SYNCHRONIZE, FALSE, argv[3]);
    if (ending == nullptr)
        return 3;

    // Never destroyed: the program ends while its encoder runs.
    std::unique_ptr<vellomar::EncoderProcess> encoder;
    if (mode == L"layer") {
        encoder = StartEncoderDespiteWine({Utf8FromWide(argv[2])}, false);
        if (!encoder->Started())
            return 2;
    } else if (!StartPlain(argv[2])) {
        return 2;
    }

    WaitForSingleObject(ending, INFINITE);
    ExitProcess(0);
}
